#include "engine/core/synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/dsp_math.h"
#include "engine/sources/wavetable_bank.h"
#include "engine/modulation/glide.h"

namespace corvalune {
namespace {

// Fixed seeds of the LFOs' random generators: global LFOs 1-4, then LFO 1 and
// LFO 2 of the filter units in the order A1, B1, A2, B2 ..., sum A, sum B.
constexpr uint32_t kGlobalLfoSeeds[4] = {0x1D872B41u, 0x5BD1E995u, 0x27D4EB2Fu, 0x165667B1u};
constexpr uint32_t kFilterLfoSeeds[kFilterUnitCount][2] = {
    {0x6B8B4567u, 0x2545F491u}, {0x1B873593u, 0x4B1D3F27u}, {0x3C6EF372u, 0x7A9C1D35u},
    {0x5F3B2E19u, 0x2D81A4C7u}, {0x6A09E667u, 0x1F83D9ABu}, {0x510E527Fu, 0x9B05688Cu},
    {0x3AF0E1D2u, 0x5C1B7E93u}, {0x19D6C8F1u, 0x7B3A2C45u}, {0x2B0A9E3Du, 0x6C3F1A57u},
    {0x4E5D2B89u, 0x1A7F3C6Bu}, {0x7D2E4F81u, 0x3B9C5A17u}, {0x5A1C3E7Fu, 0x2F6B4D93u},
    {0x1C9E3B57u, 0x6F2A4D81u}, {0x3E7B1C95u, 0x4D9A2F63u}, {0x7F3D5B19u, 0x2A6C4E87u},
    {0x5B2D7F31u, 0x1E4A6C93u}, {0x6B8B4567u, 0x2545F491u}, {0x3E1F5A7Bu, 0x7C2B9D41u},
};

constexpr float unit24(uint32_t x) { return static_cast<float>(x >> 8) * (1.0f / 16777216.0f); }

void resetLfo(FilterLfo& lfo) {
    lfo.phase = lfo.output = lfo.previous = lfo.next = 0;
    lfo.finished = false;
}

constexpr int kPosParam = 2;  // offset of "Position" in a source block

}  // namespace

Synth::Synth() {
    // The voices and the scalar members take their initial values in their
    // declarations. One slot in play, playing source 1, until the first control tick builds
    // the real list: a key that arrives before the first block still sounds.
    std::fill(std::begin(setup.sourceSlot), std::end(setup.sourceSlot), -1);
    setup.sourceSlot[0] = 0;

    // Filter units and LFOs; the effects start from their own defaults.
    for (int u = 0; u < kFilterUnitCount; ++u) {
        filterUnits[u].lfo1.randomState = kFilterLfoSeeds[u][0];
        filterUnits[u].lfo2.randomState = kFilterLfoSeeds[u][1];
    }
    for (int n = 0; n < 4; ++n) lfos[n].randomState = kGlobalLfoSeeds[n];

    // The shared tables are built on first use, here on the main thread.
    pdTables = PdTables::get();
    bank = WavetableBank::get();

    // Every parameter at its default, no modulation routed and nothing shown as moved.
    for (int i = 0; i < kParamCount; ++i) params[i] = baseParams[i] = paramTable[i].def;

    for (auto& t : modTarget) t.store(-1, std::memory_order_relaxed);
    for (int m = 0; m < kMacroCount; ++m)
        for (int k = 0; k < kMacroLinkCount; ++k) {
            macroLinks.destination[m][k].store(-1, std::memory_order_relaxed);
            macroLinks.amount[m][k].store(0.0f, std::memory_order_relaxed);
        }
    for (auto& m : page.moves) m.store(-1.0f, std::memory_order_relaxed);

    seedVoices();
    prepare(48000);
}

// One generator runs through the voices so that each voice, and each source in
// it, draws its own random sequences: simultaneous voices never share noise.
void Synth::seedVoices() {
    uint32_t x = 625341585u;
    for (Voice& v : voices) {
        for (int s = 0; s < kSlotCount; ++s) {
            x = nextRandom(x);
            v.playback[s].grainRng = x | 1u;
        }
        for (int s = 0; s < kSlotCount; ++s) {
            x = nextRandom(x);
            v.phase[s] = unit24(x);
        }
        x = nextRandom(x);
        v.noiseState = x | 1u;
        x = nextRandom(x);
        v.driftState = x | 1u;
        v.driftPhase = unit24(x);
    }
}

void Synth::prepare(double rate) {
    // A rate of zero would divide by zero and an infinite one never finishes
    // sizing the string lines: keep the state we have.
    if (!(rate > 0) || !std::isfinite(rate)) return;

    sampleRate = static_cast<float>(rate);
    mixCoef = static_cast<float>(1 - std::exp(-1 / (0.02 * rate)));
    maxCutoff = std::min(20000.0f, 0.45f * sampleRate);
    dcPole = dcBlockerPole(sampleRate);

    ensemble.prepare(sampleRate);
    chorus.prepare(sampleRate);
    phaser.prepare(sampleRate);
    slicer.prepare(sampleRate);
    lofi.prepare(sampleRate);
    delay.prepare(sampleRate);
    reverb.prepare(sampleRate, WavetableBank::get()->sine.data());

    // One period of 27.5 Hz plus a little, per string line.
    int n = 64;
    while (n < rate / 27.5 + 8) n *= 2;
    // Cleared as the effects' delay lines are: one memset over the bytes of 0.0f.
    stringLines.resize(static_cast<size_t>(256) * n);
    std::memset(stringLines.data(), 0, stringLines.size() * sizeof(float));
    for (int v = 0; v < kVoiceCount; ++v)
        for (int s = 0; s < kSlotCount; ++s) {
            ResonatorVoice& r = voices[v].resonator[s];
            r = ResonatorVoice{};
            r.lineA = (16 * v + 2 * s) * n;
            r.lineB = r.lineA + n;
            r.mask = n - 1;
        }

    for (Voice& v : voices) {
        v.state = VoiceState::kIdle;
        v.key = -1;
        for (auto& e : v.ampEnv) e = Envelope{};
        v.env1 = Envelope{};
        v.env2 = Envelope{};
        for (auto& f : v.filters) {
            f.envelope = Envelope{};
            f.channel[0] = FilterChannel{};
            f.channel[1] = FilterChannel{};
        }
        for (auto& a : v.air) a = AirVoice{};
        for (auto& d : v.dcBlock) d = DcBlocker{};
        v.perVoiceModulated = false;
    }

    for (auto& u : filterUnits) {
        resetLfo(u.lfo1);
        resetLfo(u.lfo2);
    }
    for (auto& l : lfos) resetLfo(l);
    std::fill(std::begin(lfoOut), std::end(lfoOut), 0.0f);

    restoreModulatedParams();

    sustain = false;
    pitchBend = modWheel = modWheelSmoothed = 0;
    std::fill(std::begin(keys.keyDown), std::end(keys.keyDown), uint8_t{0});

    arp.stepPos = 0;
    std::fill(std::begin(arp.pressed), std::end(arp.pressed), uint8_t{0});
    arp.length = 0;
    arp.lastStep = -1;
    arp.counter = 0;
    arp.gateOpen = false;
    std::fill(std::begin(keys.arpHeld), std::end(keys.arpHeld), uint8_t{0});
    std::fill(std::begin(keys.heldInPool), std::end(keys.heldInPool), uint8_t{0});
    std::fill(std::begin(keys.inPool), std::end(keys.inPool), uint8_t{0});
    arp.running = false;
    keys.arpNoteCount = 0;

    noteOutCount = 0;
    lastKey = -1;
    vibratoPhase = 0;
    controlCountdown = 0;

    for (int s = 0; s < kSourceCount; ++s) smoothedFrame[s] = 7 * params[sourceParam(s, kPosParam)];
    smoothedTune = params[param("tune")];
    smoothedSpread = params[param("spread")];

    computeTargets();
    std::copy(std::begin(mixTarget), std::end(mixTarget), std::begin(mixCurrent));
}

void Synth::setParam(int index, float value) {
    if (index < 0 || index >= kParamCount) return;
    // NaN would otherwise pass the clamp as the maximum; an infinity is just
    // a value beyond the range and clamps like one.
    if (std::isnan(value)) return;
    const float v = legalValue(paramTable[index], value);
    baseParams[index] = v;
    if (!movedByMod[index]) params[index] = v;
}

void Synth::computeTargets() {
    const bool fxOn = isOn(params[param("fxOn")]);
    const float fxMix = params[param("fxMix")];
    const float a = 0.5f * fxMix * kPi;
    mixTarget[kFxDry] = fxOn ? std::cos(a) : 1.0f;
    mixTarget[kFxWet] = fxOn && fxMix > 0 ? std::sin(a) : 0.0f;
    mixTarget[kFxBlend] = params[param("fxType")];
    mixTarget[kPhaserWet] =
        isOn(params[param("phaserOn")]) ? std::min(1.0f, 4 * params[param("phaserDepth")]) : 0.0f;
    mixTarget[kPhaserFeedback] = params[param("phaserFeedback")];
    const float volume = params[param("volume")];
    mixTarget[kOutputGain] = volume <= -60 ? 0.0f : std::pow(10.0f, (volume + 12) / 20);
    mixTarget[kDelayMix] = isOn(params[param("delayOn")]) ? params[param("delayMix")] : 0.0f;
    mixTarget[kReverbMix] = isOn(params[param("reverbOn")]) ? params[param("reverbMix")] : 0.0f;
    mixTarget[kReverbWidth] = params[param("reverbWidth")];
    mixTarget[kSlicerPlace] = params[param("slicerPlace")];
}

void Synth::process(float* left, float* right, int frames, int offset) {
    if (frames <= 0) return;
    float L[kControlInterval];
    float R[kControlInterval];
    int pos = 0;
    while (pos < frames) {
        noteOutOffset = offset + pos;

        if (arp.running) {
            const Arp::Tick t = arp.tick();
            if (t.release) {
                for (int k = 0; k < keys.arpNoteCount; ++k) stopKey(keys.arpNotes[k]);
                keys.arpNoteCount = 0;
            }
            if (t.newStep) {
                int notes[48];
                int count = 0;
                if (arp.mode == 6) {
                    for (int k = 0; k < arp.length; ++k) notes[count++] = arp.order[k];
                } else if (t.note >= 0) {
                    notes[count++] = t.note;
                }
                for (int k = 0; k < count; ++k) {
                    const int note = notes[k] + t.octave;
                    if (note > 127) continue;
                    // A note that cannot be recorded could never be stopped.
                    if (keys.arpNoteCount >= kArpNoteCapacity) break;
                    // An octave note outside the pool carries its pool note's
                    // velocity, not whatever that key last had (0 if never
                    // played: silent, and a note off on the MIDI output).
                    if (t.octave != 0 && !keys.inPool[note]) keyVelocity[note] = keyVelocity[notes[k]];
                    if (noteOutCount < kNoteOutCapacity)
                        noteOut[noteOutCount++] = {noteOutOffset, note, 1, keyVelocity[note]};
                    startVoice(note, note);
                    lastKey = note;
                    keys.arpNotes[keys.arpNoteCount++] = note;
                }
            }
        }

        if (controlCountdown <= 0) {
            updateControl();
            controlCountdown = kControlInterval;
        }
        const int n = std::min(frames - pos, controlCountdown);
        if (arp.running) arp.stepPos += n * arp.stepsPerSample;

        renderVoices(L, R, n);

        for (int i = 0; i < n; ++i) {
            float l = L[i];
            float r = R[i];
            for (int k = 0; k <= kOutputGain; ++k) Glide::step(mixCurrent[k], mixTarget[k], mixCoef);

            lofi.tick();
            lofi.process(l, r, lofiPlaces[Lofi::kPre]);

            float eL, eR, cL, cR;
            ensemble.process(l, r, eL, eR);
            chorus.process(l, r, cL, cR);
            const float blend = mixCurrent[kFxBlend];
            const float wL = eL + blend * (cL - eL);
            const float wR = eR + blend * (cR - eR);
            const float xL = l * mixCurrent[kFxDry] + wL * mixCurrent[kFxWet];
            const float xR = r * mixCurrent[kFxDry] + wR * mixCurrent[kFxWet];

            const float w = mixCurrent[kPhaserWet];
            const float g = mixCurrent[kPhaserFeedback];
            phaser.glideStages();
            l = Phaser::tick(xL, phaser.coefL, g, w, phaser.stages, phaser.stateL, phaser.lastL, phaser.eight);
            r = Phaser::tick(xR, phaser.coefR, g, w, phaser.stages, phaser.stateR, phaser.lastR, phaser.eight);

            lofi.process(l, r, lofiPlaces[Lofi::kPost]);

            Glide::step(mixCurrent[kSlicerPlace], mixTarget[kSlicerPlace], mixCoef);
            const float place = mixCurrent[kSlicerPlace];
            const float sliceGain = slicer.next();
            const float pre = 1 + (1 - place) * (sliceGain - 1);
            const float post = 1 + place * (sliceGain - 1);
            l *= pre;
            r *= pre;

            for (int k = kDelayMix; k <= kReverbWidth; ++k)
                Glide::step(mixCurrent[k], mixTarget[k], mixCoef);

            float dL, dR;
            delay.process(l, r, dL, dR);
            const float dm = mixCurrent[kDelayMix];
            const float delayDry = dm > 0.5f ? 2 - 2 * dm : 1.0f;
            const float delayWet = dm < 0.5f ? 2 * dm : 1.0f;
            l = l * delayDry + dL * delayWet;
            r = r * delayDry + dR * delayWet;

            float vL, vR;
            reverb.process(l, r, vL, vR);
            const float mid = (vL + vR) / 2;
            const float side = (vL - vR) / 2 * mixCurrent[kReverbWidth];
            const float rm = mixCurrent[kReverbMix];
            const float d = rm > 0.5f ? 2 - 2 * rm : 1.0f;
            const float reverbDry = d + (1 - d) * reverb.freeze;
            const float reverbWet = rm < 0.5f ? 2 * rm : 1.0f;
            l = (l * reverbDry + (mid + side) * reverbWet) * post;
            r = (r * reverbDry + (mid - side) * reverbWet) * post;

            lofi.process(l, r, lofiPlaces[Lofi::kOut]);

            left[pos + i] = l * mixCurrent[kOutputGain];
            right[pos + i] = r * mixCurrent[kOutputGain];
        }
        pos += n;
        controlCountdown -= n;
    }
}

}  // namespace corvalune
