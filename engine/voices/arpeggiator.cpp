#include "engine/voices/arpeggiator.h"

#include <algorithm>
#include <cmath>

#include "engine/voices/chord.h"
#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"

namespace corvalune {

int64_t stepIndex(double floored) {
    constexpr double kLimit = 9.0e18;
    if (!(floored > -kLimit)) return -static_cast<int64_t>(kLimit);
    if (floored > kLimit) return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(floored);
}

void Arp::restartClock() {
    stepPos = 0;
    lastStep = -1;
    counter = 0;
    gateOpen = false;
}

bool Arp::contains(int note) const {
    for (int i = 0; i < length; ++i)
        if (order[i] == note) return true;
    return false;
}

void Arp::append(int note) {
    if (length < 48) order[length++] = static_cast<uint8_t>(note);
}

void Arp::remove(int note) {
    for (int i = 0; i < length; ++i)
        if (order[i] == note) {
            for (int j = i + 1; j < length; ++j) order[j - 1] = order[j];
            --length;
            return;
        }
}

Arp::Tick Arp::tick() {
    Tick t;
    const double whole = std::floor(stepPos);
    const int64_t b = stepIndex(whole);
    const double f = stepPos - whole;
    // Odd steps start late by half the swing amount of a step.
    const double c = (b & 1) != 0 ? swing * 0.5 : 0.0;
    const bool wasOpen = gateOpen;

    // The gate covers the part `gate` of the step after its delayed start.
    if (gateOpen && (lastStep != b || f >= (1 - c) * gate + c || length == 0)) {
        t.release = true;
        gateOpen = false;
    }
    if (length <= 0 || lastStep == b || f < c) return t;

    lastStep = b;
    if (wasOpen) t.release = true;
    t.newStep = true;
    gateOpen = true;
    nextNote(t.note, t.octave);
    return t;
}

void Arp::nextNote(int32_t& note, int32_t& octave) {
    const uint32_t range = static_cast<uint32_t>(std::max(octaves, 1));
    if (mode == kChordMode) {
        octave = static_cast<int32_t>(counter % range) * 12;
        ++counter;
        return;
    }
    if (length <= 0) return;

    uint8_t buf[48];
    const int n = std::min<int32_t>(length, 48);
    std::copy(order, order + n, buf);
    if (mode != 5) {
        // Insertion sort: at most 48 notes, and nothing here may allocate.
        for (int i = 1; i < n; ++i) {
            const uint8_t v = buf[i];
            int j = i;
            for (; j > 0 && buf[j - 1] > v; --j) buf[j] = buf[j - 1];
            buf[j] = v;
        }
    }

    const uint32_t c = static_cast<uint32_t>(n) * range;
    uint32_t b = 0;
    switch (mode) {
        case 1:  // Down
            b = c - 1 - counter % c;
            break;
        case 2:  // Up Down
        case 3: {  // Down Up
            // Turns at both ends without repeating the end notes.
            const uint32_t d = c < 2 ? 1 : 2 * c - 2;
            const uint32_t r = counter % d;
            const uint32_t i = r < c ? r : d - r;
            b = mode == 2 ? i : c - 1 - i;
            break;
        }
        case 4:  // Random
            random = nextRandom(random);
            b = (random >> 8) % c;
            break;
        default:  // Up, As played
            b = counter % c;
            break;
    }
    ++counter;
    note = buf[b % static_cast<uint32_t>(n)];
    octave = static_cast<int32_t>(b / static_cast<uint32_t>(n)) * 12;
}

namespace {

// The chord intervals a key feeds into the pool; {0} without chord mode.
int poolIntervals(const float* params, int32_t (&out)[kMaxChordNotes]) {
    if (params[param("chordOn")] < 0.5f) {
        out[0] = 0;
        return 1;
    }
    return chordIntervals(static_cast<int>(params[param("chordType")]), isOn(params[param("chordQuality")]),
                          isOn(params[param("chordBass")]), out);
}

// Puts a note into the cycle. A pool filling from empty restarts the clock
// unless the host drives it; the notes of the old cycle stop there, or they
// would outlive the gate that no longer knows them and crowd `arpNotes`.
void enterOrder(Synth& s, int note) {
    Arp& a = s.arp;
    if (a.contains(note)) return;
    if (a.length == 0) {
        if (!a.hostSync) {
            a.restartClock();
            for (int k = 0; k < s.keys.arpNoteCount; ++k) s.stopKey(s.keys.arpNotes[k]);
            s.keys.arpNoteCount = 0;
        }
        a.order[0] = static_cast<uint8_t>(note);
        a.length = 1;
        return;
    }
    a.append(note);
}

}  // namespace

void Synth::feedArp() {
    keys.chordSignature = chordSettings();
    int32_t intervals[kMaxChordNotes];
    const int intervalCount = poolIntervals(params, intervals);

    uint8_t wanted[128] = {};
    uint8_t down[128] = {};
    for (int k = 0; k < 128; ++k) {
        if (!keys.arpHeld[k]) continue;
        for (int x = 0; x < intervalCount; ++x) {
            const int n = k + intervals[x];
            if (n < 0 || n > 127) continue;
            wanted[n] = 1;
            if (keys.keyDown[k]) down[n] = 1;
            // A chord note carries its key's velocity unless its own key is held.
            if (!keys.keyDown[n]) keyVelocity[n] = keyVelocity[k];
        }
    }

    for (int n = 0; n < 128; ++n) {
        if (!keys.inPool[n] || wanted[n]) continue;
        arp.pressed[n] = 0;
        arp.remove(n);
        keys.heldInPool[n] = 0;
        keys.inPool[n] = 0;
    }

    // Ascending note order: "As played" plays one key's chord from low to high.
    for (int n = 0; n < 128; ++n) {
        if (!wanted[n] || keys.inPool[n]) continue;
        arp.pressed[n] = 1;
        enterOrder(*this, n);
        keys.heldInPool[n] = 1;
        keys.inPool[n] = 1;
    }

    for (int n = 0; n < 128; ++n) {
        if (!keys.inPool[n]) continue;
        if (down[n] && !keys.heldInPool[n]) {
            arp.pressed[n] = 1;
            enterOrder(*this, n);
            keys.heldInPool[n] = 1;
        } else if (!down[n] && keys.heldInPool[n]) {
            keys.heldInPool[n] = 0;
            if (arp.pressed[n]) {
                arp.pressed[n] = 0;
                if (!arp.hold) arp.remove(n);
            }
        }
    }
}

void Synth::arpControl() {
    arp.mode = static_cast<int32_t>(params[param("arpMode")]);
    arp.octaves = std::max(0, static_cast<int32_t>(params[param("arpOctaves")])) + 1;
    arp.gate = params[param("arpGate")];
    arp.swing = params[param("arpSwing")];
    arp.beatsPerStep = noteLengthBeats(static_cast<int>(params[param("arpRate")]));
    arp.stepsPerSample = tempo() / 60 / arp.beatsPerStep / sampleRate;

    const bool holdOn = isOn(params[param("arpHold")]);
    // Hold just went off: the notes kept only by Hold leave the cycle.
    if (!holdOn && arp.hold && arp.length > 0)
        for (int i = arp.length - 1; i >= 0; --i)
            if (!arp.pressed[arp.order[i]]) arp.remove(arp.order[i]);
    arp.hold = holdOn;

    if (keys.lastHold && !holdOn) {
        if (!arp.running) {
            for (int k = 0; k < 128; ++k) {
                if (!keys.latched[k]) continue;
                keys.latched[k] = 0;
                if (!keys.keyDown[k]) stopKey(k);
            }
        } else {
            for (int k = 0; k < 128; ++k)
                if (!keys.keyDown[k]) keys.arpHeld[k] = 0;
            feedArp();
        }
    }
    keys.lastHold = holdOn;

    const bool on = isOn(params[param("arpOn")]);
    if (arp.running != on) {
        if (on) {
            std::fill(std::begin(arp.pressed), std::end(arp.pressed), uint8_t{0});
            arp.length = 0;
            arp.restartClock();
            std::fill(std::begin(keys.arpHeld), std::end(keys.arpHeld), uint8_t{0});
            std::fill(std::begin(keys.heldInPool), std::end(keys.heldInPool), uint8_t{0});
            std::fill(std::begin(keys.inPool), std::end(keys.inPool), uint8_t{0});
            // What sounds directly now is handed over to the arpeggiator.
            for (int k = 0; k < 128; ++k) {
                if (!keys.keyDown[k]) continue;
                stopKey(k);
                keys.arpHeld[k] = 1;
            }
            for (int k = 0; k < 128; ++k) {
                if (!keys.latched[k]) continue;
                keys.latched[k] = 0;
                stopKey(k);
                keys.arpHeld[k] = 1;
            }
            arp.running = true;
            feedArp();
            if (hostPlaying) {
                arp.hostSync = true;
                const double p = hostBeat / arp.beatsPerStep;
                if (std::fabs(p - arp.stepPos) > 0.5) arp.lastStep = stepIndex(std::floor(p)) - 1;
                arp.stepPos = p;
            }
        } else {
            for (int k = 0; k < keys.arpNoteCount; ++k) stopKey(keys.arpNotes[k]);
            keys.arpNoteCount = 0;
            // Keys still down sound directly again.
            for (int k = 0; k < 128; ++k)
                if (keys.keyDown[k]) playKey(k, true);
            std::fill(std::begin(keys.arpHeld), std::end(keys.arpHeld), uint8_t{0});
            std::fill(std::begin(keys.heldInPool), std::end(keys.heldInPool), uint8_t{0});
            std::fill(std::begin(keys.inPool), std::end(keys.inPool), uint8_t{0});
            arp.running = false;
        }
    }

    if (on && chordSettings() != keys.chordSignature) feedArp();
}

}  // namespace corvalune
