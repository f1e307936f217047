/*
 * Exercises Instance::process: it orders one block's MIDI by offset and filters it by channel. It
 * applies controllers and keys to the synth while rendering the audio between event offsets, then
 * lists passed-on events and played notes into a bounded output array. run() turns what process
 * lists into Ev rows, so expectations compare as tables. Cases that need an untouched engine swap
 * a new instance in and swap it back at the end, because the fixture's synth reference stays bound
 * to the first instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "instance/denormal_flush.h"
#include "instance/instance.h"
#include "tests/instance/allocation_counter.h"
#include "tests/instance/test_host.h"

using namespace corvalune;

namespace {

// An event as plain numbers, so expectations read as tables.
struct Ev {
    int offset, status, data1, data2;
    bool operator==(const Ev&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Ev& e) {
        return os << "{" << e.offset << ",0x" << std::hex << e.status << std::dec << "," << e.data1 << ","
                  << e.data2 << "}";
    }
};

// The casts keep the low byte of each value, so tests can hand the instance bytes above 127, such
// as 200 or 255, that real MIDI data never carries.
Midi midi(int offset, int status, int d1, int d2 = 0) {
    return Midi{offset, static_cast<uint8_t>(status), static_cast<uint8_t>(d1), static_cast<uint8_t>(d2)};
}

// Controller 1 (mod wheel) on channel 1: an event whose effect can be read back.
Midi wheel(int offset, int value) { return midi(offset, 0xB0, 1, value); }

// A full control interval: a block of at most this many frames renders each
// stretch between events as one sub-block, with no tick inside it.
constexpr int kInterval = 16;

struct AudioBlock : ::testing::Test {
    TestHost host;
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(host);
    // Bound once to the first instance: after a swap, code must go through instance->synth to
    // reach the engine now in use.
    Synth& synth = instance->synth;
    std::vector<float> left = std::vector<float>(4096), right = std::vector<float>(4096);
    Midi out[600] = {};

    // The events are taken by value because process reorders the array it is given; tempo and
    // position are 0 and the transport stopped, and the return value counts how many entries of
    // out were filled.
    std::vector<Ev> run(std::vector<Midi> events, int frames, int capacity = 512) {
        const int n = instance->process(left.data(), right.data(), frames, events.data(),
                                        static_cast<int>(events.size()), 0, 0, false, out, capacity);
        std::vector<Ev> result;
        for (int k = 0; k < n; ++k) result.push_back({out[k].offset, out[k].status, out[k].data1, out[k].data2});
        return result;
    }

    // With no control tick due inside the block, every stretch the instance
    // asks for is rendered as one sub-block, and the engine is left holding the
    // start of the last one.
    int lastStretchStart(std::vector<Midi> events, int frames) {
        // A full interval on the countdown keeps any tick out of a block of at most 16 frames; the
        // countdown then falls by exactly the frames rendered, e.g. 16 to 6 for a 10-frame block.
        synth.controlCountdown = kInterval;
        run(std::move(events), frames);
        EXPECT_EQ(synth.controlCountdown, kInterval - frames) << "rendered exactly the block";
        return synth.noteOutOffset;
    }

    bool sounding(int note) const {
        return (instance->soundingNotes[note / 64].load() >> (note % 64)) & 1u;
    }
};

}  // namespace

TEST_F(AudioBlock, EventsTakeEffectInOffsetOrderAfterRenderingUpToThem) {
    // Arrival order (10 a), (5), (10 b): applied as 5, 10 a, 10 b.
    EXPECT_EQ(run({wheel(10, 10), wheel(5, 5), wheel(10, 20)}, 64),
              (std::vector<Ev>{{5, 0xB0, 1, 5}, {10, 0xB0, 1, 10}, {10, 0xB0, 1, 20}}));
    EXPECT_FLOAT_EQ(synth.modWheel, 20 / 127.0f);

    const struct {
        std::vector<Midi> events;
        int frames;
        int lastStart;
    } cases[] = {
        {{}, 16, 0},                                     // no events: one stretch
        {{wheel(0, 1), wheel(0, 2)}, 16, 0},             // events at the start: one stretch
        {{wheel(10, 1), wheel(5, 2), wheel(10, 3)}, 16, 10},  // 0-5, 5-10, 10-16
        {{wheel(10, 1), wheel(5, 2), wheel(10, 3)}, 10, 5},   // 0-5, 5-10 and nothing after
        {{wheel(-5, 1)}, 16, 0},                         // before the block: at its start
        {{wheel(26, 1)}, 16, 0},                         // beyond it: after the whole block
    };
    // The third case splits at 5 and 10, so the last stretch starts at 10; with only 10 frames the
    // stretch from 10 is empty and is not rendered, leaving 5.
    for (const auto& c : cases) EXPECT_EQ(lastStretchStart(c.events, c.frames), c.lastStart) << c.frames;
}

TEST_F(AudioBlock, KeyEventsAreListedAtTheirOwnOffsets) {
    // Keys are listed in offset order, and the two at offset 10 keep their arrival order, 60
    // before 64.
    EXPECT_EQ(run({midi(10, 0x90, 60, 100), midi(5, 0x90, 62, 90), midi(10, 0x90, 64, 80)}, 64),
              (std::vector<Ev>{{5, 0x90, 62, 90}, {10, 0x90, 60, 100}, {10, 0x90, 64, 80}}));
    // A key at the start of the next block is not stamped with where the last
    // one ended, nor one after a render with the start of its sub-block.
    EXPECT_EQ(run({midi(0, 0x80, 62), midi(20, 0x90, 67, 127), midi(37, 0x90, 64, 0)}, 64),
              (std::vector<Ev>{{0, 0x80, 62, 0}, {20, 0x90, 67, 127}, {37, 0x80, 64, 0}}));
}

TEST_F(AudioBlock, ANoteStartsSoundingAtItsOffset) {
    // Each offset gets a new instance, one silent block, then the note; the first left-channel
    // frame above 1e-6 must be the note's own offset, the block's last frame 63 included.
    for (int offset : {37, 0, 63}) {
        auto fresh = std::make_unique<Instance>(host);
        instance.swap(fresh);
        run({}, 64);
        run({midi(offset, 0x90, 60, 127)}, 64);
        int first = -1;
        for (int i = 0; i < 64 && first < 0; ++i)
            if (std::fabs(left[i]) > 1e-6f) first = i;
        EXPECT_EQ(first, offset);
        instance.swap(fresh);
    }
}

// Channel 0 lets every channel through, and channels 1 to 16 match the status low nibble plus one,
// so channel 3 takes 0xB2 and channel 16 takes 0xBF. A key on the chosen channel is played but not
// passed on, and a system message passes without being applied.
TEST_F(AudioBlock, TheChannelFilterSkipsOtherChannelsEntirely) {
    const struct {
        int channel;
        Midi event;
        bool applied;  // the wheel moved, or the key was played
        bool passed;
    } cases[] = {
        {0, wheel(10, 64), true, true},
        {3, wheel(10, 64), false, false},
        {3, midi(10, 0xB2, 1, 64), true, true},
        {16, midi(10, 0xBF, 1, 64), true, true},
        {16, midi(10, 0xBE, 1, 64), false, false},
        {3, midi(10, 0xF8, 0), false, true},  // system messages have no channel
        {3, midi(10, 0x90, 60, 100), false, false},
        {3, midi(10, 0x92, 60, 100), true, false},
    };
    for (const auto& c : cases) {
        auto fresh = std::make_unique<Instance>(host);
        instance.swap(fresh);
        Synth& engine = instance->synth;
        instance->midiChannel = c.channel;
        // A full interval keeps the control grid from splitting the block, so noteOutOffset shows
        // only whether the event at 10 split it.
        engine.controlCountdown = kInterval;
        const std::vector<Ev> got = run({c.event}, 16);
        const bool key = (c.event.status & 0xF0) == 0x90;
        const bool applied = key ? sounding(60) : engine.modWheel > 0;
        EXPECT_EQ(applied, c.applied) << c.channel << " " << int(c.event.status);
        // A skipped event does not split the block either (a played key
        // restarts the control grid, so only the others show the split).
        if (!(key && c.applied)) {
            EXPECT_EQ(engine.noteOutOffset, c.passed ? 10 : 0) << int(c.event.status);
        }
        std::vector<Ev> expected;
        if (c.passed) expected.push_back({10, c.event.status, c.event.data1, c.event.data2});
        if (key && c.applied) expected.push_back({10, 0x90, 60, 100});  // played notes leave on channel 1
        EXPECT_EQ(got, expected) << c.channel << " " << int(c.event.status);
        instance.swap(fresh);
    }
}

TEST_F(AudioBlock, ControllersMapToTheEngineAndPassOn) {
    // The results agree with the 14-bit value data2*128+data1 capped at 16383, minus 8192, times
    // 2/8192: data1 0 with data2 64 gives 0, 127 with 127 gives 8191*2/8192, and 255 with 255 or 0
    // with 200 pass the cap and give this top value.
    const float kBendTop = 2 * 8191 / 8192.0f;
    const struct {
        Midi event;
        float Synth::*field;
        float expected;
    } cases[] = {
        {midi(3, 0xE0, 0, 64), &Synth::pitchBend, 0},
        {midi(3, 0xE0, 0, 0), &Synth::pitchBend, -2},
        {midi(3, 0xE0, 127, 127), &Synth::pitchBend, 1.999755859375f},
        {midi(3, 0xE5, 0, 32), &Synth::pitchBend, -1},
        // Page MIDI can carry any byte: the bend stays inside two semitones.
        {midi(3, 0xE0, 255, 255), &Synth::pitchBend, kBendTop},
        {midi(3, 0xE0, 0, 200), &Synth::pitchBend, kBendTop},
        {midi(3, 0xE0, 255, 0), &Synth::pitchBend, (255 - 8192) / 8192.0f * 2},
        {midi(3, 0xB0, 1, 64), &Synth::modWheel, 64 / 127.0f},
        {midi(3, 0xB0, 1, 200), &Synth::modWheel, 1},
        {midi(3, 0xB0, 7, 100), &Synth::modWheel, 0},  // other controllers do nothing
        {midi(3, 0xA0, 60, 127), &Synth::aftertouch, 1},
        {midi(3, 0xA4, 61, 254), &Synth::aftertouch, 1},
        {midi(3, 0xD0, 32, 0), &Synth::aftertouch, 32 / 127.0f},
        {midi(3, 0xD0, 130, 0), &Synth::aftertouch, 1},
        {midi(3, 0xC0, 5, 0), &Synth::aftertouch, 0},
        {midi(3, 0x45, 5, 0), &Synth::aftertouch, 0},  // a stray data byte
    };
    for (const auto& c : cases) {
        synth.pitchBend = synth.modWheel = synth.aftertouch = 0;
        const std::vector<Ev> got = run({c.event}, 16);
        EXPECT_EQ(synth.*c.field, c.expected) << int(c.event.status) << " " << int(c.event.data1);
        EXPECT_GE(synth.pitchBend, -2.0f);
        EXPECT_LE(synth.pitchBend, 2.0f);
        // Every event, recognised or not, down to the stray data byte, is passed on unchanged at
        // its offset.
        EXPECT_EQ(got, (std::vector<Ev>{{3, c.event.status, c.event.data1, c.event.data2}}));
    }

    run({midi(0, 0xB0, 64, 64)}, 16);
    EXPECT_TRUE(synth.sustain);
    run({midi(0, 0xB0, 64, 63)}, 16);
    EXPECT_FALSE(synth.sustain);
}

TEST_F(AudioBlock, NotesAreConsumedAndVelocityZeroReleases) {
    EXPECT_EQ(run({midi(0, 0x90, 60, 100), midi(0, 0x91, 72, 64)}, 64),
              (std::vector<Ev>{{0, 0x90, 60, 100}, {0, 0x90, 72, 64}}));
    EXPECT_TRUE(sounding(60));
    EXPECT_TRUE(sounding(72));
    // A note-on with velocity 0 releases, and every release is listed as 0x80 with velocity 0 on
    // channel 1, whatever velocity came in.
    EXPECT_EQ(run({midi(8, 0x90, 60, 0), midi(9, 0x81, 72, 33)}, 64),
              (std::vector<Ev>{{8, 0x80, 60, 0}, {9, 0x80, 72, 0}}));
    EXPECT_FALSE(sounding(60));
    EXPECT_FALSE(sounding(72));
}

TEST_F(AudioBlock, ReadOutsDescribeTheLastBlock) {
    run({midi(0, 0x90, 3, 100), midi(0, 0x90, 100, 100)}, 64);
    // Note 3 is bit 3 of the first word and note 100 is bit 36 of the second; no source plays
    // here, so every playhead count is 0.
    EXPECT_EQ(instance->soundingNotes[0].load(), uint64_t{1} << 3);
    EXPECT_EQ(instance->soundingNotes[1].load(), uint64_t{1} << (100 - 64));
    for (int s = 0; s < kSourceCount; ++s) EXPECT_EQ(instance->playheadCounts[s].load(), 0) << s;
}

TEST_F(AudioBlock, EngineNotesLeaveAtOffsetsInsideTheBlock) {
    const struct {
        int eventOffset, frames, expected;
    } cases[] = {{300, 256, 255}, {-3, 256, 0}, {0, 1, 0}, {5, 1, 0}, {5, 0, 0}, {2, 2, 1}};
    for (const auto& c : cases) {
        const std::vector<Ev> got = run({midi(c.eventOffset, 0x90, 60, 100), midi(c.eventOffset, 0x80, 60)}, c.frames);
        EXPECT_EQ(got, (std::vector<Ev>{{c.expected, 0x90, 60, 100}, {c.expected, 0x80, 60, 0}}))
            << c.eventOffset << " in " << c.frames;
    }
}

// The expectations fit rounding velocity*127 into 1..127, with NaN giving 1: 0.5 gives 63.5 and
// rounds to 64, 62.49/127 gives 62.49 and rounds to 62, and 0 or -1 still give 1.
TEST_F(AudioBlock, VelocityIsRoundedOnTheWayOut) {
    // Every velocity byte comes back as it went in.
    std::vector<Midi> keys;
    for (int v = 1; v <= 127; ++v) keys.push_back(midi(0, 0x90, v, v));
    const std::vector<Ev> got = run(keys, 64);
    ASSERT_EQ(got.size(), 127u);
    for (int v = 1; v <= 127; ++v) EXPECT_EQ(got[v - 1], (Ev{0, 0x90, v, v}));

    const struct {
        float velocity;
        int byte;
    } cases[] = {{1.0f, 127}, {0.001f, 1}, {0.0f, 1}, {-1.0f, 1}, {2.0f, 127}, {0.5f, 64},
                 {62.49f / 127, 62}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const auto& c : cases) EXPECT_EQ(midiVelocity(c.velocity), c.byte) << c.velocity;
}

TEST_F(AudioBlock, OutputStopsAtTheCapacityPassedOnEventsFirst) {
    // The wheels are passed-on events and the key a played note; passed-on events are listed
    // first, so capacity 2 holds only two wheels, and at capacity 4 the note comes last though its
    // offset is 0.
    const std::vector<Midi> events = {midi(0, 0x90, 60, 100), wheel(1, 1), wheel(2, 2), wheel(3, 3)};
    EXPECT_EQ(run(events, 64, 2), (std::vector<Ev>{{1, 0xB0, 1, 1}, {2, 0xB0, 1, 2}}));
    EXPECT_EQ(run(events, 64, 4),
              (std::vector<Ev>{{1, 0xB0, 1, 1}, {2, 0xB0, 1, 2}, {3, 0xB0, 1, 3}, {0, 0x90, 60, 100}}));
    // A capacity of 0 or below lists nothing, and a null event array with a nonzero count and a
    // null output gives 0.
    EXPECT_TRUE(run(events, 64, 0).empty());
    EXPECT_TRUE(run(events, 64, -3).empty());
    EXPECT_EQ(instance->process(left.data(), right.data(), 64, nullptr, 5, 0, 0, false, nullptr, 9), 0);
}

// Three ways to silence: the notesOffRequest flag, controller 120 and controller 123, each also
// clearing the sustain that controller 64 at 127 holds.
TEST_F(AudioBlock, NotesOffRequestAndControllersSilenceEveryVoice) {
    for (const std::vector<Midi>& silence :
         {std::vector<Midi>{}, {midi(4, 0xB0, 120, 0)}, {midi(4, 0xB0, 123, 0)}}) {
        run({midi(0, 0x90, 60, 100), midi(0, 0x90, 64, 100), midi(0, 0xB0, 64, 127)}, 64);
        ASSERT_TRUE(sounding(60) && sounding(64));
        if (silence.empty()) instance->notesOffRequest = true;
        const std::vector<Ev> got = run(silence, 64);
        EXPECT_FALSE(instance->notesOffRequest.load());
        EXPECT_EQ(instance->soundingNotes[0].load(), 0u) << silence.size();
        EXPECT_FALSE(synth.sustain);
        // Nothing is listed for them: the voices fade with their release times.
        EXPECT_EQ(got.size(), silence.size());
        if (!silence.empty()) {
            EXPECT_EQ(got[0], (Ev{4, 0xB0, silence[0].data1, 0}));
        }
    }
    // The request is taken once.
    run({midi(0, 0x90, 60, 100)}, 64);
    EXPECT_TRUE(sounding(60));
}

TEST_F(AudioBlock, ANegativeFrameCountRendersNothing) {
    std::fill(left.begin(), left.end(), 7.0f);
    std::fill(right.begin(), right.end(), 7.0f);
    // With a negative frame count no sample is written, so the buffers keep their 7s, yet both
    // events are applied and listed at offset 0.
    EXPECT_EQ(run({wheel(3, 64), midi(-2, 0x90, 60, 90)}, -5), (std::vector<Ev>{{0, 0xB0, 1, 64}, {0, 0x90, 60, 90}}));
    EXPECT_FLOAT_EQ(synth.modWheel, 64 / 127.0f);
    for (size_t i = 0; i < left.size(); ++i) ASSERT_TRUE(left[i] == 7.0f && right[i] == 7.0f) << i;
}

// hostPlaying needs the playing flag and a finite position of 0 or more; the tempo is taken in
// every case.
TEST_F(AudioBlock, TheTransportPlaysOnlyFromAValidPosition) {
    const struct {
        double ppq;
        bool playing, expected;
    } cases[] = {{0, true, true}, {4.5, true, true}, {-1, true, false},
                 {std::numeric_limits<double>::quiet_NaN(), true, false}, {4, false, false}};
    for (const auto& c : cases) {
        instance->process(left.data(), right.data(), 16, nullptr, 0, 120, c.ppq, c.playing, out, 8);
        EXPECT_EQ(synth.hostPlaying, c.expected) << c.ppq;
        EXPECT_EQ(synth.hostTempo, 120);
    }
}

TEST_F(AudioBlock, ProcessingAllocatesNothing) {
    // A full input array in reverse offset order: the sort's worst case.
    std::vector<Midi> events;
    // Offsets fall from 63 to 0 in groups of eight, cycling note-on, note-off, wheel and bend over
    // 48 keys.
    for (int k = 0; k < 512; ++k) {
        const int offset = 63 - k / 8;
        const int key = 36 + k % 48;
        switch (k % 4) {
            case 0: events.push_back(midi(offset, 0x90, key, 1 + k % 127)); break;
            case 1: events.push_back(midi(offset, 0x80, key)); break;
            case 2: events.push_back(wheel(offset, k % 128)); break;
            default: events.push_back(midi(offset, 0xE0, k % 128, k % 128)); break;
        }
    }
    // All eight copies are made before counting starts, since copying allocates and each block
    // must sort its own unsorted array.
    std::vector<std::vector<Midi>> blocks(8, events);
    allocation_counter::start();
    int written = 0;
    for (auto& block : blocks)
        written += instance->process(left.data(), right.data(), 64, block.data(), 512, 0, 0, false, out, 600);
    const long allocations = allocation_counter::stop();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(written, 8 * 256);
    for (int k = 1; k < 512; ++k) ASSERT_LE(blocks[0][k - 1].offset, blocks[0][k].offset);
}

#if defined(__x86_64__)
TEST_F(AudioBlock, DenormalsAreFlushedForTheBlockOnly) {
    // 1e-30 times 1e-10 is about 1e-40, below the smallest normal float, so it becomes 0 only
    // while the flush guard is alive.
    volatile float tiny = 1e-30f;
    {
        DenormalFlush flush;
        volatile float product = tiny * 1e-10f;
        EXPECT_EQ(product, 0.0f);
    }
    volatile float product = tiny * 1e-10f;
    EXPECT_GT(product, 0.0f);

    const unsigned caller = _mm_getcsr();
    // 0x8040 covers MXCSR's flush-to-zero (bit 15) and denormals-are-zero (bit 6) bits; with both
    // cleared and both set, process must hand the caller's mode back.
    for (unsigned mode : {caller & ~0x8040u, caller | 0x8040u}) {
        _mm_setcsr(mode);
        run({midi(0, 0x90, 60, 100)}, 64);
        EXPECT_EQ(_mm_getcsr() & 0xFFC0u, mode & 0xFFC0u);  // control bits, not the sticky flags
    }
    _mm_setcsr(caller);
}
#endif
