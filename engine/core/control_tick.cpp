#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/apply_offset.h"
#include "engine/core/dsp_math.h"
#include "engine/core/effect_controls.h"
#include "engine/core/per_voice_target.h"
#include "engine/core/synth.h"
#include "engine/filters/filter_settling.h"
#include "engine/modulation/glide.h"

// The control tick, every 16 rendered samples: modulation first (restore,
// global slots, macros, application), then the global LFOs, controllers,
// arpeggiator, effects targets, sources and filters, the voices with their
// per-voice modulation, pitch and filter settling, the effects' control rate
// and last the positions published for the page.

namespace corvalune {
namespace {


constexpr int kModDest = param("modDest");
constexpr int kVibRate = param("vibRate");
constexpr int kVibDepth = param("vibDepth");
constexpr int kGlide = param("glide");
constexpr int kSweep = param("sweep");
constexpr int kSweepTime = param("sweepTime");
constexpr int kDriftOn = param("driftOn");
constexpr int kDriftDepth = param("driftDepth");
constexpr int kDriftRate = param("driftRate");
constexpr int kDriftShape = param("driftShape");

constexpr int kLfoShape = param("lfo1Shape");
constexpr int kLfoRate = param("lfo1Rate");
constexpr int kLfoSingle = param("lfo1Single");
constexpr int kLfoPolarity = param("lfo1Polarity");
constexpr int kLfoStride = param("lfo2Shape") - kLfoShape;
static_assert(param("lfo4Polarity") == kLfoPolarity + 3 * kLfoStride);

// Envelope 1; Envelope 2 follows with the same layout.
constexpr int kEnvAttack = param("env1Attack");
constexpr int kEnvStride = param("env2Attack") - kEnvAttack;
constexpr int kEnvDecay = param("env1Decay") - kEnvAttack;
constexpr int kEnvSustain = param("env1Sustain") - kEnvAttack;
constexpr int kEnvRelease = param("env1Release") - kEnvAttack;
constexpr int kEnvAttackCurve = param("env1AttackCurve") - kEnvAttack;
constexpr int kEnvDecayCurve = param("env1DecayCurve") - kEnvAttack;
constexpr int kEnvReleaseCurve = param("env1ReleaseCurve") - kEnvAttack;
static_assert(param("env2ReleaseCurve") == kEnvAttack + kEnvStride + kEnvReleaseCurve);

constexpr int kMacroFirst = param("macro1");

// Each lo-fi stage and the mask bit it sets at its place.
constexpr struct {
    int place;
    int bit;
} kLofiStages[] = {{param("wowPlace"), Lofi::kWow},
                   {param("flutterPlace"), Lofi::kFlutter},
                   {param("crushPlace"), Lofi::kCrush},
                   {param("tapePlace"), Lofi::kTape}};
constexpr int kVinylOn = param("vinylOn");
constexpr int kVinylPlace = param("vinylPlace");


// The routing the main thread writes, read once at the start of a tick so
// that every step of the tick sees the same destinations and amounts.
struct RoutingSnapshot {
    int32_t slotTarget[kModSlotCount];
    int32_t linkTarget[kMacroCount][kMacroLinkCount];
    float linkAmount[kMacroCount][kMacroLinkCount];
};

// Summed offsets per destination, in the order destinations were first met.
struct OffsetList {
    int32_t param[kMovedCapacity];
    float offset[kMovedCapacity];
    int count = 0;
    int16_t entry[kParamCount];

    OffsetList() { std::fill(std::begin(entry), std::end(entry), int16_t{-1}); }

    void add(int p, float o) {
        int e = entry[p];
        if (e < 0) {
            if (count >= kMovedCapacity) return;
            e = count++;
            entry[p] = static_cast<int16_t>(e);
            param[e] = p;
            offset[e] = 0;
        }
        offset[e] += o;
    }
    float sum(int p) const { return entry[p] < 0 ? 0.0f : offset[entry[p]]; }
};

// A slot whose destination is modulated per voice, decoded once per tick, and
// the place of its destination among the tick's per-voice destinations.
struct VoiceRoute {
    int32_t slot;
    PerVoiceTarget target;
    int32_t destination;
};

// The parameters the routes reach per voice, each once, in the order first met.
struct VoiceDestinations {
    int32_t param[kModSlotCount];
    PerVoiceTarget target[kModSlotCount];
    int count = 0;
    // The voices of a tick move each destination from the same live value.
    mutable OffsetMemo memo[kModSlotCount];

    int32_t place(int32_t p, PerVoiceTarget t) {
        for (int d = 0; d < count; ++d)
            if (param[d] == p) return d;
        param[count] = p;
        target[count] = t;
        return count++;
    }
};

// First parameter of the four per-voice fields of each kind.
int sumFilterField(int filter, int field) {
    return (filter == 0 ? kSumFilterAIndex : kSumFilterBIndex) + kPerVoiceFirstOffset + field;
}
int sourceFilterField(int source, int filter, int field) {
    return sourceParam(source, filter == 0 ? kSourceFilterAOffset : kSourceFilterBOffset) + kPerVoiceFirstOffset +
           field;
}
int sourceField(int source, int field) { return sourceParam(source, kPerVoiceFirstOffset + field); }

enum SourceField { kPosition = 0, kLevel = 1, kPitch = 2, kPan = 3 };
// A routed field sets the flag bit of its own number, which the renderer reads by name.
static_assert(static_cast<uint8_t>(VoiceMod::kPosition) == 1u << kPosition &&
              static_cast<uint8_t>(VoiceMod::kLevel) == 1u << kLevel &&
              static_cast<uint8_t>(VoiceMod::kPitch) == 1u << kPitch &&
              static_cast<uint8_t>(VoiceMod::kPan) == 1u << kPan);

}  // namespace

// What one tick works out before the voice loop and hands on to every voice.
struct Synth::ControlTick {
    RoutingSnapshot routing;
    bool show = false;
    const Voice* newest = nullptr;
    OffsetList offsets;
    VoiceRoute routes[kModSlotCount];
    int routeCount = 0;
    VoiceDestinations destinations;
    float wheelVibratoCents = 0;
    float wheelCutoffOctaves = 0;
    float wheelPosition = 0;
    float wheelVowel = 0;
    float vibratoOctaves = 0;
    float glideFactor = 0;
    float sweepFactor = 0;
    float driftStep = 0;
    float driftDepth = 0;
    bool driftSteps = false;
};

void Synth::updateControl() {
    ControlTick tick;
    restoreModulatedParams();
    readRouting(tick);
    chooseDisplayVoice(tick);
    applyGlobalSlots(tick);
    applyMacros(tick);
    applyOffsets(tick);
    stepGlobalLfos();
    smoothControllers();
    splitModWheel(tick);
    arpControl();
    stepVibrato(tick);
    computeTargets();
    updateLofiPlaces();
    computePitchFactors(tick);
    updateSumFilters();
    updateTickEnvelopes();
    setupSources(tick.wheelPosition);
    setupSourceKinds();
    const auto lowPassUnits = std::count_if(std::begin(filterUnits), std::end(filterUnits), settlesAsLowPass);
    const auto sounding = std::count_if(std::begin(voices), std::end(voices),
                                        [](const Voice& v) { return v.state != VoiceState::kIdle; });
    lowPassTogether = lowPassUnits * sounding >= kLowPassLanesFrom;
    for (Voice& v : voices)
        if (v.state != VoiceState::kIdle) updateVoice(v, tick);
    settleGatheredLowPass(tick);
    slicerControl();
    delay.update(delayControls(params, tempo()));
    updateReverb();
    updateEnsembleChorusPhaser();
    // Once the page has been cleaned up after show-moves went off, nothing is
    // published until it comes back on.
    if (page.publishedCount > 0 || tick.show) publishMoves(tick.show);
}

// What modulation held during the last tick goes back to the base values.
void Synth::restoreModulatedParams() {
    for (int k = 0; k < page.movedCount; ++k) {
        const int i = page.movedList[k];
        params[i] = baseParams[i];
        movedByMod[i] = 0;
    }
    page.movedCount = 0;
}

void Synth::readRouting(ControlTick& tick) {
    anyPerVoiceTarget = false;
    RoutingSnapshot& routing = tick.routing;
    for (int s = 0; s < kModSlotCount; ++s) routing.slotTarget[s] = modTarget[s].load(std::memory_order_relaxed);
    for (int m = 0; m < kMacroCount; ++m)
        for (int k = 0; k < kMacroLinkCount; ++k) {
            routing.linkTarget[m][k] = macroLinks.destination[m][k].load(std::memory_order_relaxed);
            routing.linkAmount[m][k] = macroLinks.amount[m][k].load(std::memory_order_relaxed);
        }
    tick.show = page.showMoves.load(std::memory_order_relaxed);
}

// The newest voice drives the global slots; the page watches it.
void Synth::chooseDisplayVoice(ControlTick& tick) {
    const Voice* newest = nullptr;
    for (const Voice& v : voices)
        if (v.state != VoiceState::kIdle && (!newest || v.startStamp > newest->startStamp)) newest = &v;
    tick.newest = newest;
    page.displayVoice = tick.show ? newest : nullptr;
    page.displayCount = 0;
}

// Global slots read the LFOs and envelopes of the previous tick; per-voice
// destinations wait for the voice loop.
void Synth::applyGlobalSlots(ControlTick& tick) {
    for (int slot = 0; slot < kModSlotCount; ++slot) {
        const int d = tick.routing.slotTarget[slot];
        if (d < 0 || d >= kParamCount) continue;
        const PerVoiceTarget target = perVoiceTarget(d);
        if (target.kind != PerVoiceTarget::kNone) {
            anyPerVoiceTarget = true;
            tick.routes[tick.routeCount++] = {slot, target, tick.destinations.place(d, target)};
            continue;
        }
        tick.offsets.add(d, modValue(slot, tick.newest));
    }
}

// Each macro from its base value plus the slots aimed at it.
void Synth::applyMacros(ControlTick& tick) {
    const RoutingSnapshot& routing = tick.routing;
    for (int m = 0; m < kMacroCount; ++m) {
        const int macroParam = kMacroFirst + m;
        const float value = std::clamp(baseParams[macroParam] + tick.offsets.sum(macroParam), 0.0f, 1.0f);
        if (!(value > 0)) continue;
        for (int k = 0; k < kMacroLinkCount; ++k) {
            const int d = routing.linkTarget[m][k];
            if (d < 0 || d >= kParamCount || (d >= kMacroFirst && d < kMacroFirst + kMacroCount)) continue;
            tick.offsets.add(d, routing.linkAmount[m][k] * value);
        }
    }
}

// Global application, in normalised units from the base values.
void Synth::applyOffsets(const ControlTick& tick) {
    const OffsetList& offsets = tick.offsets;
    for (int e = 0; e < offsets.count; ++e) {
        const int d = offsets.param[e];
        params[d] = applyOffset(paramTable[d], baseParams[d], offsets.offset[e]);
        movedByMod[d] = 1;
        page.movedList[page.movedCount++] = d;
    }
}

// The global LFOs run every tick whatever their depths.
void Synth::stepGlobalLfos() {
    for (int n = 0; n < 4; ++n) {
        const int o = kLfoStride * n;
        lfoOut[n] =
            lfos[n].step(params[kLfoRate + o], static_cast<int32_t>(params[kLfoShape + o]),
                         isOn(params[kLfoSingle + o]), isOn(params[kLfoPolarity + o]), kControlInterval, sampleRate);
    }
}

// A 20 ms time constant at the tick rate.
void Synth::smoothControllers() {
    const float smoothing = 1 - std::exp(-16.0f / (0.02f * sampleRate));
    Glide::step(smoothedTune, params[kTuneIndex], smoothing);
    Glide::step(smoothedSpread, params[kSpreadIndex], smoothing);
    Glide::step(modWheelSmoothed, modWheel, smoothing);
}

// The mod wheel's part for its destination; the FM and PD choices act inside
// their own set-up.
void Synth::splitModWheel(ControlTick& tick) const {
    const int wheelDest = static_cast<int>(params[kModDest]);
    tick.wheelVibratoCents = wheelDest == 0 ? 60 * modWheelSmoothed : 0.0f;
    tick.wheelCutoffOctaves = wheelDest == 1 ? 4 * modWheelSmoothed : 0.0f;
    tick.wheelPosition = wheelDest == 2 ? modWheelSmoothed : 0.0f;
    tick.wheelVowel = wheelDest == 3 ? modWheelSmoothed : 0.0f;
}

// Vibrato: one phase shared by all voices.
void Synth::stepVibrato(ControlTick& tick) {
    vibratoPhase += params[kVibRate] * kControlInterval / sampleRate;
    vibratoPhase -= std::floor(vibratoPhase);
    tick.vibratoOctaves = (tick.wheelVibratoCents + params[kVibDepth]) * std::sin(kTwoPi * vibratoPhase) / 1200;
}

// Which lo-fi stages run at each place. Vinyl is placed only while it is on or
// fading out; the others run at their places with neutral settings when off,
// so their lines stay warm.
void Synth::updateLofiPlaces() {
    for (int32_t& mask : lofiPlaces) mask = 0;
    for (const auto& stage : kLofiStages) {
        const int place = static_cast<int>(params[stage.place]);
        if (place >= Lofi::kPre && place < Lofi::kPlaceCount) lofiPlaces[place] += stage.bit;
    }
    lofi.setVinyl(isOn(params[kVinylOn]));
    if (isOn(params[kVinylOn]) || lofi.vinyl > 0) {
        const int place = static_cast<int>(params[kVinylPlace]);
        if (place >= Lofi::kPre && place < Lofi::kPlaceCount) lofiPlaces[place] += Lofi::kVinyl;
    }
    lofi.update(lofiControls(params, kControlInterval));
    lofi.updateMedia(lofiMediaControls(params));
}

// Voice-wide pitch factors. 73.6 = 4.6 x 16: a glide covers 99 % of its
// distance in the glide time.
void Synth::computePitchFactors(ControlTick& tick) const {
    const float glide = params[kGlide];
    tick.glideFactor = glide > 0 ? std::exp(-73.6f / (glide * sampleRate)) : 0.0f;
    tick.sweepFactor = std::exp(-4.6f * 16 / (sampleRate * params[kSweepTime]));
    tick.driftStep = params[kDriftRate] * kControlInterval / sampleRate;
    tick.driftDepth = isOn(params[kDriftOn]) ? params[kDriftDepth] : 0.0f;
    tick.driftSteps = isOn(params[kDriftShape]);
}

void Synth::updateSumFilters() {
    sumRouting = static_cast<int32_t>(params[kFilterRoutingIndex]);
    updateFilterUnit(filterUnits[kSumFilterA], kSumFilterAIndex);
    updateFilterUnit(filterUnits[kSumFilterB], kSumFilterBIndex);
    sumFilterOn = filterUnits[kSumFilterA].on || filterUnits[kSumFilterB].on;
}

// Envelopes 1 and 2 step once per tick.
void Synth::updateTickEnvelopes() {
    const float tickTime = kControlInterval / sampleRate;
    for (int n = 0; n < 2; ++n) {
        const float* p = &params[kEnvAttack + kEnvStride * n];
        (n == 0 ? env1Rates : env2Rates) =
            EnvelopeRates::compute(p[0], p[kEnvAttackCurve], p[kEnvDecay], p[kEnvDecayCurve], p[kEnvSustain],
                                   p[kEnvRelease], p[kEnvReleaseCurve], tickTime);
    }
}

// The FM, phase-distortion and Resonator set-up of each slot, then the spread
// and pitch ratio of every slot.
void Synth::setupSourceKinds() {
    anyFm = 0;
    anyResonator = 0;
    for (int i = 0; i < setup.activeSlotCount; ++i) {
        if (setup.slotIsFm[i]) {
            setupFmSource(i);
            anyFm = 1;
        }
        if (setup.slotIsPd[i]) setupPd(i);
        if (setup.slotIsResonator[i]) {
            setupResonatorSource(i);
            anyResonator = 1;
        }
    }
    setupSlotRatios();
}

// One playing voice's tick: glide, its envelopes, its per-voice modulation,
// drift and pitch, then its filters.
void Synth::updateVoice(Voice& v, const ControlTick& tick) {
    const float note = static_cast<float>(v.note);
    v.pitch = tick.glideFactor > 0 ? note + (v.pitch - note) * tick.glideFactor : note;

    v.env1.advance(env1Rates);
    v.env2.advance(env2Rates);

    // Per-voice flags start clear every tick.
    const bool wasModulated = v.perVoiceModulated;
    v.perVoiceModulated = false;
    std::fill(v.voiceModFlags, v.voiceModFlags + setup.activeSlotCount, uint8_t{0});
    std::memset(v.sourceFilterFlags, 0, sizeof v.sourceFilterFlags);
    std::memset(v.sumFilterFlags, 0, sizeof v.sumFilterFlags);

    if (anyPerVoiceTarget) modulateVoice(v, tick);
    if (&v == page.displayVoice) listDisplayVoice(v);

    // A voice that starts ramping starts at its targets.
    if (!wasModulated) v.rampSnap = true;

    const float drift = driftOctaves(v, tick);
    // Pitch, with the sweep level before this tick's decay.
    const float frequency =
        440.0f * std::exp2((v.pitch - 69 + smoothedTune + pitchBend + params[kSweep] * v.sweep) / 12 +
                           tick.vibratoOctaves + drift);
    v.sweep *= tick.sweepFactor;
    setupVoicePitch(v, frequency);
    if (anyFm) tuneFm(v);
    if (anyResonator) tuneResonators(v);

    settleVoiceFilters(v, tick);
}

// Per-voice modulation with this tick's LFOs and this voice's envelopes: each
// destination's offsets summed in the order of the slots, then each moved.
void Synth::modulateVoice(Voice& v, const ControlTick& tick) {
    const VoiceDestinations& destinations = tick.destinations;
    float offset[kModSlotCount] = {};
    bool reached[kModSlotCount] = {};
    for (int r = 0; r < tick.routeCount; ++r) {
        const VoiceRoute& route = tick.routes[r];
        const PerVoiceTarget& t = route.target;
        const float value = modValue(route.slot, &v);
        const uint8_t bit = static_cast<uint8_t>(1u << t.field);
        switch (t.kind) {
            case PerVoiceTarget::kSumFilter: v.sumFilterFlags[t.filter] |= bit; break;
            case PerVoiceTarget::kSourceFilter: v.sourceFilterFlags[t.source][t.filter] |= bit; break;
            case PerVoiceTarget::kSource: {
                // A source that is not in play this tick has nowhere to go.
                const int slot = setup.sourceSlot[t.source];
                if (slot < 0) continue;
                v.voiceModFlags[slot] |= bit;
                break;
            }
            default: continue;
        }
        offset[route.destination] += value;
        reached[route.destination] = true;
    }

    for (int d = 0; d < destinations.count; ++d) {
        if (!reached[d]) continue;
        const PerVoiceTarget& t = destinations.target[d];
        const int slot = setup.sourceSlot[t.source];
        // The filters of a source out of play are not settled, and keep what they held.
        if (t.kind == PerVoiceTarget::kSourceFilter && slot < 0) continue;
        const int p = destinations.param[d];
        const float value = destinations.memo[d].apply(paramTable[p], params[p], offset[d]);
        switch (t.kind) {
            case PerVoiceTarget::kSumFilter: v.sumFilterMod[t.filter][t.field] = value; break;
            case PerVoiceTarget::kSourceFilter: v.sourceFilterMod[t.source][t.filter][t.field] = value; break;
            default:
                switch (t.field) {
                    case kPosition: v.voicePosition[slot] = value; break;
                    case kLevel:
                        v.voiceLevel[slot] = value;
                        v.perVoiceModulated = true;
                        break;
                    case kPitch: v.voicePitch[slot] = value - params[p]; break;
                    default:
                        v.voicePan[slot] = value;
                        v.perVoiceModulated = true;
                        break;
                }
                break;
        }
    }
}

// The display voice's per-voice values, in the order they were worked out.
void Synth::listDisplayVoice(const Voice& v) {
    const auto list = [&](int p, float value) {
        if (page.displayCount >= kDisplayCapacity) return;
        page.displayParams[page.displayCount] = p;
        const ParamInfo& info = paramTable[p];
        page.displayValues[page.displayCount++] = normalisedFromPlain<float>(info, legalValue(info, value));
    };
    for (int u = 0; u < 2; ++u)
        for (int f = 0; f < 4; ++f)
            if (v.sumFilterFlags[u] & (1u << f)) list(sumFilterField(u, f), v.sumFilterMod[u][f]);
    for (int i = 0; i < setup.activeSlotCount; ++i) {
        const int s = setup.slotSource[i];
        const uint8_t flags = v.voiceModFlags[i];
        if (flags & (1u << kPosition)) list(sourceField(s, kPosition), v.voicePosition[i]);
        if (flags & (1u << kLevel)) list(sourceField(s, kLevel), v.voiceLevel[i]);
        if (flags & (1u << kPitch)) {
            const int p = sourceField(s, kPitch);
            list(p, params[p] + v.voicePitch[i]);
        }
        if (flags & (1u << kPan)) list(sourceField(s, kPan), v.voicePan[i]);
        for (int ab = 0; ab < 2; ++ab)
            for (int f = 0; f < 4; ++f)
                if (v.sourceFilterFlags[s][ab] & (1u << f))
                    list(sourceFilterField(s, ab, f), v.sourceFilterMod[s][ab][f]);
    }
}

// Drift: each voice wanders on its own random sequence.
float Synth::driftOctaves(Voice& v, const ControlTick& tick) {
    if (!(tick.driftDepth > 0)) return 0;
    v.driftPhase += tick.driftStep;
    if (v.driftPhase >= 1) {
        v.driftPhase -= std::floor(v.driftPhase);
        v.driftPrevious = v.driftNext;
        v.driftState = nextRandom(v.driftState);
        v.driftNext = signedUnit(v.driftState);
    }
    const float p = v.driftPhase;
    const float value =
        tick.driftSteps ? v.driftNext : v.driftPrevious + (v.driftNext - v.driftPrevious) * (3 - 2 * p) * p * p;
    return value * tick.driftDepth / 1200;
}

// Every filter of the voice, with the mod wheel's cutoff and vowel parts.
void Synth::settleVoiceFilters(Voice& v, const ControlTick& tick) {
    settleEachFilter(v, tick.wheelCutoffOctaves, tick.wheelVowel);
}

// The low-pass filters the voices' updates gathered, settled side by side:
// each touches nothing but its own voice's filter, which nothing reads until
// the voices render.
void Synth::settleGatheredLowPass(const ControlTick& tick) {
    if (lowPassLanes.count == 0) return;
    settleLowPassLanes(lowPassLanes, tick.wheelCutoffOctaves, maxCutoff, sampleRate);
    lowPassLanes.count = 0;
}

void Synth::updateReverb() {
    reverb.updateType(reverbTypeControls(params));
    reverb.update(reverbControls(params, kControlInterval));
}

void Synth::updateEnsembleChorusPhaser() {
    const ChorusControls shared = chorusControls(params);
    ensemble.update(shared);
    chorus.update(shared);
    phaser.update(phaserControls(params, kControlInterval));
}

}  // namespace corvalune
