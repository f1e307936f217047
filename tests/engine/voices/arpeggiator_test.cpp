#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"

using namespace corvalune;

namespace {

struct NoteEvent {
    long time;  // samples since the fixture started
    int note;
    bool on;
    float velocity;
};

// Drives the engine as the engine instance does: host blocks, the note-out
// list emptied before each block and read after it.
struct ArpFixture : ::testing::Test {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    std::vector<NoteEvent> events;
    long now = 0;
    int blockSize = 64;
    float left[512], right[512];

    void set(int index, float value) { synth->setParam(index, value); }

    void collect(long base, bool stamped) {
        for (int k = 0; k < synth->noteOutCount; ++k) {
            const auto& e = synth->noteOut[k];
            events.push_back({stamped ? base + e.offset : base, e.note, e.on != 0, e.velocity});
        }
        synth->noteOutCount = 0;
    }

    void run(long frames) {
        while (frames > 0) {
            const int n = static_cast<int>(std::min<long>(frames, blockSize));
            synth->noteOutCount = 0;
            synth->process(left, right, n, 0);
            collect(now, true);
            now += n;
            frames -= n;
        }
    }

    // Key events happen between blocks, at the current time.
    void press(int key, float velocity = 0.8f) {
        synth->noteOutCount = 0;
        synth->noteOn(key, velocity);
        collect(now, false);
    }
    void release(int key) {
        synth->noteOutCount = 0;
        synth->noteOff(key);
        collect(now, false);
    }

    // Switched on by the control tick of the first block.
    void startArp() {
        set(param("arpOn"), 1);
        run(blockSize);
        ASSERT_TRUE(synth->arp.running);
        events.clear();
    }

    std::vector<NoteEvent> ons() const {
        std::vector<NoteEvent> out;
        for (const auto& e : events)
            if (e.on) out.push_back(e);
        return out;
    }

    // The notes started at each step, one group per distinct start time.
    std::vector<std::vector<int>> steps() const {
        std::vector<std::vector<int>> out;
        long last = -1;
        for (const auto& e : ons()) {
            if (out.empty() || e.time != last) out.emplace_back();
            out.back().push_back(e.note);
            last = e.time;
        }
        return out;
    }

    std::vector<int> firstNotes(size_t count) const {
        std::vector<int> out;
        for (const auto& e : ons())
            if (out.size() < count) out.push_back(e.note);
        return out;
    }
};

long ceilDiv(long a, long b) { return (a + b - 1) / b; }

// At the default 138 BPM and 48 kHz a sixteenth lasts 120000/23 samples, so
// the clock gains 23/7500 of a step per 16-sample sub-block.
long stepStart(long origin, long k) { return origin + 16 * ceilDiv(7500 * k, 23); }
long gateEnd(long origin, long k, long halfSteps = 1) { return origin + 16 * ceilDiv(3750 * (2 * k + halfSteps), 23); }

}  // namespace

using Arpeggiator = ArpFixture;

TEST_F(Arpeggiator, StepsAndGatesFallOnTheSubBlockGridAtTheDefaultTempo) {
    startArp();
    const long origin = now;  // the first key restarts the clock here
    press(64);
    press(60);
    run(9 * 5300);

    std::vector<NoteEvent> expected;
    for (long k = 0; k < 8; ++k) {
        const int note = k % 2 == 0 ? 60 : 64;
        expected.push_back({stepStart(origin, k), note, true, 0.8f});
        expected.push_back({gateEnd(origin, k), note, false, 0});
    }
    ASSERT_GE(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].time, expected[i].time) << "event " << i;
        EXPECT_EQ(events[i].note, expected[i].note) << "event " << i;
        EXPECT_EQ(events[i].on, expected[i].on) << "event " << i;
        EXPECT_FLOAT_EQ(events[i].velocity, expected[i].velocity) << "event " << i;
        EXPECT_EQ(events[i].time % 16, 0);
    }
}

TEST_F(Arpeggiator, ModesWalkThePoolInTheirOrder) {
    struct Case {
        const char* name;
        int mode;
        int octaves;  // choice index: 0 = one octave
        std::vector<int> keys;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"Up", 0, 0, {64, 60}, {60, 64, 60, 64}},
        {"As played", 5, 0, {64, 60}, {64, 60, 64, 60}},
        {"Down", 1, 0, {60, 67, 64}, {67, 64, 60, 67}},
        {"Up Down", 2, 0, {60, 64, 67}, {60, 64, 67, 64, 60, 64, 67}},
        {"Down Up", 3, 0, {60, 64, 67}, {67, 64, 60, 64, 67, 64, 60}},
        {"Up Down, one note", 2, 0, {60}, {60, 60, 60}},
        {"Up, two octaves", 0, 1, {64, 60}, {60, 64, 72, 76, 60}},
        {"Down, two octaves", 1, 1, {60, 64}, {76, 72, 64, 60, 76}},
        {"Up Down, two octaves", 2, 1, {60, 64}, {60, 64, 72, 76, 72, 64, 60, 64}},
        {"As played, two octaves", 5, 1, {64, 60}, {64, 60, 76, 72, 64}},
        {"Up, four octaves", 0, 3, {60}, {60, 72, 84, 96, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        synth = std::make_unique<Synth>();
        events.clear();
        set(param("arpMode"), static_cast<float>(c.mode));
        set(param("arpOctaves"), static_cast<float>(c.octaves));
        set(param("arpRate"), 0);  // 1/32: short steps keep the test fast
        startArp();
        for (int k : c.keys) press(k);
        run(static_cast<long>(c.expected.size()) * 2700);
        EXPECT_EQ(firstNotes(c.expected.size()), c.expected);
    }
}

TEST_F(Arpeggiator, OctaveNotesCarryTheirPoolNoteVelocity) {
    set(param("arpOctaves"), 1);
    startArp();
    press(60, 0.5f);
    run(3 * 5300);
    const auto e = ons();
    ASSERT_GE(e.size(), 2u);
    ASSERT_EQ(e[1].note, 72);
    EXPECT_FLOAT_EQ(e[1].velocity, 0.5f);
}

TEST_F(Arpeggiator, KeyJoiningLaterKeepsTheCounter) {
    startArp();
    press(60);
    press(67);
    run(stepStart(0, 2) - 16);  // 60, 67 played; the counter stands at 2
    press(64);
    run(3 * 5300);
    EXPECT_EQ(firstNotes(5), (std::vector<int>{60, 67, 67, 60, 64}));
}

TEST_F(Arpeggiator, RandomModeIsDeterministic) {
    auto play = [&] {
        synth = std::make_unique<Synth>();
        events.clear();
        now = 0;
        set(param("arpMode"), 4);
        set(param("arpOctaves"), 1);
        set(param("arpRate"), 0);
        startArp();
        for (int k : {67, 60, 64}) press(k);
        run(12 * 2700);
        return firstNotes(12);
    };
    const std::vector<int> first = play();
    EXPECT_EQ(play(), first);

    // The generator starts from its fixed seed and picks among the sorted pool
    // and its octave.
    const int sorted[3] = {60, 64, 67};
    uint32_t x = 195948557u;
    std::vector<int> expected;
    for (int i = 0; i < 12; ++i) {
        x = nextRandom(x);
        const uint32_t b = (x >> 8) % 6;
        expected.push_back(sorted[b % 3] + 12 * static_cast<int>(b / 3));
    }
    EXPECT_EQ(first, expected);
}

TEST_F(Arpeggiator, ChordModePlaysThePoolAlternatingOctaves) {
    set(param("arpMode"), 6);
    set(param("arpOctaves"), 1);
    startArp();
    press(64);
    press(60);
    run(3 * 5300);
    const auto s = steps();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0], (std::vector<int>{64, 60}));  // pool order, not sorted
    EXPECT_EQ(s[1], (std::vector<int>{76, 72}));
    EXPECT_EQ(s[2], (std::vector<int>{64, 60}));
}

TEST_F(Arpeggiator, ChordSettingsFeedThePool) {
    set(param("chordOn"), 1);
    set(param("chordType"), 2);     // Triad
    set(param("chordQuality"), 1);  // Min
    set(param("chordBass"), 1);
    startArp();
    press(60, 0.3f);
    run(4 * 5300);
    // One key press enters low to high; the bass sorts first in Up.
    EXPECT_EQ(firstNotes(4), (std::vector<int>{48, 60, 63, 67}));
    EXPECT_FLOAT_EQ(synth->keyVelocity[63], 0.3f);

    // A chord change rebuilds the pool at the next control tick.
    set(param("chordOn"), 0);
    events.clear();
    run(3 * 5300);
    for (const auto& e : ons()) EXPECT_EQ(e.note, 60);
}

TEST_F(Arpeggiator, SwingDelaysOddStepsAndShortensTheirGate) {
    set(param("arpSwing"), 1);
    startArp();
    const long origin = now;
    press(60);
    run(3 * 5300);
    ASSERT_GE(events.size(), 6u);
    // Even steps: start on the step, gate half a step. Odd steps: start half a
    // step late, gate half of the remaining half.
    EXPECT_EQ(events[0].time, stepStart(origin, 0));
    EXPECT_EQ(events[1].time, gateEnd(origin, 0));
    EXPECT_EQ(events[2].time, origin + 16 * ceilDiv(7500 * 3, 46));  // step 1.5
    EXPECT_EQ(events[3].time, origin + 16 * ceilDiv(7500 * 7, 92));  // step 1.75
    EXPECT_EQ(events[4].time, stepStart(origin, 2));
    EXPECT_TRUE(events[2].on && !events[3].on && events[4].on);
}

TEST_F(Arpeggiator, HoldKeepsThePatternAndANewPhraseReplacesIt) {
    set(param("arpHold"), 1);
    set(param("arpGate"), 1);
    startArp();
    press(60);
    press(64);
    run(1024);
    release(60);
    release(64);
    run(4 * 5300);
    EXPECT_EQ(firstNotes(5), (std::vector<int>{60, 64, 60, 64, 60}));

    // Mid-step, all keys up: the next key replaces the pool, the sounding note
    // stops at once and the clock restarts on the next sub-block.
    events.clear();
    const long pressedAt = now;
    press(67);
    ASSERT_GE(events.size(), 1u);
    EXPECT_FALSE(events[0].on);
    EXPECT_EQ(events[0].time, pressedAt);
    run(2 * 5300);
    const auto o = ons();
    ASSERT_GE(o.size(), 2u);
    EXPECT_EQ(o[0].note, 67);
    EXPECT_EQ(o[0].time, pressedAt);
    EXPECT_EQ(o[1].note, 67);
    EXPECT_EQ(o[1].time, stepStart(pressedAt, 1));
    EXPECT_EQ(synth->arp.length, 1);
}

TEST_F(Arpeggiator, HoldOffDropsReleasedKeys) {
    set(param("arpHold"), 1);
    startArp();
    press(60);
    press(64);
    release(64);
    run(2 * 5300);
    EXPECT_EQ(synth->arp.length, 2);
    set(param("arpHold"), 0);
    run(16);
    EXPECT_EQ(synth->arp.length, 1);
    EXPECT_EQ(synth->arp.order[0], 60);
    EXPECT_FALSE(synth->keys.arpHeld[64]);
    events.clear();
    run(3 * 5300);
    for (const auto& e : ons()) EXPECT_EQ(e.note, 60);
}

TEST_F(Arpeggiator, SwitchingOnAndOffHandsKeysOver) {
    press(60);
    run(64);
    ASSERT_EQ(ons().size(), 1u);  // played directly
    events.clear();

    // Switching on stops the key's direct notes and arpeggiates it.
    set(param("arpOn"), 1);
    run(64);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].note, 60);
    EXPECT_FALSE(events[0].on);
    EXPECT_TRUE(synth->keys.arpHeld[60]);
    run(1000);
    EXPECT_EQ(synth->keys.arpNoteCount, 1);

    // Switching off stops the arpeggiated notes and plays held keys directly.
    events.clear();
    set(param("arpOn"), 0);
    run(16);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].on);
    EXPECT_TRUE(events[1].on);
    EXPECT_EQ(events[1].note, 60);
    EXPECT_EQ(synth->keys.arpNoteCount, 0);
    EXPECT_FALSE(synth->arp.running);
}

// The note list of the arpeggiator holds 48 notes; a pool emptied and refilled
// between two ticks must neither overflow it nor leave notes nobody stops.
TEST_F(Arpeggiator, RefilledPoolStopsTheOldNotesAndStartsEveryNewOne) {
    set(param("arpMode"), 6);
    set(param("arpGate"), 1);
    startArp();
    for (int k = 36; k < 84; ++k) press(k);
    run(1000);
    ASSERT_EQ(synth->keys.arpNoteCount, 48);

    const size_t mark = events.size();
    for (int k = 36; k < 84; ++k) release(k);
    for (int k = 36; k < 84; ++k) press(k);
    run(1000);
    int offs = 0, onsAfter = 0;
    for (size_t i = mark; i < events.size(); ++i) {
        if (!events[i].on) ++offs;
        if (events[i].on) ++onsAfter;
    }
    EXPECT_EQ(offs, 48);  // the old notes stop with the restart
    EXPECT_EQ(onsAfter, 48);
    EXPECT_EQ(synth->keys.arpNoteCount, 48);

    // Every note started is stopped when the arpeggiator goes off.
    for (int k = 36; k < 84; ++k) release(k);
    set(param("arpOn"), 0);
    run(6000);
    int balance[128] = {};
    for (const auto& e : events) balance[e.note] += e.on ? 1 : -1;
    for (int n = 0; n < 128; ++n) EXPECT_EQ(balance[n], 0) << n;
}

TEST_F(Arpeggiator, FullPoolLeavesTheFortyNinthNoteOut) {
    startArp();
    for (int k = 20; k < 69; ++k) press(k);
    EXPECT_EQ(synth->arp.length, 48);
    EXPECT_TRUE(synth->keys.inPool[68]);
    for (int i = 0; i < 48; ++i) EXPECT_NE(synth->arp.order[i], 68);
}

TEST_F(Arpeggiator, NotesAboveTheKeyRangeAreSkipped) {
    set(param("arpOctaves"), 1);
    set(param("arpRate"), 0);
    startArp();
    press(120);
    run(4 * 2700);
    for (const auto& e : ons()) EXPECT_EQ(e.note, 120);
    EXPECT_GE(ons().size(), 2u);
}

// The counter runs for as long as the clock does; past 2^31 it must keep
// picking inside the pool.
TEST(ArpNotePicker, CounterWrapsWithinThePool) {
    for (int mode = 0; mode <= 6; ++mode) {
        Arp a;
        a.mode = mode;
        a.octaves = 3;
        a.length = 3;
        a.order[0] = 64;
        a.order[1] = 60;
        a.order[2] = 67;
        a.counter = UINT32_MAX - 4;
        for (int i = 0; i < 10; ++i) {
            int32_t note = -1, octave = -1;
            a.nextNote(note, octave);
            EXPECT_TRUE(octave == 0 || octave == 12 || octave == 24) << mode;
            if (mode != Arp::kChordMode) {
                EXPECT_TRUE(note == 60 || note == 64 || note == 67) << mode;
            }
        }
    }
}

TEST_F(Arpeggiator, HostTransportDrivesTheClock) {
    blockSize = 48;  // 6000-sample steps at 120 BPM begin on block starts
    auto transport = [&](long t) { synth->setTransport(120, t / 24000.0, true); };
    set(param("arpOn"), 1);
    for (int b = 0; b < 2; ++b) {
        transport(now);
        run(blockSize);
    }
    events.clear();
    press(60);  // mid-step: no restart, the current step starts at once
    const long pressedAt = now;
    for (int b = 0; b < 400; ++b) {
        transport(now);
        run(blockSize);
    }
    auto o = ons();
    ASSERT_GE(o.size(), 3u);
    EXPECT_EQ(o[0].time, pressedAt);
    EXPECT_EQ(o[1].time, 6000);
    EXPECT_EQ(o[2].time, 12000);

    // A jump back re-arms the step under the new position.
    events.clear();
    const long jumpAt = now;
    synth->setTransport(120, 0.3, true);
    run(blockSize);
    o = ons();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].time, jumpAt);
}

TEST_F(Arpeggiator, TransportValuesThatAreNotFiniteCountAsAbsent) {
    startArp();
    press(60);
    const double bad[] = {NAN, INFINITY, -INFINITY, 1e308};
    for (double v : bad) {
        synth->setTransport(v, 1.0, true);
        EXPECT_FALSE(synth->hostPlaying);
        EXPECT_EQ(synth->hostTempo, 0.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(synth->tempo()), 138.0f);
        synth->setTransport(120, v, true);
        EXPECT_FALSE(synth->hostPlaying);
        EXPECT_FALSE(synth->arp.hostSync);
        run(64);
    }
    // A huge but finite position keeps the clock finite and playing.
    synth->setTransport(120, 1e300, true);
    EXPECT_TRUE(synth->hostPlaying);
    run(5300);
    synth->setTransport(0, 0, false);
    run(5300);
    for (const auto& e : events) EXPECT_EQ(e.note, 60);
    EXPECT_FALSE(ons().empty());
}
