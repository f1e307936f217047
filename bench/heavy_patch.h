#pragma once

// The heaviest patch a player can build for the voices: eight sources of one
// type, each at its own heaviest setting, both filters of every source and
// both sum filters running in one type, every filter with its envelope and
// both LFOs moving, and the four LFOs and both envelopes routed to per-voice
// destinations. The worst-case benchmarks time it; the voice render's
// bit-for-bit test renders it. One copy keeps the two about the same patch.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/synth.h"
#include "engine/sources/sample.h"

namespace corvalune::bench {

inline constexpr int kRate = 48000;
inline constexpr int kSources = 8;

inline void set(Synth& synth, const std::string& id, float value) { synth.setParam(paramIndex(id.c_str()), value); }

// Two seconds of decaying stereo tones (220 and 330 Hz) as a sample for the
// sample-playback cases.
inline std::shared_ptr<Sample> recording() {
    std::vector<float> left(2 * kRate), right(2 * kRate);
    for (int i = 0; i < 2 * kRate; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double decay = std::exp(-1.5 * t);
        left[i] = static_cast<float>(decay * std::sin(2 * 3.14159265358979 * 220 * t));
        right[i] = static_cast<float>(decay * std::sin(2 * 3.14159265358979 * 330 * t));
    }
    const float* channels[2] = {left.data(), right.data()};
    return Sample::fromPcm(channels, 2, 2 * kRate, kRate, "Bench A3.wav");
}

// Sources 1..count switched on and in play, each then set up by
// configure(prefix, index), the prefix being "osc1" to "osc8".
template <class Configure>
void setUpSources(Synth& synth, int count, Configure configure) {
    set(synth, "oscCount", static_cast<float>(count - 1));
    for (int s = 0; s < count; ++s) {
        const std::string osc = "osc" + std::to_string(s + 1);
        set(synth, osc + "On", 1);
        configure(osc, s);
    }
}

// A filter running in `type` (0 LP 24, 8 All-pass, 9 Vox) with its envelope
// and both LFOs moving it.
inline void setFilter(Synth& synth, const std::string& prefix, int type) {
    set(synth, prefix + "On", 1);
    set(synth, prefix + "Type", static_cast<float>(type));
    set(synth, prefix + "Cutoff", 2000);  // a low-pass this low never bypasses itself
    set(synth, prefix + "Res", 0.4f);
    set(synth, prefix + "Key", 0.5f);
    set(synth, prefix + "Env", 0.3f);
    set(synth, prefix + "LfoADepth", 0.3f);
    set(synth, prefix + "LfoBDepth", 0.3f);
}

enum HeavyKind { kWave, kFm, kPd, kModal, kString, kLoop, kGrains, kAir };

// Each source at its own heaviest setting (as in the per-source benchmarks).
inline void configureHeavySource(Synth& synth, HeavyKind kind, const std::string& osc, int s, const Sample* sample) {
    switch (kind) {
    case kWave:  // two table frames crossfaded, sub oscillator and wavefolder on
        set(synth, osc + "Wave", static_cast<float>(12 + s));
        set(synth, osc + "Pos", 0.3f);
        set(synth, osc + "Sub", 0.5f);
        set(synth, osc + "Fold", 0.5f);
        break;
    case kFm:  // all six operators enveloped, feedback, the longest chain
        set(synth, osc + "Type", 2);
        set(synth, osc + "FmAlgorithm", 1);
        set(synth, osc + "FmCarrierEnv", 1);
        set(synth, osc + "FmIndex", 0.5f);
        set(synth, osc + "FmFeedback", 0.5f);
        set(synth, osc + "FmModEnv", 1);
        break;
    case kPd:  // two shapes, both envelopes moving
        set(synth, osc + "Type", 3);
        set(synth, osc + "PdShape", static_cast<float>(s));
        set(synth, osc + "PdShape2", static_cast<float>(8 - s));
        set(synth, osc + "PdAmount", 0.6f);
        set(synth, osc + "PdSkew", 0.3f);
        set(synth, osc + "PdResEnv", 0.5f);
        set(synth, osc + "PdDecay", 10);
        break;
    case kModal:
    case kString:  // excited for as long as the key is held
        set(synth, osc + "Type", 1);
        set(synth, osc + "Model", kind == kString ? 1 : 0);
        set(synth, osc + "Exciter", kind == kString ? 6 : 1);
        set(synth, osc + "ExSustain", 1);
        set(synth, osc + "Damping", 0.3f);
        set(synth, osc + "Bbd", kind == kString ? 1 : 0);
        break;
    case kLoop:
    case kGrains:  // a stereo recording, all eight grains busy
        set(synth, osc + "Wave", 40);
        set(synth, osc + "Mode", kind == kLoop ? 1 : 2);
        set(synth, osc + "Pos", 0.1f);
        set(synth, osc + "Length", 0.5f);
        set(synth, osc + "Density", 50);
        set(synth, osc + "Grain", 0.5f);
        set(synth, osc + "Spray", 0.5f);
        synth.oscSamples[s].store(sample, std::memory_order_release);
        break;
    case kAir:
        set(synth, osc + "Type", 4);
        set(synth, osc + "AirType", static_cast<float>(s % 4));
        break;
    }
}

// The whole patch for one source kind and one filter type; `sample` plays in
// the Loop and Grains kinds.
inline void setUpHeavyPatch(Synth& synth, HeavyKind kind, int filterType, const Sample* sample) {
    setUpSources(synth, kSources, [&](const std::string& osc, int s) {
        configureHeavySource(synth, kind, osc, s, sample);
        setFilter(synth, osc + "Filter1", filterType);
        setFilter(synth, osc + "Filter2", filterType);
    });
    setFilter(synth, "filter1", filterType);
    setFilter(synth, "filter2", filterType);
    set(synth, "spread", 20);

    // Per-voice destinations for the six modulators: level and pan ramp the
    // render, pitch retunes the slot, the filter fields reach settleFilter.
    const char* targets[6] = {"osc1Level",     "osc2Pan",   "osc3Filter1Cutoff",
                              "filter1Cutoff", "osc4Pitch", "osc5Filter2Res"};
    for (int slot = 0; slot < 6; ++slot) synth.setModTarget(slot, paramIndex(targets[slot]));
    for (int n = 1; n <= 4; ++n) set(synth, "lfo" + std::to_string(n) + "Rate", 1.0f + n);
}

// The lowest of the held notes: low enough for all modal partials, and for
// the recording's root.
inline int heavyLowestNote(HeavyKind kind) {
    if (kind == kModal || kind == kString) return 24;
    if (kind == kLoop || kind == kGrains) return 33;
    return 36;
}

// The held notes are this far apart.
inline int heavyNoteStep(HeavyKind kind) { return kind == kModal || kind == kString ? 2 : 3; }

}  // namespace corvalune::bench
