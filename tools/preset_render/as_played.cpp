/*
 * Measures a factory preset as it is played. planAsPlayed takes the preset's listening plan;
 * playSweep renders one full-velocity note per octave and, when asked, a soft and a full note for
 * the touch figures; playPerformance renders the plan's own performance into the caller's buffers.
 * playAsPlayed runs these in that order, so the buffers hold the performance when it returns.
 * Every render clears AsPlayed::finite if it meets a non-finite sample, and the accessors combine
 * the stored peaks and loudnesses into a worst peak, an octave span, a touch figure and a level
 * correction.
 */
#include "tools/preset_render/as_played.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tools/preset_render/k_weighted_loudness.h"

namespace corvalune {

namespace {

// The melodic range the octave span is judged over: C2 .. C6, a bass's
// C1 .. C5.
constexpr int kSpanOctaves = 5;
// A drum is hit, never held.
constexpr double kHitHold = 0.2;

// Only the overlap of the two channels is scanned. A non-finite sample clears finite and is left
// out of the peak; the flag is never set back to true here.
double peakDbOf(const std::vector<float>& left, const std::vector<float>& right, bool& finite) {
    float peak = 0;
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) {
            finite = false;
            continue;
        }
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    // A peak of 0.5 gives 20·log10(0.5), about −6.02 dB; a peak at or below 1e-10 counts as
    // silence and reads −200 dB.
    return peak > 1e-10f ? 20 * std::log10(static_cast<double>(peak)) : -200.0;
}

double noteHold(PlayingWay way, const SweepTiming& timing) {
    // A drum's hold is capped, so a 1.0 s hold becomes 0.2 s; chords and held keys use heldHold,
    // and every other way uses hold.
    if (way == PlayingWay::kHit) return std::min(timing.hold, kHitHold);
    return way == PlayingWay::kChord || way == PlayingWay::kHeldKey ? timing.heldHold : timing.hold;
}

}  // namespace

double AsPlayed::worstPeakDb() const {
    // The worst of the performance peak and every sweep note's peak.
    return std::max(peakDb, *std::max_element(notePeakDb.begin(), notePeakDb.end()));
}

double AsPlayed::octaveSpanDb() const {
    if (!plan.melodic) return 0;
    // Five consecutive octave loudnesses, starting at index 0 for bass keys and at index 1
    // otherwise; the span is the loudest minus the quietest, and non-melodic plans report 0.
    const auto first = noteLoudness.begin() + (plan.way == PlayingWay::kBassKeys ? 0 : 1);
    const auto last = first + kSpanOctaves;
    return *std::max_element(first, last) - *std::min_element(first, last);
}

bool asksForTouch(const char* category) {
    // The match is exact and case-sensitive.
    for (const char* c : {"Kick", "Snare", "Clap", "Hat", "Percussion", "Pluck", "Keys", "Bass", "Lead"})
        if (std::string_view(category) == c) return true;
    return false;
}

double AsPlayed::touchDb() const {
    // brightnessUnderDb is the full-velocity loudness minus its loudness above the brightness
    // split. Brightness counts only when that gap is no more than kAudibleBrightness, and then the
    // larger of the two velocity differences is used.
    return brightnessUnderDb <= kAudibleBrightness ? std::max(velocityDb, brightnessDb) : velocityDb;
}

// The smaller of the gain needed to reach the bank loudness and the headroom under the ceiling; 6
// dB short of the bank with 2 dB of headroom gives +2 dB.
double AsPlayed::levelCorrectionDb() const { return std::min(kBankLoudness - loudness, kCeilingDb - worstPeakDb()); }

AsPlayed planAsPlayed(const FactoryPresetPlayer& player, int index) {
    AsPlayed a;
    a.plan = listeningPlan(factoryPresets[index], player.sampleRoot());
    return a;
}

void playPerformance(FactoryPresetPlayer& player, AsPlayed& a, std::vector<float>& left, std::vector<float>& right) {
    player.render(a.plan.performance, a.plan.seconds, a.plan.transport, left, right);
    a.peakDb = peakDbOf(left, right, a.finite);
    a.loudness = loudestMomentaryLoudness(left, right, player.sampleRate());
}

void playSweep(FactoryPresetPlayer& player, AsPlayed& a, const SweepTiming& timing) {
    const double rate = player.sampleRate();
    std::vector<float> l, r;
    const double hold = noteHold(a.plan.way, timing);
    const double seconds = hold + timing.tail;
    for (int octave = 0; octave < kSweepOctaves; ++octave) {
        // One note from time 0 at full velocity, each octave twelve keys above the last; l and r
        // are reused and overwritten on each pass.
        player.render({{0, hold, kSweepLowKey + 12 * octave, kFullVelocity}}, seconds, a.plan.transport, l, r);
        a.notePeakDb[octave] = peakDbOf(l, r, a.finite);
        a.noteLoudness[octave] = loudestMomentaryLoudness(l, r, rate);
    }
    if (timing.touch) playTouch(player, a, timing);
}

void playTouch(FactoryPresetPlayer& player, AsPlayed& a, const SweepTiming& timing) {
    const double rate = player.sampleRate();
    std::vector<float> l, r;
    double touch[2], bright[2];
    const double hold = noteHold(a.plan.way, timing);
    // Index 0 holds the soft note and index 1 the full one, so each difference reads full minus
    // soft.
    for (int v : {0, 1}) {
        player.render({{0, hold, a.plan.key, v ? kFullVelocity : kSoftVelocity}}, hold + timing.tail,
                      a.plan.transport, l, r);
        touch[v] = loudestMomentaryLoudness(l, r, rate);
        bright[v] = loudestMomentaryLoudnessAbove(l, r, rate, kBrightnessAbove);
    }
    a.velocityDb = touch[1] - touch[0];
    a.brightnessDb = bright[1] - bright[0];
    a.brightnessUnderDb = touch[1] - bright[1];
}

AsPlayed playAsPlayed(FactoryPresetPlayer& player, int index, const SweepTiming& timing, std::vector<float>& left,
                      std::vector<float>& right) {
    AsPlayed a = planAsPlayed(player, index);
    // The sweep runs first so the performance, rendered last, is what the caller's buffers hold on
    // return.
    playSweep(player, a, timing);
    playPerformance(player, a, left, right);
    return a;
}

}  // namespace corvalune
