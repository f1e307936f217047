#include <algorithm>
#include <cmath>

#include "engine/sources/air_source.h"
#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"
#include "engine/sources/wave_source.h"
#include "engine/sources/wavetable_bank.h"

// The voice render: every sounding voice's sources, weighted, panned, filtered,
// enveloped and summed into one sub-block. Work runs slot by slot over the
// sub-block rather than sample by sample over the slots; each sample still
// sees exactly the same operations in the same order (the voice sums are added
// to slot after slot from zero), so the result is the same, with the choice of
// shape made once per slot instead of once per sample.

namespace corvalune {
namespace {

constexpr int kMaxBlock = kControlInterval;

float panLeft(float p) { return p > 0 ? std::sqrt(1 - p) : 1.0f; }

// The voice goes idle with its envelopes and filter channels cleared; its
// sources start clean at its next note.
void endVoice(Voice& v) {
    v.state = VoiceState::kIdle;
    v.key = -1;
    for (Envelope& e : v.ampEnv) e = Envelope{};
    for (FilterVoice& f : v.filters) {
        f.envelope = Envelope{};
        f.channel[0] = FilterChannel{};
        f.channel[1] = FilterChannel{};
    }
}
float panRight(float p) { return p < 0 ? std::sqrt(1 + p) : 1.0f; }

// A voice whose output turned non-finite may hold the fault anywhere in its
// state (phases, noise and Air filters, drift, glide, string lines), and
// every later note on it would play the fault again: it ends as a fresh
// voice. It keeps its place in the string storage, whose lines its next note
// clears, and its random sequences, so voices still never share noise.
void clearVoice(Voice& v) {
    Voice fresh;
    for (int s = 0; s < kSlotCount; ++s) {
        const ResonatorVoice& was = v.resonator[s];
        ResonatorVoice& r = fresh.resonator[s];
        r.lineA = was.lineA;
        r.lineB = was.lineB;
        r.mask = was.mask;
        r.lineUsed = 1;
        r.rng = was.rng;
        r.bbdRng = was.bbdRng;
        fresh.playback[s].grainRng = v.playback[s].grainRng;
    }
    fresh.noiseState = v.noiseState;
    fresh.driftState = v.driftState;
    v = fresh;
}

// The values of a per-sample ramp from start, the step added after each
// sample, exactly as the running sum gives them. Written out apart from the
// loops that use them, those loops run on whole registers; a ramp that
// stands still skips its chain of additions (start + 0 is start, but for a
// -0 start, which becomes +0).
inline void rampValues(float start, float step, int n, float* out) {
    if (step == 0) {
        out[0] = start;
        std::fill(out + 1, out + n, start + step);
        return;
    }
    for (int t = 0; t < n; ++t) {
        out[t] = start;
        start += step;
    }
}

inline void advancePhase(float& p, float d, int n) {
    for (int t = 0; t < n; ++t) {
        p += d;
        if (p >= 1) p -= 1;
    }
}

}  // namespace

void Synth::filterStereoSource(Voice& voice, int slot, bool filterActive, float level, float panL, float panR,
                               float left, float right, float& sumL, float& sumR) {
    const int s = slotSource[slot];
    const bool stereo = slotStereo[slot] != 0;
    if (filterActive) {
        FilterVoice& a = voice.filters[2 * s];
        FilterVoice& b = voice.filters[2 * s + 1];
        left = filterPair(a, b, sourceRouting[s], 0, left);
        right = stereo ? filterPair(a, b, sourceRouting[s], 1, right) : left;
    } else if (!stereo) {
        right = left;
    }
    sumL += left * level * panL;
    sumR += right * level * panR;
}

// What every voice of one sub-block mixes with: the slots in play, the shared
// gain am and each slot's gain and fold offset before any per-voice change.
struct Synth::VoiceMixing {
    int slots = 0;
    const float* sine = nullptr;
    bool noiseNeeded = false;
    float am = 0;
    float airFactor = 0;
    float baseGain[kSlotCount];
    float foldZero[kSlotCount];
};

// The gain, sub gain and pan gains of one slot in one voice at the first sample
// of the sub-block, and what each gains per sample (0 unless the voice ramps).
struct Synth::SlotMix {
    float gain, sub, panL, panR;
    float gainStep, subStep, panLStep, panRStep;
};

// One voice's sums of one sub-block, waiting for its sum filters.
struct Synth::VoiceSum {
    Voice* voice = nullptr;
    float l[kMaxBlock];
    float r[kMaxBlock];
    float scratch[2][kMaxBlock];  // a parallel pair's B inputs
};

namespace {
// The sum filters of this many voices run side by side: their two channels
// fill a register of eight lanes, where one voice's filled two.
constexpr int kSumGroup = 4;
}  // namespace

void Synth::renderVoices(float* L, float* R, int n) {
    if (n <= 0) return;
    std::fill(L, L + n, 0.0f);
    std::fill(R, R + n, 0.0f);
    n = std::min(n, kMaxBlock);

    VoiceMixing mixing;
    prepareVoiceMixing(mixing);
    renderPdSlots(n);
    VoiceSum group[kSumGroup];
    FilterBatch sumBatch;
    int waiting = 0;
    for (Voice& v : voices) {
        if (v.state == VoiceState::kIdle) continue;
        renderVoice(v, mixing, group[waiting], sumBatch, n);
        if (++waiting == kSumGroup) {
            finishVoices(mixing, group, waiting, sumBatch, L, R, n);
            waiting = 0;
        }
    }
    finishVoices(mixing, group, waiting, sumBatch, L, R, n);
}

// Mixing constants: the non-Air sources share am, which shrinks as more of
// them play; an Air source weighs slotLevel^2 x 0.14 however many play.
void Synth::prepareVoiceMixing(VoiceMixing& mixing) const {
    const int slots = mixing.slots = std::clamp(activeSlotCount, 0, kSlotCount);
    const float* sine = mixing.sine = bank->sine.data();
    int airSlots = 0;
    bool& noiseNeeded = mixing.noiseNeeded;
    for (int i = 0; i < slots; ++i) {
        if (slotIsAir[i]) {
            ++airSlots;
            noiseNeeded = true;
        } else if (!slotIsFm[i] && !slotIsPd[i] && !slotIsResonator[i] &&
                   (slotWave[i] == kWaveNoise || slotWave[i] == kWavePinkNoise)) {
            noiseNeeded = true;
        }
    }
    const float am = mixing.am = 0.05f * std::sqrt(3.0f / static_cast<float>(std::max(1, slots - airSlots)));
    const float airFactor = mixing.airFactor = 0.14f / am;

    float* baseGain = mixing.baseGain;
    float* foldZero = mixing.foldZero;
    for (int i = 0; i < slots; ++i) {
        if (slotIsResonator[i] || slotIsFm[i])
            baseGain[i] = slotLevel[i];
        else if (slotIsAir[i])
            baseGain[i] = slotLevel[i] * slotLevel[i] * airFactor;
        else
            baseGain[i] = waveLevel(slotWave[i], slotIsPd[i]) * slotLevel[i];
        foldZero[i] = foldCurve(sine, slotSymmetry[i] * slotFoldDrive[i]);
    }
}

// One playing voice into its sums of the sub-block, its sum filters handed
// to sumBatch.
void Synth::renderVoice(Voice& v, const VoiceMixing& mixing, VoiceSum& sum, FilterBatch& sumBatch, int n) {
    const int slots = mixing.slots;
    const float* sine = mixing.sine;
    const float am = mixing.am;

    SlotMix mix[kSlotCount];
    mixSlots(v, mixing, mix, n);

    float white[kMaxBlock];
    float pink[kMaxBlock];
    voiceNoise(v, mixing.noiseNeeded, white, pink, n);

    const bool sumActive = sumFilterOn && filterPairActive(v.filters[kSumFilterA], v.filters[kSumFilterB]);

    float* sumL = sum.l;
    float* sumR = sum.r;
    std::fill_n(sumL, kMaxBlock, 0.0f);
    std::fill_n(sumR, kMaxBlock, 0.0f);
    // Each slot's output before its gain, for the Resonators that listen to it.
    float heard[kSlotCount][kMaxBlock];

    // A slot's signal before its filters: the gain and, for Wave slots,
    // the sub oscillator, with the ramps stepping per sample.
    auto shape = [&](int i, const float* y, bool withSub, float* x) {
        const SlotMix& m = mix[i];
        float gain[kMaxBlock];
        rampValues(m.gain, m.gainStep, n, gain);
        for (int t = 0; t < n; ++t) x[t] = y[t] * gain[t];
        if (withSub) {
            float sub = m.sub;
            float subPhase = v.subPhase[i];
            const float subStep = v.increment[i] * 0.5f;
            for (int t = 0; t < n; ++t) {
                if (sub > 0) x[t] += sub * sineLookup(sine, subPhase);
                // One octave down, running also while its gain is 0.
                subPhase += subStep;
                if (subPhase >= 1) subPhase -= 1;
                sub += m.subStep;
            }
            v.subPhase[i] = subPhase;
        }
    };
    // A slot signal after its filters into the voice sums, through its
    // envelope and pan: mono (right = left) or stereo.
    auto mixInStereo = [&](int i, const float* left, const float* right, const float* env) {
        const SlotMix& m = mix[i];
        float panL[kMaxBlock], panR[kMaxBlock];
        rampValues(m.panL, m.panLStep, n, panL);
        rampValues(m.panR, m.panRStep, n, panR);
        for (int t = 0; t < n; ++t) {
            sumL[t] += left[t] * env[t] * panL[t];
            sumR[t] += right[t] * env[t] * panR[t];
        }
    };
    auto mixIn = [&](int i, const float* x, const float* env) { mixInStereo(i, x, x, env); };
    auto sourcePair = [&](int i, float* x, float* scratch, FilterBatch& batch) {
        const int s = slotSource[i];
        FilterVoice& fa = v.filters[2 * s];
        FilterVoice& fb = v.filters[2 * s + 1];
        if (sourceFilterOn[s] && filterPairActive(fa, fb))
            batch.addPair(fa, fb, sourceRouting[s], 0, x, scratch, n);
    };

    // Every slot's amplitude envelope, one step per sample.
    float envLevel[kSlotCount][kMaxBlock];
    for (int i = 0; i < slots; ++i) v.ampEnv[slotSource[i]].advance(ampRates[slotSource[i]], n, envLevel[i]);

    // When some slot is filtered, the mono slots' signals wait here for
    // their filters, which run side by side; then all join the sums in
    // slot order. Otherwise each joins at once.
    float slotSignal[kSlotCount][kMaxBlock];
    float parallelInput[kSlotCount][kMaxBlock];
    bool waiting[kSlotCount] = {};
    // A Sample slot's right channel; its left waits in slotSignal.
    float sampleRight[kSlotCount][kMaxBlock];
    bool stereoSlot[kSlotCount] = {};
    bool anyFiltered = false;
    for (int i = 0; i < slots; ++i) {
        const int s = slotSource[i];
        if (sourceFilterOn[s] && filterPairActive(v.filters[2 * s], v.filters[2 * s + 1])) anyFiltered = true;
    }
    FilterBatch batch;
    auto shapeAndMix = [&](int i, const float* y, bool withSub) {
        shape(i, y, withSub, slotSignal[i]);
        if (anyFiltered)
            waiting[i] = true;
        else
            mixIn(i, slotSignal[i], envLevel[i]);
    };
    // A Sample slot filters each channel with its own states as it joins.
    auto joinSample = [&](int i) {
        const SlotMix& m = mix[i];
        joinSampleSlot(v, i, n, envLevel[i], m.panL, m.panLStep, m.panR, m.panRStep, slotSignal[i],
                       sampleRight[i], sumL, sumR);
    };

    for (int i = 0; i < slots; ++i) {
        if (slotIsResonator[i]) continue;
        float* y = heard[i];

        if (slotIsFm[i]) {
            renderFm(v, i, y, n);
            if (fmFeedbackHeard(fmSettings[slotSource[i]])) blockDc(v.dcBlock[slotSource[i]], dcPole, y, n);
            shapeAndMix(i, y, false);
            continue;
        }
        if (slotIsPd[i]) {
            const float* rendered = pdRendered[&v - voices][i];
            std::copy(rendered, rendered + n, y);
            shapeAndMix(i, y, false);
            continue;
        }
        if (slotIsAir[i]) {
            renderAirSlot(v, i, white, y, n);
            shapeAndMix(i, y, false);
            continue;
        }

        const int wave = slotWave[i];
        if (wave == kWaveSample) {
            // A slot without a sample stays silent, without even filter
            // ringing, and feeds 0.
            if (!slotSample[i]) {
                std::fill(y, y + n, 0.0f);
                continue;
            }
            renderSampleSlot(v, i, n, mix[i].gain, mix[i].gainStep, y, slotSignal[i], sampleRight[i]);
            stereoSlot[i] = true;
            if (anyFiltered)
                waiting[i] = true;
            else
                joinSample(i);
            continue;
        }

        renderWaveSlot(v, i, mixing, white, pink, y, n);
        shapeAndMix(i, y, true);
    }

    if (anyFiltered) {
        // A Sample slot's channels run through the batch too, each with
        // its own states; a mono sample's right side is its filtered left.
        float parallelRight[kSlotCount][kMaxBlock];
        bool filteredStereo[kSlotCount] = {};
        for (int i = 0; i < slots; ++i) {
            if (!waiting[i]) continue;
            if (!stereoSlot[i]) {
                sourcePair(i, slotSignal[i], parallelInput[i], batch);
                continue;
            }
            const int s = slotSource[i];
            FilterVoice& fa = v.filters[2 * s];
            FilterVoice& fb = v.filters[2 * s + 1];
            if (!(sourceFilterOn[s] && filterPairActive(fa, fb))) continue;
            batch.addPair(fa, fb, sourceRouting[s], 0, slotSignal[i], parallelInput[i], n);
            if (slotStereo[i]) batch.addPair(fa, fb, sourceRouting[s], 1, sampleRight[i], parallelRight[i], n);
            filteredStereo[i] = true;
        }
        batch.run(n);
        for (int i = 0; i < slots; ++i) {
            if (!waiting[i]) continue;
            if (!stereoSlot[i]) {
                mixIn(i, slotSignal[i], envLevel[i]);
            } else if (!filteredStereo[i]) {
                joinSample(i);
            } else {
                mixInStereo(i, slotSignal[i], slotStereo[i] ? sampleRight[i] : slotSignal[i], envLevel[i]);
            }
        }
    }

    if (anyResonator) {
        // A Resonator hears its input slot's output of the same samples, and
        // never another Resonator: their filters run side by side once all
        // have rendered, and they join the sums in slot order.
        for (int i = 0; i < slots; ++i) {
            if (!slotIsResonator[i]) continue;
            renderResonatorSlot(v, i, heard, heard[i], n);
            shape(i, heard[i], false, slotSignal[i]);
            sourcePair(i, slotSignal[i], parallelInput[i], batch);
        }
        batch.run(n);
        for (int i = 0; i < slots; ++i)
            if (slotIsResonator[i]) mixIn(i, slotSignal[i], envLevel[i]);
    }

    for (int t = 0; t < n; ++t) {
        sumL[t] *= am;
        sumR[t] *= am;
    }
    sum.voice = &v;
    if (sumActive) {
        sumBatch.addPair(v.filters[kSumFilterA], v.filters[kSumFilterB], sumRouting, 0, sumL, sum.scratch[0], n);
        sumBatch.addPair(v.filters[kSumFilterA], v.filters[kSumFilterB], sumRouting, 1, sumR, sum.scratch[1], n);
    }
}

// A group of voices' sums through their sum filters, side by side, then into
// the output in voice order.
void Synth::finishVoices(const VoiceMixing& mixing, VoiceSum* group, int count, FilterBatch& sumBatch, float* L,
                         float* R, int n) {
    sumBatch.run(n);
    for (int k = 0; k < count; ++k) {
        Voice& v = *group[k].voice;
        const float* sumL = group[k].l;
        const float* sumR = group[k].r;
        // A voice whose state has turned infinite or not a number is silenced
        // and cleared: the fault stays in the voice, never reaching the
        // instrument's output and effects or its next note.
        float total = 0;
        for (int t = 0; t < n; ++t) total += sumL[t] + sumR[t];
        if (!std::isfinite(total)) {
            clearVoice(v);
            continue;
        }
        for (int t = 0; t < n; ++t) {
            L[t] += sumL[t];
            R[t] += sumR[t];
        }

        // A released voice ends once every source in play has faded out.
        if (v.state == VoiceState::kReleased) {
            bool quiet = true;
            for (int i = 0; i < mixing.slots; ++i)
                if (!(v.ampEnv[slotSource[i]].level < 1e-4f)) quiet = false;
            if (quiet) endVoice(v);
        }
    }
}

// Working gains and pans, ramped when this voice's level or pan is modulated
// on its own.
void Synth::mixSlots(Voice& v, const VoiceMixing& mixing, SlotMix* mix, int n) const {
    const int slots = mixing.slots;
    const float airFactor = mixing.airFactor;
    for (int i = 0; i < slots; ++i)
        mix[i] = {mixing.baseGain[i], slotSubGain[i], slotPanL[i], slotPanR[i], 0, 0, 0, 0};
    if (v.perVoiceModulated) {
        const float perSample = 1.0f / static_cast<float>(n);
        for (int i = 0; i < slots; ++i) {
            const uint8_t flags = v.voiceModFlags[i];
            SlotMix& m = mix[i];
            float gain = m.gain, sub = m.sub, panL = m.panL, panR = m.panR;
            if (has(flags, VoiceMod::kLevel)) {
                const float level = v.voiceLevel[i];
                const float weight = slotIsResonator[i] || slotIsFm[i] ? 1.0f
                                     : slotIsAir[i]                   ? level * airFactor
                                                                      : waveLevel(slotWave[i], slotIsPd[i]);
                gain = weight * level;
                sub = level * slotSub[i];
            }
            if (has(flags, VoiceMod::kPan)) {
                panL = panLeft(v.voicePan[i]);
                panR = panRight(v.voicePan[i]);
            }
            const float gain0 = v.rampSnap ? gain : v.gainNow[i];
            const float sub0 = v.rampSnap ? sub : v.subGainNow[i];
            const float panL0 = v.rampSnap ? panL : v.panLNow[i];
            const float panR0 = v.rampSnap ? panR : v.panRNow[i];
            m = {gain0,
                 sub0,
                 panL0,
                 panR0,
                 (gain - gain0) * perSample,
                 (sub - sub0) * perSample,
                 (panL - panL0) * perSample,
                 (panR - panR0) * perSample};
            v.gainNow[i] = gain;
            v.subGainNow[i] = sub;
            v.panLNow[i] = panL;
            v.panRNow[i] = panR;
        }
        v.rampSnap = false;
    }
}

// The voice's noise, shared by every noise shape and Air source.
void Synth::voiceNoise(Voice& v, bool needed, float* white, float* pink, int n) {
    if (needed) {
        float* b = v.pinkState;
        for (int t = 0; t < n; ++t) {
            v.noiseState = nextRandom(v.noiseState);
            const float w = static_cast<float>(static_cast<int32_t>(v.noiseState)) * (1.0f / 2147483648.0f);
            b[0] = 0.99765f * b[0] + 0.099046f * w;
            b[1] = 0.963f * b[1] + 0.2965164f * w;
            b[2] = 0.57f * b[2] + 1.0526913f * w;
            white[t] = w;
            pink[t] = 0.45f * (b[0] + b[1] + b[2] + 0.1848f * w);
        }
    } else {
        std::fill(white, white + n, 0.0f);
        std::fill(pink, pink + n, 0.0f);
    }
}

void Synth::renderAirSlot(Voice& v, int i, const float* white, float* y, int n) const {
    const int s = slotSource[i];
    // A local copy, as for the envelopes; the type is chosen once.
    AirVoice air = v.air[s];
    switch (slotAirType[i]) {
    case kAirPink:
        for (int t = 0; t < n; ++t) y[t] = airPink(air, white[t]);
        break;
    case kAirBreath: {
        const BreathGains gains = breathGains(air.svfG);
        for (int t = 0; t < n; ++t) y[t] = airBreath(air, white[t], gains);
        break;
    }
    case kAirGrain:
        for (int t = 0; t < n; ++t) y[t] = airGrain(air, white[t]);
        break;
    default:
        for (int t = 0; t < n; ++t) y[t] = airWhite(air, white[t]);
        break;
    }
    v.air[s] = air;
}

// A Wave slot's shape, then its wavefolder.
void Synth::renderWaveSlot(Voice& v, int i, const VoiceMixing& mixing, const float* white, const float* pink, float* y,
                           int n) const {
    const float* sine = mixing.sine;
    const int wave = slotWave[i];
    const float d = v.increment[i];
    // A phase outside the cycle (not a number after a fault) would index the
    // tables anywhere.
    float p = wrapUnit(v.phase[i]);
    switch (wave) {
    case kWaveSaw:
        for (int t = 0; t < n; ++t) {
            y[t] = sawWave(p, d);
            p += d;
            if (p >= 1) p -= 1;
        }
        break;
    case kWaveSquare:
    case kWaveTriangle: {
        const float position = has(v.voiceModFlags[i], VoiceMod::kPosition)
                                   ? std::clamp(v.voicePosition[i], 0.0f, 1.0f) * 7
                                   : slotFrame[i];
        const float pw = 0.5f - 0.45f * position / 7;
        for (int t = 0; t < n; ++t) {
            y[t] = wave == kWaveSquare ? squareWave(p, d, pw) : triangleWave(p);
            p += d;
            if (p >= 1) p -= 1;
        }
        break;
    }
    case kWaveNoise:
    case kWavePinkNoise: {
        const float* noise = wave == kWaveNoise ? white : pink;
        std::copy(noise, noise + n, y);
        advancePhase(p, d, n);
        break;
    }
    default: {
        const float position = has(v.voiceModFlags[i], VoiceMod::kPosition)
                                   ? std::clamp(v.voicePosition[i], 0.0f, 1.0f) * 7
                                   : slotFrame[i];
        int j = position >= 7 ? 6 : static_cast<int>(position);
        if (j < 0) j = 0;
        float fraction = position - static_cast<float>(j);
        if (wave == kWaveUser) userFrame(slotTable[i], position, j, fraction);
        const WaveFrames frames =
            waveFrames(*bank, wave, j, std::clamp(v.bandLevel[i], 0, 9), slotTable[i]);
        for (int t = 0; t < n; ++t) {
            y[t] = tableWave(frames.a, frames.b, p, fraction);
            p += d;
            if (p >= 1) p -= 1;
        }
        break;
    }
    }
    v.phase[i] = p;

    if (slotFoldMix[i] > 0) {
        const float drive = slotFoldDrive[i], foldMix = slotFoldMix[i], sym = slotSymmetry[i];
        for (int t = 0; t < n; ++t) y[t] = foldWave(sine, y[t], drive, foldMix, sym, mixing.foldZero[i]);
        // Folded about an offset, the wave is lopsided: its mean is no longer 0.
        if (sym != 0) blockDc(v.dcBlock[slotSource[i]], dcPole, y, n);
    }
}

}  // namespace corvalune
