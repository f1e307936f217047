#include <algorithm>
#include <atomic>
#include <cmath>

#include "instance/denormal_flush.h"
#include "instance/instance.h"

// One host block on the audio thread: MIDI in applied sample-accurately, the
// messages the engine does not consume passed on, the engine's own notes sent
// out, the read-outs published for the idle tick. Nothing here allocates,
// locks or waits.

namespace corvalune {
namespace {

// Insertion sort by offset: stable, in place and free of allocation (the
// library's stable sort asks for a buffer). The host's events nearly always
// arrive in order already, which is its best case.
void sortByOffset(Midi* events, int32_t count) {
    for (int32_t i = 1; i < count; ++i) {
        const Midi e = events[i];
        int32_t j = i;
        for (; j > 0 && events[j - 1].offset > e.offset; --j) events[j] = events[j - 1];
        events[j] = e;
    }
}

// A controller value as a 0..1 amount; a malformed data byte cannot push it
// past full.
float unitAmount(uint8_t value) { return std::min(1.0f, static_cast<float>(value) / 127.0f); }

// What one event does to the engine.
void apply(Synth& synth, uint8_t status, uint8_t d1, uint8_t d2) {
    switch (status & 0xF0) {
        case 0x80:
            synth.noteOff(d1);
            break;
        case 0x90:
            if (d2 > 0)
                synth.noteOn(d1, static_cast<float>(d2) / 127.0f);
            else
                synth.noteOff(d1);
            break;
        case 0xA0:
            synth.aftertouch = unitAmount(d2);
            break;
        case 0xB0:
            if (d1 == 120 || d1 == 123)
                synth.allNotesOff();
            else if (d1 == 1)
                synth.modWheel = unitAmount(d2);
            else if (d1 == 64)
                synth.setSustain(d2 >= 64);
            break;
        case 0xD0:
            synth.aftertouch = unitAmount(d1);
            break;
        case 0xE0: {
            // Page MIDI passes any byte: keep the 14-bit value in range so the
            // bend stays within the engine's two semitones.
            const int value = std::min(d2 * 128 + d1, 16383);
            synth.pitchBend = static_cast<float>(value - 8192) / 8192.0f * 2.0f;
            break;
        }
        default:  // program change, system messages, stray data bytes
            break;
    }
}

bool isKeyEvent(uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0x80 || kind == 0x90;
}

}  // namespace

int32_t Instance::process(float* left, float* right, int32_t frames, Midi* in, int32_t inCount, double tempo,
                          double ppqPos, bool playing, Midi* out, int32_t outCapacity) {
    DenormalFlush flush;

    // A negative count renders nothing and keeps every offset clamp well formed.
    frames = std::max(frames, 0);
    if (in == nullptr || inCount < 0) inCount = 0;
    if (out == nullptr || outCapacity < 0) outCapacity = 0;

    synth.setTransport(tempo, ppqPos, playing && ppqPos >= 0);
    synth.noteOutCount = 0;
    sortByOffset(in, inCount);

    if (notesOffRequest.exchange(false)) synth.allNotesOff();

    const int32_t channel = midiChannel.load();
    int32_t pos = 0;
    int32_t n = 0;
    for (int32_t k = 0; k < inCount; ++k) {
        const Midi& e = in[k];
        const uint8_t s = e.status;
        if (channel > 0 && s >= 0x80 && s <= 0xEF && (s & 0x0F) + 1 != channel) continue;

        const int32_t t = std::clamp(e.offset, 0, frames);
        if (t > pos) {
            synth.process(left + pos, right + pos, t - pos, pos);
            pos = t;
        }
        if (isKeyEvent(s)) {
            // The engine stamps the notes it lists with this: the event's own
            // offset, not the start of the last sub-block rendered.
            synth.noteOutOffset = t;
            apply(synth, s, e.data1, e.data2);
        } else {
            apply(synth, s, e.data1, e.data2);
            if (n < outCapacity) out[n++] = Midi{t, s, e.data1, e.data2};
        }
    }
    if (frames > pos) synth.process(left + pos, right + pos, frames - pos, pos);

    // The engine's notes go out on channel 1 whatever channel is listened to.
    const int32_t last = frames >= 2 ? frames - 1 : 0;
    const int32_t listed = std::clamp(synth.noteOutCount, 0, kNoteOutCapacity);
    for (int32_t k = 0; k < listed && n < outCapacity; ++k) {
        const Synth::NoteOut& note = synth.noteOut[k];
        const int32_t offset = std::clamp(note.offset, 0, last);
        const auto key = static_cast<uint8_t>(note.note);
        out[n++] = note.on ? Midi{offset, 0x90, key, midiVelocity(note.velocity)} : Midi{offset, 0x80, key, 0};
    }

    unsigned long long low = 0, high = 0;
    synth.activeNotes(low, high);
    soundingNotes[0].store(low, std::memory_order_relaxed);
    soundingNotes[1].store(high, std::memory_order_relaxed);
    for (int src = 0; src < kSourceCount; ++src) {
        float positions[kPlayheadCapacity];
        const int32_t count = synth.playheads(src, positions, kPlayheadCapacity);
        for (int32_t j = 0; j < std::min(count, kPlayheadCapacity); ++j)
            playheads[src][j].store(positions[j], std::memory_order_relaxed);
        playheadCounts[src].store(count, std::memory_order_relaxed);
    }

    feedDisplays(left, right, frames);
    return n;
}

}  // namespace corvalune
