#include <algorithm>
#include <cmath>

#include "engine/sources/air_source.h"
#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"
#include "engine/modulation/envelope_lanes.h"
#include "engine/sources/phase_rows.h"
#include "engine/sources/wave_runs.h"
#include "engine/voices/ramp_values.h"
#include "engine/voices/slot_join.h"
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
float panRight(float p) { return p < 0 ? std::sqrt(1 + p) : 1.0f; }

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

// Where slot i plays its frames (0..7) in voice v: its own position where
// the voice modulates it.
float slotPosition(const SlotSetup& setup, const Voice& v, int i) {
    return has(v.voiceModFlags[i], VoiceMod::kPosition) ? std::clamp(v.voicePosition[i], 0.0f, 1.0f) * 7
                                                        : setup.slotFrame[i];
}

// A table-shaped slot's two frames at a position and band-limit level, and
// the crossfade between them.
WaveFrames tableFrames(const SlotSetup& setup, const WavetableBank& bank, int i, float position, int level,
                       float& fraction) {
    const int wave = setup.slotWave[i];
    int j = position >= 7 ? 6 : static_cast<int>(position);
    if (j < 0) j = 0;
    fraction = position - static_cast<float>(j);
    if (wave == kWaveUser) userFrame(setup.slotTable[i], position, j, fraction);
    return waveFrames(bank, wave, j, level, setup.slotTable[i]);
}

// A slot played as a table shape rather than computed.
bool isTableShape(int wave) {
    return wave != kWaveSaw && wave != kWaveSquare && wave != kWaveTriangle && wave != kWaveNoise &&
           wave != kWavePinkNoise;
}

}  // namespace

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
    // Whether a Wave slot takes its sub-block in one pass (renderTableSlot),
    // and what of that pass is the same in every voice: the folder and, for
    // a built-in table at the slot's own position, the frames at band level
    // 0 and their crossfade (a voice's level lies a whole number of cycles
    // further on); its frames are null where each voice finds its own.
    bool tableSlot[kSlotCount];
    WaveSlotRun tableRun[kSlotCount];
    // The slots renderSourceSlot plays as Wave shapes, which read their phase
    // rows, in slot order.
    int waveSlot[kSlotCount];
    int waves = 0;
};

// How one slot of one voice joins the voice sums over a sub-block: its gain,
// sub gain and pan gains at the first sample and what each gains per sample
// (0 unless the voice ramps), and whether it has a right channel of its own
// (a Sample slot playing two channels).
struct SlotMix {
    float gain, sub, panL, panR;
    float gainStep, subStep, panLStep, panRStep;
    bool stereo;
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
    renderFmSlots(n);
    VoiceSum group[kSumGroup];
    FilterBatch sumBatch;
    int waiting = 0;
    bool wavePrepared = false;
    for (Voice& v : voices) {
        if (v.state == VoiceState::kIdle) continue;
        if (!wavePrepared) {
            prepareWaveSlots(mixing);
            wavePrepared = true;
        }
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
    const int slots = mixing.slots = std::clamp(setup.activeSlotCount, 0, kSlotCount);
    const float* sine = mixing.sine = bank->sine.data();
    int airSlots = 0;
    bool& noiseNeeded = mixing.noiseNeeded;
    for (int i = 0; i < slots; ++i) {
        if (setup.slotIsAir[i]) {
            ++airSlots;
            noiseNeeded = true;
        } else if (!setup.slotIsFm[i] && !setup.slotIsPd[i] && !setup.slotIsResonator[i] &&
                   (setup.slotWave[i] == kWaveNoise || setup.slotWave[i] == kWavePinkNoise)) {
            noiseNeeded = true;
        }
    }
    const float am = mixing.am = 0.05f * std::sqrt(3.0f / static_cast<float>(std::max(1, slots - airSlots)));
    const float airFactor = mixing.airFactor = 0.14f / am;

    float* baseGain = mixing.baseGain;
    float* foldZero = mixing.foldZero;
    for (int i = 0; i < slots; ++i) {
        if (setup.slotIsResonator[i] || setup.slotIsFm[i])
            baseGain[i] = setup.slotLevel[i];
        else if (setup.slotIsAir[i])
            baseGain[i] = setup.slotLevel[i] * setup.slotLevel[i] * airFactor;
        else
            baseGain[i] = waveLevel(setup.slotWave[i], setup.slotIsPd[i]) * setup.slotLevel[i];
        foldZero[i] = foldCurve(sine, setup.slotSymmetry[i] * setup.slotFoldDrive[i]);
    }
}

// The Wave slots' share of the mixing constants, found at the first voice
// that plays: a sub-block without one pays nothing for them.
void Synth::prepareWaveSlots(VoiceMixing& mixing) const {
    const float* sine = mixing.sine;
    for (int i = 0; i < mixing.slots; ++i) {
        const bool folded = setup.slotFoldMix[i] > 0;
        mixing.tableSlot[i] = isTableShape(setup.slotWave[i]) && !(folded && setup.slotSymmetry[i] != 0);
        WaveSlotRun& run = mixing.tableRun[i];
        run = {nullptr, nullptr, 0, nullptr, folded,
               {setup.slotFoldDrive[i], setup.slotFoldMix[i], setup.slotSymmetry[i], mixing.foldZero[i]},
               0, 0, sine, nullptr, 0, 0};
        if (mixing.tableSlot[i] && WavetableBank::tableForWave(setup.slotWave[i]) >= 0) {
            const WaveFrames frames = tableFrames(setup, *bank, i, setup.slotFrame[i], 0, run.fraction);
            run.a = frames.a;
            run.b = frames.b;
        }
        if (!setup.slotIsResonator[i] && !setup.slotIsFm[i] && !setup.slotIsPd[i] && !setup.slotIsAir[i] &&
            setup.slotWave[i] != kWaveSample)
            mixing.waveSlot[mixing.waves++] = i;
    }
}

// The pass's steps are written apart to be read apart, and run as one
// function: the compiler still sees the pass's buffers as that function's own
// and keeps their loops as tight as one body would.
#define PASS_STEP inline __attribute__((always_inline))

// One voice's render of one sub-block: what its steps hand on to each other,
// and the steps, in the order renderVoice runs them.
struct Synth::VoicePass {
    // What the pass's steps fill and read back: buffers whose addresses the
    // sources and filters are handed, kept apart from the pass itself so that
    // those calls leave the pass's own fields in registers.
    struct Buffers {
        SlotMix mix[kSlotCount];
        // The voice's noise, shared by every noise shape and Air source.
        float white[kMaxBlock];
        float pink[kMaxBlock];
        // Every slot's amplitude envelope, one step per sample.
        float envLevel[kSlotCount][kMaxBlock];
        // Each slot's output before its gain, for the Resonators that listen to it.
        float heard[kSlotCount][kMaxBlock];
        // Each slot's signal on its way to the sums (a Sample slot's left channel)
        // and a Sample slot's right channel.
        float signal[kSlotCount][kMaxBlock];
        float right[kSlotCount][kMaxBlock];
        // A parallel pair's B inputs, left and right.
        float parallelInput[kSlotCount][kMaxBlock];
        float parallelRight[kSlotCount][kMaxBlock];
        // A Wave slot's phase at each sample, and its sub's.
        float wavePhase[kSlotCount][kMaxBlock];
        float subPhase[kSlotCount][kMaxBlock];
        FilterBatch batch;
        // The slots' ways into the sums, in the order they join.
        SlotJoin joins[kSlotCount];
    };

    VoicePass(Synth& synth, Voice& voice, const VoiceMixing& mixing, VoiceSum& sum, int n, Buffers& buffers)
        : synth(synth), v(voice), mixing(mixing), sum(sum), n(n), buf(buffers) {}

    Synth& synth;
    Voice& v;
    const VoiceMixing& mixing;
    VoiceSum& sum;
    const int n;
    Buffers& buf;
    // When some slot is filtered, the other slots' signals wait with the
    // filtered ones, whose filters run side by side; then all join the sums in
    // slot order. Otherwise each joins at once.
    bool anyFiltered = false;
    bool waiting[kSlotCount] = {};
    int joined = 0;

    PASS_STEP void stepAmpEnvelopes() {
        static_assert(kSlotCount <= kEnvelopeLanes);
        // Each slot plays a source of its own, so the envelopes are distinct.
        Envelope* envelopes[kSlotCount];
        const EnvelopeRates* rates[kSlotCount];
        float* levels[kSlotCount];
        for (int i = 0; i < mixing.slots; ++i) {
            const int s = synth.setup.slotSource[i];
            envelopes[i] = &v.ampEnv[s];
            rates[i] = &synth.ampRates[s];
            levels[i] = buf.envLevel[i];
        }
        advanceEnvelopes(envelopes, rates, levels, mixing.slots, n);
    }

    PASS_STEP bool sourceFiltered(int i) const {
        const int s = synth.setup.slotSource[i];
        return synth.sourceFilterOn[s] && filterPairActive(v.filters[2 * s], v.filters[2 * s + 1]);
    }

    PASS_STEP void findFilteredSlots() {
        for (int i = 0; i < mixing.slots; ++i)
            if (sourceFiltered(i)) anyFiltered = true;
    }

    // Every Wave slot's phase and its sub's over the sub-block, all at once:
    // each is a chain through the samples, but they do not wait on each
    // other. A phase outside the cycle (not a number after a fault) would
    // index the tables anywhere; the sub's is wrapped where it is read.
    PASS_STEP void stepWavePhases() {
        float phase[2 * kSlotCount], step[2 * kSlotCount];
        float* row[2 * kSlotCount];
        const int* slot = mixing.waveSlot;
        const int waves = mixing.waves;
        for (int k = 0; k < waves; ++k) {
            const int i = slot[k];
            phase[k] = wrapUnit(v.phase[i]);
            step[k] = v.increment[i];
            row[k] = buf.wavePhase[i];
            phase[waves + k] = v.subPhase[i];
            step[waves + k] = v.increment[i] * 0.5f;
            row[waves + k] = buf.subPhase[i];
        }
        stepPhaseRows(phase, step, row, 2 * waves, n);
        for (int k = 0; k < waves; ++k) {
            v.phase[slot[k]] = phase[k];
            v.subPhase[slot[k]] = phase[waves + k];
        }
    }

    // Every slot but the Resonators, each into the sums or waiting for its
    // filters.
    PASS_STEP void renderSourceSlots() {
        // The Air slots hear the same noise: they render together first.
        synth.renderAirSlots(v, buf.white, buf.heard, mixing.slots, n);
        for (int i = 0; i < mixing.slots; ++i)
            if (!synth.setup.slotIsResonator[i] && renderSourceSlot(i)) joinOrWait(i);
    }

    // A slot other than a Resonator rendered, into heard (before its gain) and
    // signal (after it); false for a Sample slot without a sample, which stays
    // silent, without even filter ringing, and feeds 0.
    PASS_STEP bool renderSourceSlot(int i) {
        float* y = buf.heard[i];
        if (synth.setup.slotIsFm[i]) {
            const int s = synth.setup.slotSource[i];
            const float* rendered = synth.fmRendered[&v - synth.voices][i];
            std::copy(rendered, rendered + n, y);
            if (fmFeedbackHeard(synth.fmSettings[s])) blockDc(v.dcBlock[s], synth.dcPole, y, n);
            shapeSlot(i, y, false);
        } else if (synth.setup.slotIsPd[i]) {
            const float* rendered = synth.pdRendered[&v - synth.voices][i];
            std::copy(rendered, rendered + n, y);
            shapeSlot(i, y, false);
        } else if (synth.setup.slotIsAir[i]) {
            shapeSlot(i, y, false);
        } else if (synth.setup.slotWave[i] == kWaveSample) {
            if (!synth.setup.slotSample[i]) {
                std::fill(y, y + n, 0.0f);
                return false;
            }
            SlotMix& m = buf.mix[i];
            synth.renderSampleSlot(v, i, n, m.gain, m.gainStep, y, buf.signal[i], buf.right[i]);
            m.stereo = synth.setup.slotStereo[i] != 0;
        } else if (!synth.renderTableSlot(v, i, mixing, buf.wavePhase[i], buf.subPhase[i], buf.mix[i], y,
                                          buf.signal[i], n)) {
            synth.renderWaveSlot(v, i, mixing, buf.wavePhase[i], buf.white, buf.pink, y, n);
            shapeSlot(i, y, true);
        }
        return true;
    }

    // A slot's signal before its filters: the gain and, for Wave slots, the
    // sub oscillator, with the ramps stepping per sample.
    PASS_STEP void shapeSlot(int i, const float* y, bool withSub) {
        const SlotMix& m = buf.mix[i];
        float* x = buf.signal[i];
        applyRamp<kMaxBlock>(y, m.gain, m.gainStep, n, x);
        if (!withSub) return;
        addSubLevels(mixing.sine, buf.subPhase[i], m.sub, m.subStep, x, n);
    }

    PASS_STEP void joinOrWait(int i) {
        if (anyFiltered)
            waiting[i] = true;
        else
            joinSums(i);
    }

    // A slot into the voice sums, through its envelope level and pans: a
    // Sample slot of two channels with its right channel, any other with its
    // one channel on both sides. The sums are added up once every slot has
    // joined, slot by slot in the order they joined.
    PASS_STEP void joinSums(int i) {
        const SlotMix& m = buf.mix[i];
        const float* left = buf.signal[i];
        buf.joins[joined++] = {left, m.stereo ? buf.right[i] : left, buf.envLevel[i], m.panL, m.panR, m.panLStep,
                               m.panRStep};
    }

    // The waiting slots through their filters side by side, then into the
    // sums.
    PASS_STEP void joinFilteredSlots() {
        for (int i = 0; i < mixing.slots; ++i)
            if (waiting[i]) synth.filterStereoSource(*this, i);
        buf.batch.run(n);
        for (int i = 0; i < mixing.slots; ++i)
            if (waiting[i]) joinSums(i);
    }

    // A Resonator hears its input slot's output of the same samples, and
    // never another Resonator: their filters run side by side once all have
    // rendered, and they join the sums in slot order.
    PASS_STEP void renderResonators() {
        synth.renderResonatorSlots(v, buf.heard, mixing.slots, n);
        for (int i = 0; i < mixing.slots; ++i) {
            if (!synth.setup.slotIsResonator[i]) continue;
            shapeSlot(i, buf.heard[i], false);
            synth.filterStereoSource(*this, i);
        }
        buf.batch.run(n);
        for (int i = 0; i < mixing.slots; ++i)
            if (synth.setup.slotIsResonator[i]) joinSums(i);
    }

    // The sums of the joined slots at the shared gain, their sum filters
    // handed to sumBatch.
    PASS_STEP void closeVoiceSum(FilterBatch& sumBatch) {
        static_assert(kMaxBlock == kJoinBlock);
        joinSlotsLanes(buf.joins, joined, mixing.am, sum.l, sum.r, n);
        sum.voice = &v;
        FilterVoice& a = v.filters[kSumFilterA];
        FilterVoice& b = v.filters[kSumFilterB];
        if (synth.sumFilterOn && filterPairActive(a, b)) {
            sumBatch.addPair(a, b, synth.sumRouting, 0, sum.l, sum.scratch[0], n);
            sumBatch.addPair(a, b, synth.sumRouting, 1, sum.r, sum.scratch[1], n);
        }
    }
};

// One playing voice into its sums of the sub-block, its sum filters handed
// to sumBatch.
void Synth::renderVoice(Voice& v, const VoiceMixing& mixing, VoiceSum& sum, FilterBatch& sumBatch, int n) {
    VoicePass::Buffers buffers;
    VoicePass pass(*this, v, mixing, sum, n, buffers);
    mixSlots(v, mixing, buffers.mix, n);
    voiceNoise(v, mixing.noiseNeeded, buffers.white, buffers.pink, n);
    pass.stepAmpEnvelopes();
    pass.findFilteredSlots();
    pass.stepWavePhases();
    pass.renderSourceSlots();
    if (pass.anyFiltered) pass.joinFilteredSlots();
    if (anyResonator) pass.renderResonators();
    pass.closeVoiceSum(sumBatch);
}

// A slot's channels queued on its source's filter pair, each with its own
// states; a slot of one channel uses the left ones, and its right side is its
// filtered left when it joins.
PASS_STEP void Synth::filterStereoSource(VoicePass& pass, int i) {
    if (!pass.sourceFiltered(i)) return;
    const int s = setup.slotSource[i];
    FilterVoice& a = pass.v.filters[2 * s];
    FilterVoice& b = pass.v.filters[2 * s + 1];
    pass.buf.batch.addPair(a, b, sourceRouting[s], 0, pass.buf.signal[i], pass.buf.parallelInput[i], pass.n);
    if (pass.buf.mix[i].stereo)
        pass.buf.batch.addPair(a, b, sourceRouting[s], 1, pass.buf.right[i], pass.buf.parallelRight[i], pass.n);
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
                if (!(v.ampEnv[setup.slotSource[i]].level < 1e-4f)) quiet = false;
            if (quiet) endVoice(v);
        }
    }
}

// Working gains and pans, ramped when this voice's level or pan is modulated
// on its own.
void Synth::mixSlots(Voice& v, const VoiceMixing& mixing, SlotMix* mix, int n) const {
    const int slots = mixing.slots;
    if (!v.perVoiceModulated) {
        for (int i = 0; i < slots; ++i)
            mix[i] = {mixing.baseGain[i], setup.slotSubGain[i], setup.slotPanL[i], setup.slotPanR[i], 0, 0, 0, 0, false};
        return;
    }
    const float perSample = 1.0f / static_cast<float>(n);
    for (int i = 0; i < slots; ++i) rampSlotMix(v, i, mixing.baseGain[i], mixing.airFactor, perSample, mix[i]);
    v.rampSnap = false;
}

// One slot's gains and pans in a voice that modulates them: from where the
// last sub-block left them (or at once on a fresh note) to the voice's own
// (baseGain where its level is not its own), reached at the end of this one.
void Synth::rampSlotMix(Voice& v, int i, float baseGain, float airFactor, float perSample, SlotMix& m) const {
    const uint8_t flags = v.voiceModFlags[i];
    float gain = baseGain, sub = setup.slotSubGain[i], panL = setup.slotPanL[i], panR = setup.slotPanR[i];
    if (has(flags, VoiceMod::kLevel)) {
        const float level = v.voiceLevel[i];
        const float weight = setup.slotIsResonator[i] || setup.slotIsFm[i] ? 1.0f
                             : setup.slotIsAir[i]                          ? level * airFactor
                                                  : waveLevel(setup.slotWave[i], setup.slotIsPd[i]);
        gain = weight * level;
        sub = level * setup.slotSub[i];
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
         (panR - panR0) * perSample,
         false};
    v.gainNow[i] = gain;
    v.subGainNow[i] = sub;
    v.panLNow[i] = panL;
    v.panRNow[i] = panR;
}

// The voice's noise, shared by every noise shape and Air source.
void Synth::voiceNoise(Voice& v, bool needed, float* white, float* pink, int n) {
    if (needed) {
        // The states in locals: the stores to white and pink could otherwise
        // be stores to them, and every sample would load them again.
        uint32_t state = v.noiseState;
        float b0 = v.pinkState[0], b1 = v.pinkState[1], b2 = v.pinkState[2];
        for (int t = 0; t < n; ++t) {
            state = nextRandom(state);
            const float w = signedUnit(state);
            b0 = 0.99765f * b0 + 0.099046f * w;
            b1 = 0.963f * b1 + 0.2965164f * w;
            b2 = 0.57f * b2 + 1.0526913f * w;
            white[t] = w;
            pink[t] = 0.45f * (b0 + b1 + b2 + 0.1848f * w);
        }
        v.noiseState = state;
        v.pinkState[0] = b0;
        v.pinkState[1] = b1;
        v.pinkState[2] = b2;
    } else {
        std::fill(white, white + n, 0.0f);
        std::fill(pink, pink + n, 0.0f);
    }
}

void Synth::renderAirSlot(Voice& v, int i, const float* white, float* y, int n) const {
    renderAirBlock(v.air[setup.slotSource[i]], setup.slotAirType[i], white, y, n);
}

// A table-shaped Wave slot of a whole sub-block whose folder, if on, has no
// symmetry: from its phases to its signal in one pass (waveSlotRun), as
// renderWaveSlot and shapeSlot would take it. False, with nothing done, for
// any other slot.
bool Synth::renderTableSlot(const Voice& v, int i, const VoiceMixing& mixing, const float* phase,
                            const float* subPhase, const SlotMix& m, float* y, float* x, int n) const {
    static_assert(kMaxBlock == kWaveSlotRun);
    if (n != kWaveSlotRun || !mixing.tableSlot[i]) return false;
    // Built field by field from the shared run rather than copied whole and
    // then mostly written over: this runs for every slot of every voice.
    const WaveSlotRun& shared = mixing.tableRun[i];
    const int level = std::clamp(v.bandLevel[i], 0, 9);
    WaveFrames frames;
    float fraction = shared.fraction;
    if (shared.a && !has(v.voiceModFlags[i], VoiceMod::kPosition))
        frames = {shared.a + level * WavetableBank::kLevelStride, shared.b + level * WavetableBank::kLevelStride};
    else
        frames = tableFrames(setup, *bank, i, slotPosition(setup, v, i), level, fraction);
    const WaveSlotRun run{frames.a, frames.b, fraction,   phase,    shared.folded, shared.fold,
                          m.gain,   m.gainStep, shared.sine, subPhase, m.sub,         m.subStep};
    waveSlotRun(run, y, x);
    return true;
}

// A Wave slot's shape at its phases (stepped with the voice's others), then
// its wavefolder.
void Synth::renderWaveSlot(Voice& v, int i, const VoiceMixing& mixing, const float* phase, const float* white,
                           const float* pink, float* y, int n) const {
    const float* sine = mixing.sine;
    const int wave = setup.slotWave[i];
    const float d = v.increment[i];
    switch (wave) {
    case kWaveSaw:
        for (int t = 0; t < n; ++t) y[t] = sawWave(phase[t], d);
        break;
    case kWaveSquare:
    case kWaveTriangle: {
        const float position = slotPosition(setup, v, i);
        const float pw = 0.5f - 0.45f * position / 7;
        for (int t = 0; t < n; ++t) y[t] = wave == kWaveSquare ? squareWave(phase[t], d, pw) : triangleWave(phase[t]);
        break;
    }
    case kWaveNoise:
    case kWavePinkNoise: {
        const float* noise = wave == kWaveNoise ? white : pink;
        std::copy(noise, noise + n, y);
        break;
    }
    default: {
        float fraction;
        const WaveFrames frames =
            tableFrames(setup, *bank, i, slotPosition(setup, v, i), std::clamp(v.bandLevel[i], 0, 9), fraction);
        tableWaveRun(frames.a, frames.b, phase, fraction, y, n);
        break;
    }
    }

    if (setup.slotFoldMix[i] > 0) {
        const float sym = setup.slotSymmetry[i];
        foldRun(sine, {setup.slotFoldDrive[i], setup.slotFoldMix[i], sym, mixing.foldZero[i]}, y, n);
        // Folded about an offset, the wave is lopsided: its mean is no longer 0.
        if (sym != 0) blockDc(v.dcBlock[setup.slotSource[i]], dcPole, y, n);
    }
}

}  // namespace corvalune
