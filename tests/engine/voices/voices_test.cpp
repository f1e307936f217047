#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;

namespace {

struct Voices : ::testing::Test {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();

    Voices() { playSources(1); }

    // What a control tick leaves behind for the first n sources in play.
    void playSources(int n) {
        for (int s = 0; s < kSourceCount; ++s) synth->setup.sourceSlot[s] = s < n ? s : -1;
        for (int i = 0; i < n; ++i) synth->setup.slotSource[i] = i;
        synth->setup.activeSlotCount = n;
    }
    void set(const char* id, float value) {
        const int index = paramIndex(id);
        ASSERT_GE(index, 0) << id;
        synth->setParam(index, value);
    }
    void setRange(int source, float keyLow, float keyHigh, float velLow, float velHigh) {
        const int base = paramIndex("osc1KeyLow") + 4 * source;
        synth->setParam(base, keyLow);
        synth->setParam(base + 1, keyHigh);
        synth->setParam(base + 2, velLow);
        synth->setParam(base + 3, velHigh);
    }
    Voice& voice(int v) { return synth->voices[v]; }
    // Notes of the non-idle voices in voice order.
    std::vector<int> soundingNotes() const {
        std::vector<int> notes;
        for (const auto& v : synth->voices)
            if (v.state != VoiceState::kIdle) notes.push_back(v.note);
        return notes;
    }
    struct Listed {
        int note;
        int on;
        bool operator==(const Listed&) const = default;
    };
    std::vector<Listed> listed() const {
        std::vector<Listed> out;
        for (int i = 0; i < synth->noteOutCount; ++i) out.push_back({synth->noteOut[i].note, synth->noteOut[i].on});
        return out;
    }
};

void PrintTo(const Voices::Listed& l, std::ostream* os) { *os << (l.on ? "on " : "off ") << l.note; }

constexpr float kVel = 100.0f / 127;

}  // namespace

TEST_F(Voices, StealingTakesReleasedVoicesFirstThenTheOldestStart) {
    for (int k = 0; k < kVoiceCount; ++k) synth->noteOn(40 + k, kVel);
    for (int v = 0; v < kVoiceCount; ++v) {
        ASSERT_EQ(voice(v).note, 40 + v);  // idle voices are taken in voice order
        ASSERT_EQ(voice(v).startStamp, static_cast<uint64_t>(v + 1));
    }

    // Released voices go before playing ones, the earliest started first.
    synth->noteOff(49);
    synth->noteOff(45);
    EXPECT_EQ(voice(5).state, VoiceState::kReleased);
    EXPECT_EQ(voice(9).state, VoiceState::kReleased);
    synth->noteOn(80, kVel);
    EXPECT_EQ(voice(5).note, 80);
    EXPECT_EQ(voice(5).state, VoiceState::kPlaying);
    synth->noteOn(81, kVel);
    EXPECT_EQ(voice(9).note, 81);

    // None released: the voice started longest ago goes straight to the new note.
    synth->noteOn(82, kVel);
    EXPECT_EQ(voice(0).note, 82);
    EXPECT_EQ(voice(0).key, 82);
    EXPECT_EQ(voice(0).state, VoiceState::kPlaying);
    EXPECT_EQ(voice(0).startStamp, 19u);
    synth->noteOn(83, kVel);
    EXPECT_EQ(voice(1).note, 83);
    EXPECT_EQ(synth->soundingVoices(), kVoiceCount);
}

TEST_F(Voices, ASoundingKeyRetriggersItsOwnVoiceFromTheCurrentLevels) {
    synth->noteOn(60, kVel);
    synth->noteOff(60);
    synth->noteOn(62, kVel);
    ASSERT_EQ(voice(0).state, VoiceState::kReleased);
    ASSERT_EQ(voice(1).note, 62);

    voice(0).ampEnv[0].level = 0.4f;
    voice(0).env1.level = 0.3f;
    voice(0).filters[5].envelope.level = 0.2f;
    voice(0).phase[3] = 0.77f;
    synth->noteOn(60, 0.5f);  // voice 2 is idle, yet the releasing voice 0 is taken
    EXPECT_EQ(voice(2).state, VoiceState::kIdle);
    EXPECT_EQ(voice(0).state, VoiceState::kPlaying);
    EXPECT_EQ(voice(0).gate, 1);
    EXPECT_EQ(voice(0).velocity, 0.5f);
    EXPECT_EQ(voice(0).startStamp, 3u);
    EXPECT_EQ(voice(0).ampEnv[0].stage, EnvelopeStage::kAttack);
    EXPECT_EQ(voice(0).ampEnv[0].startLevel, 0.4f);
    EXPECT_EQ(voice(0).ampEnv[0].time, 0.0f);
    EXPECT_EQ(voice(0).env1.startLevel, 0.3f);
    EXPECT_EQ(voice(0).filters[5].envelope.stage, EnvelopeStage::kAttack);
    EXPECT_EQ(voice(0).filters[5].envelope.startLevel, 0.2f);
    EXPECT_EQ(voice(0).phase[3], 0.77f);  // oscillators run on through a retrigger

    synth->noteOn(60, kVel);  // pressed again while playing: still the same voice
    EXPECT_EQ(synth->soundingVoices(), 2);
    EXPECT_EQ((listed()), (std::vector<Listed>{{60, 1}, {60, 0}, {62, 1}, {60, 1}, {60, 1}}));
}

TEST_F(Voices, AStartSetsUpTheVoiceAndTheSharedState) {
    set("osc2FmRatioMode", 2);
    set("lfo2Reset", 1);
    set("osc1Filter2LfoBSingle", 1);
    set("filter2LfoAReset", 1);
    FilterLfo& global = synth->lfos[1];
    global.phase = 0.6f;
    global.next = 0.25f;
    const uint32_t state = global.randomState;
    synth->lfos[0].phase = 0.6f;  // its toggles are off
    synth->filterUnits[1].lfo2.phase = 0.5f;
    synth->filterUnits[17].lfo1.phase = 0.5f;
    synth->filterUnits[17].lfo2.phase = 0.5f;
    synth->controlCountdown = 9;
    synth->noteOutOffset = 7;

    synth->noteOn(61, 0.75f);
    const Voice& v = voice(0);
    EXPECT_EQ(v.state, VoiceState::kPlaying);
    EXPECT_EQ(v.key, 61);
    EXPECT_EQ(v.note, 61);
    EXPECT_EQ(v.pitch, 61.0f);
    EXPECT_EQ(v.sweep, 1.0f);
    EXPECT_EQ(v.velocity, 0.75f);
    EXPECT_EQ(synth->lastVelocity, 0.75f);
    EXPECT_EQ(synth->lastNote, 61);
    EXPECT_EQ(synth->lastKey, 61);
    EXPECT_EQ(synth->controlCountdown, 0);
    EXPECT_EQ(synth->noteOut[0].offset, 7);
    EXPECT_EQ(synth->noteOut[0].velocity, 0.75f);
    EXPECT_EQ(v.env1.stage, EnvelopeStage::kAttack);
    EXPECT_EQ(v.env2.stage, EnvelopeStage::kAttack);
    for (const auto& f : v.filters) EXPECT_EQ(f.envelope.stage, EnvelopeStage::kAttack);
    EXPECT_EQ(v.ampEnv[0].stage, EnvelopeStage::kAttack);

    // Fresh start: every slot starts in the phase of slot 0, subs at half of it.
    for (int i = 0; i < kSlotCount; ++i) {
        EXPECT_EQ(v.phase[i], v.phase[0]);
        EXPECT_EQ(v.subPhase[i], v.phase[0] / 2);
    }
    const float fixed = 61 * 0.618034f - std::floor(61 * 0.618034f);
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(v.fm[1].phase[k], fixed);
        EXPECT_EQ(v.fm[0].phase[k], 0.0f);
    }

    // Restarted LFOs draw their next random value; the others run on.
    const uint32_t drawn = nextRandom(state);
    EXPECT_EQ(global.phase, 0.0f);
    EXPECT_EQ(global.previous, 0.25f);
    EXPECT_EQ(global.randomState, drawn);
    EXPECT_FLOAT_EQ(global.next, static_cast<int32_t>(drawn) / 2147483648.0f);
    EXPECT_EQ(synth->lfos[0].phase, 0.6f);
    EXPECT_EQ(synth->filterUnits[1].lfo2.phase, 0.0f);
    EXPECT_EQ(synth->filterUnits[17].lfo1.phase, 0.0f);
    EXPECT_EQ(synth->filterUnits[17].lfo2.phase, 0.5f);

    // Velocity is clamped into 0..1.
    synth->noteOn(62, 3.0f);
    EXPECT_EQ(synth->keyVelocity[62], 1.0f);
    synth->noteOn(63, -1.0f);
    EXPECT_EQ(synth->keyVelocity[63], 0.0f);
    EXPECT_EQ(voice(2).state, VoiceState::kPlaying);  // velocity 0 still counts as 1 for the ranges
}

TEST_F(Voices, GlideStartsFromTheLastKey) {
    synth->noteOn(60, kVel);
    synth->noteOff(60);
    EXPECT_EQ(voice(0).pitch, 60.0f);  // no glide: straight to the note

    set("glide", 0.2f);
    set("chordOn", 1);
    set("chordQuality", 0);  // Triad Maj
    synth->noteOn(67, kVel);
    // Fresh voices start where the last key was, keeping each chord interval.
    EXPECT_EQ(voice(1).note, 67);
    EXPECT_EQ(voice(1).pitch, 60.0f);
    EXPECT_EQ(voice(2).pitch, 64.0f);
    EXPECT_EQ(voice(3).pitch, 67.0f);

    // A sounding voice glides on from where it is.
    voice(0).pitch = 61.5f;
    synth->noteOn(60, kVel);
    EXPECT_EQ(voice(0).note, 60);
    EXPECT_EQ(voice(0).pitch, 61.5f);
}

TEST_F(Voices, ChordsSoundTheirIntervalsButListOnlyTheKey) {
    struct Case {
        int type;
        int minor;
        int bass;
        int key;
        std::vector<int> notes;
    };
    const std::vector<Case> cases = {
        {2, 0, 1, 60, {60, 64, 67, 48}},     {2, 1, 0, 60, {60, 63, 67}},
        {0, 1, 0, 60, {55, 60, 63}},         {1, 0, 0, 60, {64, 67, 72}},
        {3, 0, 0, 60, {60, 62, 67}},         {4, 1, 0, 60, {60, 65, 67}},
        {5, 0, 0, 60, {60, 64, 68}},         {5, 1, 0, 60, {60, 63, 66}},
        {6, 0, 1, 60, {60, 64, 67, 71, 48}}, {6, 1, 0, 60, {60, 63, 67, 70}},
        {1, 0, 0, 125, {}},                  {0, 0, 1, 4, {4, 8}},  // notes off the keyboard are skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " minor " << c.minor << " bass " << c.bass);
        synth = std::make_unique<Synth>();
        playSources(1);
        set("chordOn", 1);
        set("chordType", c.type);
        set("chordQuality", c.minor);
        set("chordBass", c.bass);
        EXPECT_EQ(synth->chordSettings(), 4 * c.type + 2 * c.minor + c.bass + 1);

        synth->noteOn(c.key, kVel);
        EXPECT_EQ(soundingNotes(), c.notes);
        unsigned long long low = 1, high = 1, wantLow = 0, wantHigh = 0;
        for (int n : c.notes) {
            EXPECT_TRUE(synth->isNoteSounding(n)) << n;
            (n < 64 ? wantLow : wantHigh) |= 1ull << (n % 64);
        }
        synth->activeNotes(low, high);
        EXPECT_EQ(low, wantLow);
        EXPECT_EQ(high, wantHigh);
        for (int v = 0; v < static_cast<int>(c.notes.size()); ++v) EXPECT_EQ(voice(v).key, c.key);
        EXPECT_EQ(synth->lastKey, c.key);

        synth->noteOff(c.key);
        for (int v = 0; v < static_cast<int>(c.notes.size()); ++v) EXPECT_EQ(voice(v).state, VoiceState::kReleased);
        EXPECT_EQ((listed()), (std::vector<Listed>{{c.key, 1}, {c.key, 0}}));
    }

    synth = std::make_unique<Synth>();
    playSources(1);
    EXPECT_EQ(synth->chordSettings(), -1);
    synth->noteOn(60, kVel);
    EXPECT_EQ(soundingNotes(), std::vector<int>{60});
}

TEST_F(Voices, RangesTestTheKeyAndVelocityInEitherOrder) {
    struct Case {
        float keyLow, keyHigh, velLow, velHigh;
        int key;
        int velocity;  // 1..127
        bool plays;
    };
    const Case cases[] = {
        {0, 127, 100, 60, 60, 59, false}, {0, 127, 100, 60, 60, 60, true},
        {0, 127, 100, 60, 60, 100, true}, {0, 127, 100, 60, 60, 101, false},
        {0, 127, 60, 100, 60, 80, true},  {72, 48, 1, 127, 47, 80, false},
        {72, 48, 1, 127, 48, 80, true},   {72, 48, 1, 127, 72, 80, true},
        {48, 72, 1, 127, 73, 80, false},  {60, 60, 127, 127, 60, 127, true},
        {60, 60, 2, 127, 60, 0, false},   {60, 60, 1, 1, 60, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyLow << ".." << c.keyHigh << " vel " << c.velLow << ".."
                                        << c.velHigh << " key " << c.key << " vel " << c.velocity);
        synth = std::make_unique<Synth>();
        playSources(1);
        setRange(0, c.keyLow, c.keyHigh, c.velLow, c.velHigh);
        synth->noteOn(c.key, c.velocity / 127.0f);
        EXPECT_EQ(synth->soundingVoices(), c.plays ? 1 : 0);
        EXPECT_EQ(synth->startCounter, c.plays ? 1u : 0u);
        EXPECT_EQ(synth->noteOutCount, 1);  // the key is listed either way
    }
}

TEST_F(Voices, RangesChooseWhichSourcesOfAVoiceSound) {
    playSources(2);
    setRange(0, 0, 127, 1, 64);
    setRange(1, 0, 127, 65, 127);
    setRange(2, 127, 0, 1, 127);  // plays everything but is not in play

    synth->noteOn(60, 1.0f);
    const Voice& v = voice(0);
    EXPECT_EQ(v.ampEnv[0].stage, EnvelopeStage::kIdle);
    EXPECT_EQ(v.ampEnv[1].stage, EnvelopeStage::kAttack);
    EXPECT_EQ(v.ampEnv[2].stage, EnvelopeStage::kAttack);

    // A retrigger at another velocity hands the note over: the source that no
    // longer plays releases from where it was.
    voice(0).ampEnv[1].level = 0.6f;
    synth->noteOn(60, 0.2f);
    EXPECT_EQ(v.ampEnv[0].stage, EnvelopeStage::kAttack);
    EXPECT_EQ(v.ampEnv[1].stage, EnvelopeStage::kRelease);
    EXPECT_EQ(v.ampEnv[1].startLevel, 0.6f);

    // The key decides, not the note: a chord on an in-range key plays whole.
    setRange(0, 60, 60, 1, 127);
    setRange(1, 60, 60, 1, 127);
    set("chordOn", 1);
    synth->noteOn(60, kVel);
    EXPECT_EQ(soundingNotes(), (std::vector<int>{60, 63, 67}));

    // Only a source that is not in play would sound: no voice is taken.
    playSources(1);
    setRange(0, 0, 10, 1, 127);
    const uint64_t starts = synth->startCounter;
    synth->noteOn(72, kVel);
    EXPECT_EQ(synth->startCounter, starts);
    EXPECT_FALSE(synth->isNoteSounding(72));

    // With no source in play nothing can start.
    playSources(0);
    synth->noteOn(90, kVel);
    EXPECT_EQ(synth->startCounter, starts);
}

TEST_F(Voices, SustainPedalHoldsReleasedKeysUntilLifted) {
    synth->noteOn(60, kVel);
    synth->noteOn(64, kVel);
    synth->setSustain(true);
    synth->noteOff(60);
    EXPECT_EQ(voice(0).state, VoiceState::kPlaying);
    EXPECT_EQ(voice(0).gate, 0);
    EXPECT_EQ(voice(0).ampEnv[0].stage, EnvelopeStage::kAttack);
    EXPECT_EQ((listed()), (std::vector<Listed>{{60, 1}, {64, 1}, {60, 0}}));

    voice(0).ampEnv[4].stage = EnvelopeStage::kIdle;
    synth->setSustain(false);
    EXPECT_EQ(voice(0).state, VoiceState::kReleased);
    EXPECT_EQ(voice(0).ampEnv[0].stage, EnvelopeStage::kRelease);
    EXPECT_EQ(voice(0).env1.stage, EnvelopeStage::kRelease);
    EXPECT_EQ(voice(0).filters[17].envelope.stage, EnvelopeStage::kRelease);
    EXPECT_EQ(voice(0).ampEnv[4].stage, EnvelopeStage::kIdle);  // idle envelopes stay idle
    EXPECT_EQ(voice(1).state, VoiceState::kPlaying);            // its key is still down
    EXPECT_EQ(synth->noteOutCount, 3);       // the pedal itself lists nothing

    // Without the pedal a release goes straight into the voice.
    synth->noteOff(64);
    EXPECT_EQ(voice(1).state, VoiceState::kReleased);
}

TEST_F(Voices, HoldKeepsKeysUntilTheNextPhrase) {
    set("arpHold", 1);
    synth->noteOn(60, kVel);
    synth->noteOn(64, kVel);
    synth->noteOff(60);
    synth->noteOff(64);
    EXPECT_EQ(voice(0).state, VoiceState::kPlaying);
    EXPECT_EQ(voice(0).gate, 1);
    EXPECT_EQ(voice(1).gate, 1);
    EXPECT_TRUE(synth->keys.latched[60] && synth->keys.latched[64]);
    EXPECT_EQ((listed()), (std::vector<Listed>{{60, 1}, {64, 1}}));

    // The first key of a new phrase ends the held notes before its own starts.
    synth->noteOn(67, kVel);
    EXPECT_EQ(voice(0).state, VoiceState::kReleased);
    EXPECT_EQ(voice(1).state, VoiceState::kReleased);
    EXPECT_EQ(voice(2).note, 67);
    EXPECT_FALSE(synth->keys.latched[60] || synth->keys.latched[64]);
    EXPECT_EQ((listed()), (std::vector<Listed>{{60, 1}, {64, 1}, {60, 0}, {64, 0}, {67, 1}}));

    // While a key is down, further keys join the phrase.
    synth->noteOff(67);
    synth->noteOn(69, kVel);
    synth->noteOn(71, kVel);
    synth->noteOff(69);
    EXPECT_EQ(voice(3).state, VoiceState::kPlaying);
    EXPECT_TRUE(synth->keys.latched[69]);

    // Letting go of the latched keys stops those not held.
    synth->releaseLatched();
    EXPECT_EQ(voice(3).state, VoiceState::kReleased);
    EXPECT_EQ(voice(4).state, VoiceState::kPlaying);
    EXPECT_FALSE(synth->keys.latched[69]);
    EXPECT_EQ(listed().back(), (Listed{69, 0}));
}

TEST_F(Voices, AllNotesOffReleasesEverythingAndListsNothing) {
    set("arpHold", 1);
    synth->noteOn(60, kVel);
    synth->noteOff(60);
    synth->noteOn(62, kVel);
    synth->setSustain(true);
    synth->keys.arpHeld[62] = synth->keys.inPool[62] = synth->keys.heldInPool[62] = 1;
    synth->arp.length = 3;
    synth->arp.lastStep = 5;
    synth->arp.gateOpen = true;
    synth->keys.arpNoteCount = 2;
    const int listedBefore = synth->noteOutCount;

    synth->allNotesOff();
    EXPECT_EQ(synth->noteOutCount, listedBefore);
    EXPECT_FALSE(synth->sustain);
    for (const auto& v : synth->voices) {
        EXPECT_EQ(v.gate, 0);
        EXPECT_NE(v.state, VoiceState::kPlaying);
    }
    EXPECT_EQ(voice(0).state, VoiceState::kReleased);
    EXPECT_EQ(voice(1).state, VoiceState::kReleased);
    for (int k = 0; k < 128; ++k)
        ASSERT_FALSE(synth->keys.keyDown[k] || synth->keys.latched[k] || synth->keys.arpHeld[k] ||
                     synth->keys.inPool[k] || synth->keys.heldInPool[k]);
    EXPECT_EQ(synth->arp.length, 0);
    EXPECT_EQ(synth->arp.lastStep, -1);
    EXPECT_FALSE(synth->arp.gateOpen);
    EXPECT_EQ(synth->keys.arpNoteCount, 0);
}

TEST_F(Voices, ActiveNotesShowPlayingVoicesWhileSoundingAlsoSeesReleasedOnes) {
    for (int key : {0, 63, 64, 127}) synth->noteOn(key, kVel);
    synth->noteOff(63);
    unsigned long long low = 0, high = 0;
    synth->activeNotes(low, high);
    EXPECT_EQ(low, 1ull);
    EXPECT_EQ(high, 1ull | 1ull << 63);
    EXPECT_TRUE(synth->isNoteSounding(63));
    EXPECT_FALSE(synth->isNoteSounding(62));
    EXPECT_FALSE(synth->isNoteSounding(-1));
    EXPECT_FALSE(synth->isNoteSounding(128));
    EXPECT_EQ(synth->soundingVoices(), 4);
}

TEST_F(Voices, NoteListKeepsTwoHundredFiftySixEventsAndPlaysOn) {
    for (int k = 0; k < 128; ++k) {
        synth->noteOn(k, kVel);
        synth->noteOff(k);
    }
    ASSERT_EQ(synth->noteOutCount, kNoteOutCapacity);
    synth->noteOn(60, kVel);  // the 257th event
    EXPECT_EQ(synth->noteOutCount, kNoteOutCapacity);
    EXPECT_EQ(voice(0).state, VoiceState::kPlaying);  // played on the oldest released voice
    EXPECT_EQ(voice(0).note, 60);
    synth->noteOff(60);
    EXPECT_EQ(voice(0).state, VoiceState::kReleased);
}

TEST_F(Voices, InvalidInputChangesNothing) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        synth->noteOn(60, bad);
        EXPECT_EQ(synth->keys.keyDown[60], 0);
        EXPECT_EQ(synth->keyVelocity[60], 0.0f);
    }
    for (int key : {-1, 128, 100000}) {
        synth->noteOn(key, kVel);
        synth->noteOff(key);
        synth->playKey(key, true);
        synth->stopKey(key);
        synth->startVoice(key, 60);
        synth->startVoice(60, key);
    }
    EXPECT_EQ(synth->soundingVoices(), 0);
    EXPECT_EQ(synth->noteOutCount, 0);
    EXPECT_EQ(synth->startCounter, 0u);
}

TEST_F(Voices, PlayheadsRefuseWhatTheyCannotRead) {
    float out[8];
    std::fill(std::begin(out), std::end(out), -7.0f);
    synth->noteOn(60, kVel);
    for (int source : {-1, 8, 1000}) EXPECT_EQ(synth->playheads(source, out, 8), 0);
    EXPECT_EQ(synth->playheads(0, nullptr, 8), 0);
    EXPECT_EQ(synth->playheads(0, out, 0), 0);
    EXPECT_EQ(synth->playheads(0, out, -3), 0);
    EXPECT_EQ(synth->playheads(0, out, 8), 0);  // a sine, no sample
    EXPECT_EQ(synth->playheads(3, out, 8), 0);  // not in play

    // Slot tables that disagree or point outside themselves read nothing.
    synth->setup.sourceSlot[0] = 50;
    EXPECT_EQ(synth->playheads(0, out, 8), 0);
    synth->setup.sourceSlot[0] = 2;
    synth->setup.activeSlotCount = 100;
    EXPECT_EQ(synth->playheads(0, out, 8), 0);
    for (float x : out) EXPECT_EQ(x, -7.0f);

    // A fresh engine places source 1 alone until the first tick, and has no
    // sample playhead to show.
    const auto fresh = std::make_unique<Synth>();
    for (int s = 0; s < kSourceCount; ++s) {
        EXPECT_EQ(fresh->setup.sourceSlot[s], s == 0 ? 0 : -1);
        EXPECT_EQ(fresh->playheads(s, out, 8), 0);
    }
}

TEST_F(Voices, ANoteFromSilenceRestartsTheSlicer) {
    synth->slicer.stepPos = 5.5;
    synth->noteOn(60, kVel);
    EXPECT_EQ(synth->slicer.stepPos, 0.0);
    EXPECT_TRUE(synth->slicer.snap);

    // Not while a key is held or a voice sounds, nor while the host plays.
    synth->slicer.snap = false;
    synth->slicer.stepPos = 3;
    synth->noteOn(62, kVel);
    synth->noteOff(60);
    synth->noteOff(62);
    synth->noteOn(64, kVel);  // released voices still sound
    EXPECT_EQ(synth->slicer.stepPos, 3.0);
    auto quiet = std::make_unique<Synth>();
    quiet->hostPlaying = true;
    quiet->slicer.stepPos = 3;
    quiet->noteOn(60, kVel);
    EXPECT_EQ(quiet->slicer.stepPos, 3.0);
    EXPECT_FALSE(synth->slicer.snap);
}

TEST_F(Voices, ARunningArpeggiatorTakesTheKeys) {
    synth->arp.running = true;
    synth->noteOn(60, kVel);
    synth->noteOn(64, kVel);
    EXPECT_EQ(synth->soundingVoices(), 0);
    EXPECT_EQ(synth->noteOutCount, 0);
    EXPECT_TRUE(synth->keys.arpHeld[60] && synth->keys.arpHeld[64]);
    synth->noteOff(60);
    EXPECT_FALSE(synth->keys.arpHeld[60]);

    // With Hold the keys stay until a new phrase replaces them.
    set("arpHold", 1);
    synth->noteOff(64);
    EXPECT_TRUE(synth->keys.arpHeld[64]);
    EXPECT_FALSE(synth->keys.latched[64]);
    synth->noteOn(67, kVel);
    EXPECT_FALSE(synth->keys.arpHeld[64]);
    EXPECT_TRUE(synth->keys.arpHeld[67]);
}

// A pedal pressed and lifted while a note is already in its release must not
// restart that release from the level it has reached: the note sounds as if
// the pedal had not been touched, and ends on time.
TEST(VoicesHeard, PedalTappedDuringAReleaseChangesNothing) {
    const auto render = [](float curve, bool tap) {
        auto synth = std::make_unique<Synth>();
        probe::hearSource1Alone(*synth);
        probe::setParam(*synth, "osc1Wave", 11);  // sine
        probe::setParam(*synth, "osc1AmpRelease", 1);
        probe::setParam(*synth, "osc1AmpReleaseCurve", curve);
        synth->prepare(probe::kRate);
        probe::playNote(*synth, 60, 0.8f, 4800);
        synth->noteOff(60);
        std::vector<float> out = probe::renderVoices(*synth, 24000).l;  // half-way through the release
        if (tap) {
            synth->setSustain(true);
            synth->setSustain(false);
        }
        const std::vector<float> rest = probe::renderVoices(*synth, 48000).l;
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    };
    struct Case {
        const char* name;
        float curve;
        bool endsWithinOneSecond;
    };
    for (const Case& c : {Case{"Lin", 0, true}, Case{"Log", 1, true}, Case{"Exp", 2, false}}) {
        SCOPED_TRACE(c.name);
        const std::vector<float> plain = render(c.curve, false), tapped = render(c.curve, true);
        EXPECT_EQ(tapped, plain);
        // 1 s after the key went up the release is over.
        if (c.endsWithinOneSecond) {
            EXPECT_LT(probe::peak(tapped, 48500, 72000), 1e-4f);
        }
    }
}
