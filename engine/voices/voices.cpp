/*
 * Turns key presses and releases into voices. noteOn and noteOff send each key either to the
 * arpeggiator, through the arpHeld flags and feedArp, or straight to playKey. The Hold parameter
 * latches released keys, and the sustain pedal keeps gated-off voices sounding. playKey lists the
 * key for MIDI output and expands it into chord notes, each passed to startVoice, which picks or
 * steals a voice and restarts its envelopes, phases and any LFOs set to reset. stopKey and
 * releaseVoice end notes by moving active envelopes into release from their current level, and the
 * const methods are read-outs from the voice array and slot tables.
 */
#include <algorithm>
#include <cmath>

#include "engine/voices/chord.h"
#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"

// Keys, voices and the read-outs the engine instance takes after each block.

namespace corvalune {
namespace {

constexpr int kArpHold = param("arpHold");
constexpr int kChordOn = param("chordOn");
constexpr int kChordQuality = param("chordQuality");
constexpr int kChordBass = param("chordBass");
constexpr int kChordType = param("chordType");
constexpr int kGlide = param("glide");

// The key and velocity ranges come four to a source at the end of the catalogue.
constexpr int kKeyLow = param("osc1KeyLow");
// Distance from one source's range block to the next; the assert checks that each block holds key
// low, key high, velocity low and velocity high in order, and that eight blocks fit.
constexpr int kRangeStride = param("osc2KeyLow") - kKeyLow;
static_assert(param("osc1KeyHigh") == kKeyLow + 1 && param("osc1VelLow") == kKeyLow + 2 &&
              param("osc1VelHigh") == kKeyLow + 3 && param("osc8VelHigh") == kKeyLow + 7 * kRangeStride + 3);

// Offset of the FM ratio mode inside a source's block, so sourceParam(s, kFmRatioMode) finds it
// for any source.
constexpr int kFmRatioMode = param("osc1FmRatioMode") - sourceParam(0, 0);
static_assert(param("osc8FmRatioMode") == sourceParam(7, kFmRatioMode));
// The ratio-mode value that startVoice treats as fixed frequency.
constexpr int kFmFixed = 2;
// The slot wave value for which playheads reports sample positions.
constexpr int kSampleWave = 40;

// Reset and single-shot toggles of a filter's two LFOs, relative to its block.
constexpr int kFilterLfoAReset = param("filter1LfoAReset") - kSumFilterAIndex;
constexpr int kFilterLfoASingle = param("filter1LfoASingle") - kSumFilterAIndex;
constexpr int kFilterLfoBReset = param("filter1LfoBReset") - kSumFilterAIndex;
constexpr int kFilterLfoBSingle = param("filter1LfoBSingle") - kSumFilterAIndex;
static_assert(param("filter2LfoBSingle") == kSumFilterBIndex + kFilterLfoBSingle);
static_assert(param("osc8Filter2LfoAReset") == sourceParam(7, kSourceFilterBOffset) + kFilterLfoAReset);
static_assert(param("osc1Filter1LfoBSingle") == sourceParam(0, kSourceFilterAOffset) + kFilterLfoBSingle);

constexpr int kLfoReset = param("lfo1Reset");
constexpr int kLfoSingle = param("lfo1Single");
constexpr int kLfoStride = param("lfo2Reset") - kLfoReset;
static_assert(param("lfo4Single") == kLfoSingle + 3 * kLfoStride);

bool isKey(int key) { return key >= 0 && key < 128; }

// A note event for the MIDI output; beyond the list's capacity it is dropped.
void listNote(Synth& synth, int note, bool on, float velocity) {
    // A negative count is refused as well as a full list, so the index written always lies inside
    // noteOut.
    if (synth.noteOutCount < 0 || synth.noteOutCount >= kNoteOutCapacity) return;
    synth.noteOut[synth.noteOutCount++] = {synth.noteOutOffset, note, static_cast<uint8_t>(on ? 1 : 0), velocity};
}

// Inclusive, with the bounds in either order: between(5, 10, 0) is true just as between(5, 0, 10).
bool between(float x, float a, float b) { return a <= b ? a <= x && x <= b : b <= x && x <= a; }

}  // namespace

void Synth::noteOn(int key, float velocity) {
    if (!isKey(key)) return;
    // A velocity that is not a number would spread NaN into every envelope.
    if (!std::isfinite(velocity)) return;
    // Kept per key and clamped to 0..1, so startVoice and the listed note-on read the velocity of
    // the key that started them.
    keyVelocity[key] = velocity < 0 ? 0.0f : velocity > 1 ? 1.0f : velocity;

    // Taken before this key is marked down, so it tells whether the press starts a new phrase.
    bool noneHeld = true;
    for (uint8_t down : keys.keyDown)
        if (down) noneHeld = false;

    // A phrase started from silence begins on the first slicer step.
    if (noneHeld && !hostPlaying && soundingVoices() == 0) {
        slicer.stepPos = 0;
        slicer.snap = true;
    }

    const bool hold = isOn(params[kArpHold]);
    if (!arp.running && hold) {
        // A new phrase after all keys were let go ends what Hold kept.
        if (noneHeld)
            for (int k = 0; k < 128; ++k)
                if (keys.latched[k]) {
                    keys.latched[k] = 0;
                    if (!keys.keyDown[k]) stopKey(k);
                }
        keys.latched[key] = 0;
    }

    keys.keyDown[key] = 1;

    if (!arp.running) {
        playKey(key, true);
        return;
    }
    // With Hold, a fresh phrase replaces the arpeggiated set instead of adding to it.
    if (hold && noneHeld)
        for (uint8_t& held : keys.arpHeld) held = 0;
    keys.arpHeld[key] = 1;
    feedArp();
}

void Synth::noteOff(int key) {
    if (!isKey(key)) return;
    keys.keyDown[key] = 0;
    const bool hold = isOn(params[kArpHold]);
    if (arp.running) {
        // Under Hold the key stays in the arpeggiator's set after release.
        if (!hold) keys.arpHeld[key] = 0;
        feedArp();
    } else if (hold) {
        // The voice keeps sounding until a later phrase or releaseLatched clears the latch.
        keys.latched[key] = 1;
    } else {
        stopKey(key);
    }
}

void Synth::setSustain(bool down) {
    sustain = down;
    if (down) return;
    // A voice already in its release keeps it: releasing it again would
    // restart the release from its current level.
    for (Voice& v : voices)
        if (!v.gate && v.state != VoiceState::kIdle && v.state != VoiceState::kReleased) releaseVoice(v);
}

void Synth::allNotesOff() {
    sustain = false;
    arp.stepPos = 0;
    arp.length = 0;
    for (uint8_t& p : arp.pressed) p = 0;
    arp.lastStep = -1;
    arp.counter = 0;
    arp.gateOpen = false;
    keys.arpNoteCount = 0;
    for (int k = 0; k < 128; ++k)
        keys.keyDown[k] = keys.latched[k] = keys.arpHeld[k] = keys.inPool[k] = keys.heldInPool[k] = 0;
    for (Voice& v : voices) {
        v.gate = 0;
        if (v.state != VoiceState::kIdle) releaseVoice(v);
    }
}

void Synth::playKey(int key, bool withChord) {
    if (!isKey(key)) return;
    // Only the key goes out: a receiver plays its own chord from it, or none.
    listNote(*this, key, true, keyVelocity[key]);
    // Without chords the note equals the key; with chords each interval starts a voice on key plus
    // interval, all under the played key so stopKey ends them together.
    if (!withChord || params[kChordOn] < 0.5f) {
        startVoice(key, key);
    } else {
        int32_t intervals[kMaxChordNotes];
        const int n = chordIntervals(static_cast<int>(params[kChordType]), isOn(params[kChordQuality]),
                                     isOn(params[kChordBass]), intervals);
        for (int i = 0; i < n; ++i) startVoice(key, key + intervals[i]);
    }
    lastKey = key;
}

void Synth::stopKey(int key) {
    if (!isKey(key)) return;
    listNote(*this, key, false, 0.0f);
    for (Voice& v : voices) {
        // Only gated voices of this key; voices already let go are left to the pedal logic.
        if (v.key != key || !v.gate) continue;
        v.gate = 0;
        // Under the pedal the voice sounds on; lifting it releases the voice.
        if (!sustain && v.state != VoiceState::kIdle) releaseVoice(v);
    }
}

// Idle envelopes are skipped so a finished envelope is not woken into a release.
void Synth::releaseVoice(Voice& voice) {
    voice.state = VoiceState::kReleased;
    for (Envelope& e : voice.ampEnv)
        if (e.stage != EnvelopeStage::kIdle) releaseFromCurrent(e);
    for (FilterVoice& f : voice.filters)
        if (f.envelope.stage != EnvelopeStage::kIdle) releaseFromCurrent(f.envelope);
    if (voice.env1.stage != EnvelopeStage::kIdle) releaseFromCurrent(voice.env1);
    if (voice.env2.stage != EnvelopeStage::kIdle) releaseFromCurrent(voice.env2);
}

void Synth::releaseLatched() {
    for (int k = 0; k < 128; ++k)
        if (keys.latched[k]) {
            keys.latched[k] = 0;
            // A latched key still physically down keeps its voice; only released keys are stopped.
            if (!keys.keyDown[k]) stopKey(k);
        }
}

void Synth::startVoice(int key, int note) {
    if (!isKey(note) || !isKey(key)) return;

    const float velocity = keyVelocity[key];
    // Velocity in MIDI steps for the range test, never below 1: velocity 0 gives 1, 0.5 gives
    // round(63.5) = 64.
    const float v = std::max(1.0f, std::round(velocity * 127));

    // The ranges test the key, so every note of a chord follows the played key.
    bool plays[kSourceCount];
    bool anyInPlay = false;
    for (int s = 0; s < kSourceCount; ++s) {
        const float* range = &params[kKeyLow + kRangeStride * s];
        plays[s] = between(static_cast<float>(key), range[0], range[1]) && between(v, range[2], range[3]);
        // A source counts only if it has a slot; if none does, no voice is taken.
        if (plays[s] && setup.sourceSlot[s] >= 0) anyInPlay = true;
    }
    if (!anyInPlay) return;

    // Preference order: the voice already sounding this key and note, an idle voice, the oldest
    // released voice, then the oldest voice of all.
    Voice* chosen = nullptr;
    for (Voice& c : voices)
        if (c.state != VoiceState::kIdle && c.key == key && c.note == note) {
            chosen = &c;
            break;
        }
    if (!chosen)
        for (Voice& c : voices)
            if (c.state == VoiceState::kIdle) {
                chosen = &c;
                break;
            }
    if (!chosen)
        for (Voice& c : voices)
            if (c.state == VoiceState::kReleased && (!chosen || c.startStamp < chosen->startStamp)) chosen = &c;
    if (!chosen)
        for (Voice& c : voices)
            if (!chosen || c.startStamp < chosen->startStamp) chosen = &c;
    Voice& voice = *chosen;
    // Only an idle voice counts as new; a retriggered or stolen voice keeps its phases.
    const bool fresh = voice.state == VoiceState::kIdle;

    // With glide on, a fresh voice starts from the last key shifted by this note's interval:
    // lastKey 60, key 64, note 67 gives pitch 63; a reused voice keeps its pitch and glides from
    // there.
    if (params[kGlide] <= 0)
        voice.pitch = static_cast<float>(note);
    else if (fresh)
        voice.pitch = static_cast<float>(lastKey >= 0 ? lastKey + (note - key) : note);

    if (fresh) {
        for (int i = 0; i < kSlotCount; ++i) {
            voice.phase[i] = voice.phase[0];
            voice.subPhase[i] = voice.phase[0] * 0.5f;
        }
        for (int s = 0; s < kSourceCount; ++s) {
            float start = 0;
            // Fixed mode seeds the operator phases with the fractional part of note × 0.618034:
            // note 60 gives 37.082, so a start phase of about 0.082.
            if (static_cast<int>(params[sourceParam(s, kFmRatioMode)]) == kFmFixed) {
                // Fixed-frequency operators would otherwise start every note in
                // the same phase relation.
                const float x = static_cast<float>(note) * 0.618034f;
                start = x - std::floor(x);
            }
            for (float& p : voice.fm[s].phase) p = start;
        }
        for (DcBlocker& d : voice.dcBlock) d = DcBlocker{};
    }
    for (SamplePlayback& playback : voice.playback) startSamplePlayback(playback, fresh);
    for (FmVoice& fm : voice.fm) restartFm(fm, fresh);
    for (int s = 0; s < kSourceCount; ++s) startPdVoice(voice.pd[s], pdSettings[s], fresh);
    for (ResonatorVoice& r : voice.resonator) startResonator(r, fresh);

    voice.velocity = velocity;

    // Each filter or global LFO restarts on a new voice when its reset or its single-shot toggle
    // is on.
    auto restartIfAsked = [&](FilterLfo& lfo, int reset, int single) {
        if (isOn(params[reset]) || isOn(params[single])) lfo.restart();
    };
    auto restartFilterLfos = [&](FilterUnit& unit, int block) {
        restartIfAsked(unit.lfo1, block + kFilterLfoAReset, block + kFilterLfoASingle);
        restartIfAsked(unit.lfo2, block + kFilterLfoBReset, block + kFilterLfoBSingle);
    };
    restartFilterLfos(filterUnits[kSumFilterA], kSumFilterAIndex);
    restartFilterLfos(filterUnits[kSumFilterB], kSumFilterBIndex);
    for (int s = 0; s < kSourceCount; ++s) {
        // Each source owns the filter units 2s and 2s+1, with their toggles in the source's filter
        // A and B blocks.
        restartFilterLfos(filterUnits[2 * s], sourceParam(s, kSourceFilterAOffset));
        restartFilterLfos(filterUnits[2 * s + 1], sourceParam(s, kSourceFilterBOffset));
    }
    for (int n = 0; n < 4; ++n) restartIfAsked(lfos[n], kLfoReset + kLfoStride * n, kLfoSingle + kLfoStride * n);

    // Attacks start from the current levels, so a retriggered voice never clicks.
    attackFromCurrent(voice.env1);
    attackFromCurrent(voice.env2);
    lastVelocity = velocity;
    lastNote = note;
    voice.sweep = 1;
    voice.state = VoiceState::kPlaying;
    // Sources outside the key or velocity range are released if sounding, so a retriggered voice
    // drops layers that no longer match.
    for (int s = 0; s < kSourceCount; ++s) {
        if (plays[s])
            attackFromCurrent(voice.ampEnv[s]);
        else if (voice.ampEnv[s].stage != EnvelopeStage::kIdle)
            releaseFromCurrent(voice.ampEnv[s]);
    }
    for (FilterVoice& f : voice.filters) attackFromCurrent(f.envelope);

    voice.key = key;
    voice.note = note;
    voice.gate = 1;
    // Stamps grow with each start and drive the oldest-first choice above.
    voice.startStamp = ++startCounter;
    // The new voice gets its pitch and levels from a control tick before it renders.
    controlCountdown = 0;
}

int Synth::chordSettings() const {
    // -1 when chords are off; otherwise type, quality and bass packed into one code: type 2 with
    // quality on and bass off gives 4·2 + 2 + 0 + 1 = 11.
    if (params[kChordOn] < 0.5f) return -1;
    return 4 * static_cast<int>(params[kChordType]) + 2 * (isOn(params[kChordQuality]) ? 1 : 0) +
           (isOn(params[kChordBass]) ? 1 : 0) + 1;
}

int Synth::soundingVoices() const {
    int n = 0;
    for (const Voice& v : voices)
        if (v.state != VoiceState::kIdle) ++n;
    return n;
}

void Synth::activeNotes(unsigned long long& low, unsigned long long& high) const {
    low = 0;
    high = 0;
    for (const Voice& v : voices) {
        // Released voices are left out; notes 0..63 set bits of low, 64..127 bits of high, so note
        // 70 sets bit 6 of high.
        if (v.state != VoiceState::kPlaying || !isKey(v.note)) continue;
        if (v.note < 64)
            low |= 1ull << v.note;
        else
            high |= 1ull << (v.note - 64);
    }
}

int Synth::playheads(int source, float* out, int capacity) const {
    if (source < 0 || source >= kSourceCount || !out || capacity <= 0) return 0;
    // The slot tables are rebuilt at control ticks; read them only where both
    // directions agree and the slot lies inside the tables.
    const int slot = setup.sourceSlot[source];
    if (slot < 0 || slot >= kSlotCount || slot >= setup.activeSlotCount || setup.slotSource[slot] != source) return 0;
    // Positions exist only for plain wave slots playing a loaded sample; resonator, FM, PD and air
    // slots give 0.
    const bool wave =
        !setup.slotIsResonator[slot] && !setup.slotIsFm[slot] && !setup.slotIsPd[slot] && !setup.slotIsAir[slot];
    if (!wave || setup.slotWave[slot] != kSampleWave || !setup.slotSample[slot]) return 0;
    return samplePlayheads(slot, out, capacity);
}

bool Synth::isNoteSounding(int note) const {
    for (const Voice& v : voices)
        if (v.state != VoiceState::kIdle && v.note == note) return true;
    return false;
}

}  // namespace corvalune
