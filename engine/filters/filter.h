#pragma once

#include <cstdint>
#include <cstring>

#include "engine/modulation/envelope.h"
#include "engine/modulation/lfo.h"

namespace corvalune {

// Bits of the per-voice filter flags: which of the four modulated fields (cutoff,
// resonance, key tracking, envelope amount, in that order) the voice holds this tick.
enum class FilterMod : uint8_t { kCutoff = 1 << 0, kResonance = 1 << 1, kKeyTrack = 1 << 2, kEnvelope = 1 << 3 };

constexpr bool has(uint8_t flags, FilterMod m) { return (flags & static_cast<uint8_t>(m)) != 0; }

// The filter types, in the order of the type control (a namespace of their
// own keeps the short names out of the engine's).
namespace filter_types {
enum FilterType : int32_t {
    kLp24 = 0,
    kLp12 = 1,
    kBp = 2,
    kHp = 3,
    kNotch = 4,
    kPeak = 5,
    kLowShelf = 6,
    kHighShelf = 7,
    kAllPass = 8,
    kVox = 9,
};
}  // namespace filter_types

struct FormantCoefficients {
    float a1 = 0, a2 = 0, k = 0, gain = 0;
};

// The last Vox set-up a unit worked out, with the inputs it came from: the
// voices of a held chord share their inputs, and those that match take the
// results as they are instead of working out the same powers again.
struct VoxMemo {
    bool cutoffValid = false, positionValid = false, formantValid = false;
    float exponent = 0, cutoffScale = 0;  // 2^exponent
    float cutoff = 0, cutoffPosition = 0;
    float position = 0, resonance = 0, sampleRate = 0;
    FormantCoefficients formant[3];
    // The set cutoff, unit offset and added vowel the last filter settled
    // with: beside its exponent, resonance and sample rate above, every input
    // of the formants it left.
    float setCutoff = 0, cutoffOffset = 0, extraPosition = 0;
};

// What one Vox filter worked out last, with the inputs it came from.
struct VoxOwnMemo {
    bool scaleValid = false, positionValid = false;
    float exponent = 0, cutoffScale = 0;
    float cutoff = 0, cutoffPosition = 0;
};

// The same for an All-pass unit: its phase follows the set cutoff and the
// unit's modulation, which all its voices share unless a voice moves the
// cutoff of its own, so one turn serves them all.
struct AllPassMemo {
    bool positionValid = false, turnValid = false;
    float cutoff = 0, cutoffPosition = 0;
    float position = 0, cosTheta = 1, sinTheta = 0;
};

// The controls of one of a filter's two LFOs, as its parameters hold them.
struct FilterLfoControls {
    int32_t shape = 0;
    float rate = 0;
    float depth = 0;
    bool single = false;
    bool unipolar = false;
    int32_t destination = 0;  // 0 cutoff, 1 resonance, 2 key tracking, 3 envelope amount
};

// What one filter's control-rate update reads: its switch, type, LFOs and
// envelope controls, and the length of the tick it moves them by.
struct FilterUnitControls {
    bool on = false;
    int32_t type = 0;
    FilterLfoControls lfo[2];
    float attack = 0, attackCurve = 0, decay = 0, decayCurve = 0, sustain = 0, release = 0, releaseCurve = 0;
    int32_t tickSamples = 0;
    float sampleRate = 0;
};

// What one filter of one voice settles to at a control tick: its cutoff (Hz),
// resonance, key tracking and envelope amount as the voice hears them, the
// voice's note from middle C (semitones, with tune and bend), what the voice
// adds to the cutoff (octaves) and to the Vox vowel, and the engine's limits.
struct FilterSettings {
    float cutoff = 0;
    float resonance = 0;
    float keyTrack = 0;
    float envelopeAmount = 0;
    float noteSemitones = 0;
    float extraOctaves = 0;
    float extraPosition = 0;
    float maxCutoff = 0;
    float sampleRate = 0;
};

// Control state of one of the 18 filters, shared by all voices.
struct FilterUnit {
    bool on = false;
    int32_t type = 0;
    float cutoffOffset = 0;  // octaves
    float resonanceOffset = 0;
    float keyOffset = 0;
    float envelopeOffset = 0;
    bool resonanceModulated = false;
    EnvelopeRates rates;
    // The envelope controls and tick length the rates were worked out from:
    // controls that hold still need no new rates.
    bool ratesValid = false;
    float ratesFrom[8] = {};
    FilterLfo lfo1;
    FilterLfo lfo2;
    // Filled while the voices settle; only a cache of what they would compute.
    mutable VoxMemo voxMemo;
    mutable AllPassMemo allPassMemo;
};

struct FilterChannel {
    float ic1 = 0, ic2 = 0;
    float ic3 = 0, ic4 = 0;
    float formantState[3][2] = {};
    float hilbertA[4][4] = {};
    float hilbertB[4][4] = {};
    float delayedA = 0;
    // Set when a low-pass that stood open (bypassed, so its states stood
    // still) is heard again: it then starts at rest on its next input.
    uint8_t fromRest = 0;
};

// The state-variable stages at rest on a steady input x: no band-pass, the
// low-pass equal to x. A low-pass back from standing open resumes from here;
// the states it held when it opened belong to a signal long gone.
inline void startAtRest(FilterChannel& s, float x) {
    s.ic1 = s.ic3 = 0;
    s.ic2 = s.ic4 = x;
    s.fromRest = 0;
}

// One filter in one voice: its envelope, coefficients and running states.
// Until it is first settled the filter passes its signal untouched.
struct FilterVoice {
    Envelope envelope;
    int32_t type = 0;
    bool bypass = true;
    bool stoodOpen = false;  // bypassed as an open low-pass at the last settling
    float g = 0, k = 0;
    float m0 = 0, m1 = 0, m2 = 0;
    FormantCoefficients formant[3];
    float wet = 0;
    float cosTheta = 1, sinTheta = 0;
    FilterChannel channel[2];
    // A Vox's own memo beside its unit's: the power of two of the exponent it
    // last settled with, and the cutoff's position. A held note hears the
    // same exponent and cutoff tick after tick, where its unit's memo holds
    // whichever voice settled last.
    VoxOwnMemo voxOwn;

    // Types: 0 LP 24, 1 LP 12, 2 BP, 3 HP, 4 Notch, 5 Peak, 6 Low shelf,
    // 7 High shelf, 8 All-pass, 9 Vox. `position` drives Vox (vowel) and
    // All-pass (phase turn); `keyTrack` is the Vox wet amount.
    void setCoefficients(int32_t type, float cutoff, float resonance, float position, float maxCutoff,
                         float sampleRate, float keyTrack);

    // Filters one sample through one channel state with the coefficients of `c`.
    static float tick(const FilterVoice& c, FilterChannel& s, float x);
};

// The two filters of a source or of the voice sum, for one sample of one
// channel (0 left or mono, 1 right). Routing 1 runs them in parallel, any
// other value in series; a bypassed filter is left out and keeps its state.
float filterPair(FilterVoice& a, FilterVoice& b, int32_t routing, int channel, float x);

// Both channels of a stereo signal through the pair.
void filterPairStereo(FilterVoice& a, FilterVoice& b, int32_t routing, float& left, float& right);

// One filter on one channel state and its own buffer, and optionally a second
// filter of the same type in series on that buffer.
struct FilterJob {
    const FilterVoice* filter;
    FilterChannel* state;
    float* x;
    const FilterVoice* thenFilter = nullptr;
    FilterChannel* thenState = nullptr;
};

inline constexpr int kMaxFilterJobs = 36;

// Runs independent jobs (no filter state twice) over n samples in place, each
// sample exactly as FilterVoice::tick would; several filters run side by side.
// Vector builds chosen at run time give exactly the plain build's results.
void processFilterJobs(const FilterJob* jobs, int count, int n);
// Its two forms, callable by name so that they can be compared: four filters
// per SSE register, and eight per AVX2 register (only where the processor has
// AVX2).
void processFilterJobsPlain(const FilterJob* jobs, int count, int n);
__attribute__((target("avx2"))) void processFilterJobsLanes(const FilterJob* jobs, int count, int n);
// The eight lanes with single Vox jobs a register at a time, where the form
// above runs two registers side by side: kept to test and time the pairs
// against.
__attribute__((target("avx2"))) void processFilterJobsLanesVoxSingly(const FilterJob* jobs, int count, int n);

// The filter pairs of many signals, run together: addPair takes each pair in
// turn with the pairing rule of filterPair (scratch holds n samples for a
// parallel pair's B input), run filters them all in place.
struct FilterBatch {
    struct Join {
        float* x;
        const float* y;
    };
    // Tables left unset until addPair writes them: a voice's render sets up a
    // batch at every sub-block, where filling every job's defaults first cost
    // about as much as adding its jobs.
    template <class T>
    struct Unset {
        union {
            T at[kMaxFilterJobs];
        };
        Unset() {}
        T& operator[](int i) { return at[i]; }
    };
    Unset<FilterJob> first;
    Unset<FilterJob> second;
    Unset<Join> joins;
    int firstCount = 0, secondCount = 0, joinCount = 0;

    void addPair(FilterVoice& a, FilterVoice& b, int32_t routing, int channel, float* x, float* scratch, int n);
    void run(int n);
};

// (Inline: the voice render adds a pair for every filtered slot of every voice.)
inline void FilterBatch::addPair(FilterVoice& a, FilterVoice& b, int32_t routing, int channel, float* x, float* scratch,
                                 int n) {
    if (a.bypass && b.bypass) return;
    if (firstCount + 2 > kMaxFilterJobs || secondCount + 1 > kMaxFilterJobs || joinCount + 1 > kMaxFilterJobs) return;
    if (a.bypass || b.bypass) {
        FilterVoice& f = a.bypass ? b : a;
        first[firstCount++] = {&f, &f.channel[channel], x};
    } else if (routing == 1) {
        // Parallel: B hears a copy of the input, its output joins A's.
        std::memcpy(scratch, x, sizeof(float) * n);
        first[firstCount++] = {&a, &a.channel[channel], x};
        first[firstCount++] = {&b, &b.channel[channel], scratch};
        joins[joinCount++] = {x, scratch};
    } else if (a.type == b.type && !b.channel[channel].fromRest) {
        // B runs on A's lanes as they stand. (A B back from standing open
        // starts at rest on A's output, which it waits for in the second
        // pass.)
        first[firstCount++] = {&a, &a.channel[channel], x, &b, &b.channel[channel]};
    } else {
        first[firstCount++] = {&a, &a.channel[channel], x};
        second[secondCount++] = {&b, &b.channel[channel], x};
    }
}

// False when neither filter of the pair would touch the signal.
inline bool filterPairActive(const FilterVoice& a, const FilterVoice& b) { return !(a.bypass && b.bypass); }

inline constexpr int kFilterUnitCount = 18;
inline constexpr int kSumFilterA = 16;
inline constexpr int kSumFilterB = 17;

}  // namespace corvalune
