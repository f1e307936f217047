/*
 * Tests for `Instance::idle`, the tick that sends the page what changed since the last one. Each
 * test makes the page live with a `setLite` message, and then changes host values or the
 * instance's public fields directly. Each `tick()` captures only the lines written during that one
 * `idle` call, so a test can say exactly what a single tick sent. The tests cover the order of
 * events, rounding, null for non-finite values, the even-tick rule for moves, counter wrap-around
 * and the release of retired owners.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "instance/instance.h"
#include "instance/json_text.h"
#include "tests/instance/event_line.h"
#include "tests/instance/test_host.h"

using namespace corvalune;

namespace {

// A host whose normalised values can be forced, NaN included, as a host with a
// broken parameter might report them.
class ForcingHost : public TestHost {
public:
    // Uses the forced value for an index when there is one, and the base host's own value
    // otherwise.
    double paramNormalized(int32_t index) override {
        const double own = TestHost::paramNormalized(index);
        const auto it = forced.find(index);
        return it == forced.end() ? own : it->second;
    }
    // Parameter index mapped to the value reported in place of the real one.
    std::map<int32_t, double> forced;
};

using corvalune::test::Event;
using corvalune::test::parseEvent;

// Turns each captured line into just its event name, so a test can check which events came and in
// what order.
std::vector<std::string> names(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const std::string& line : lines) result.push_back(parseEvent(line).name);
    return result;
}

// Each test gets a fresh host and instance, so the tick counter and the last-sent state start
// empty.
struct IdleTick : ::testing::Test {
    ForcingHost host;
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(host);

    // The page's first call; its answer is not what these tests look at.
    void goLive() {
        // Clears the host's records after the reply, so the first tick's lines are the only ones
        // captured.
        ASSERT_TRUE(instance->message(R"({"msg":"CORV","id":1,"name":"setLite"})"));
        host.clearRecords();
    }
    // Clears first so that the returned lines belong to this one `idle` call.
    std::vector<std::string> tick() {
        host.clearRecords();
        instance->idle();
        return host.lines;
    }
    // Writes the host's plain value by parameter name; the instance only sees it when it reads the
    // host on a later tick.
    void setPlain(const char* name, double value) { host.values[paramIndex(name)] = value; }
};

TEST_F(IdleTick, FirstLiveTickSendsParamsNotesAndPreset) {
    goLive();
    const std::vector<std::string> lines = tick();
    ASSERT_EQ(names(lines), (std::vector<std::string>{"params", "notes", "preset", "meter"}));
    EXPECT_EQ(lines[1], "__corvEvent('notes',[])");
    EXPECT_EQ(lines[2], "__corvEvent('preset',\"\")");
    // The meter's one silent report; the scope has no frames to show.
    EXPECT_EQ(lines[3], "__corvEvent('meter',{\"peak\":[-1200,-1200],\"rms\":[-1200,-1200]})");

    // Every parameter whose position is not 0, with its position.
    const nlohmann::json params = parseEvent(lines[0]).payload;
    ASSERT_TRUE(params.is_object());
    int nonZero = 0;
    // The qualified call skips the forcing override and reads the host's own position for each
    // parameter.
    for (int i = 0; i < kParamCount; ++i) nonZero += host.TestHost::paramNormalized(i) != 0.0;
    EXPECT_EQ(static_cast<int>(params.size()), nonZero);
    EXPECT_FALSE(params.contains("oscCount"));
    EXPECT_EQ(params.at("osc1On"), 1.0);
    EXPECT_EQ(params.at("osc1Wave"), 11.0 / 40.0);
    EXPECT_EQ(instance->idleTicks, 1u);

    // Nothing changed: nothing more to say.
    EXPECT_TRUE(tick().empty());
    // Ticks that send nothing still advance the counter while the page is live.
    EXPECT_EQ(instance->idleTicks, 2u);
}

TEST_F(IdleTick, WithoutAPageNothingIsSentAndChangesWait) {
    // Before `setLite` a tick neither counts nor reads the host.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(tick().empty());
    EXPECT_EQ(instance->idleTicks, 0u);
    EXPECT_EQ(host.count("paramNormalized"), 0);

    goLive();
    tick();
    instance->pageLive = false;
    // The level goes to 0.05, 0.10 and so on up to 0.5, and none of these is sent. When the page
    // comes back only the last value, 0.5, goes out, because the tick compares against what was
    // last sent.
    for (int k = 1; k <= 10; ++k) {
        setPlain("osc1Level", k / 20.0);
        EXPECT_TRUE(tick().empty());
    }
    instance->presetName = "Later";
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(instance->idleTicks, 1u);

    // Notes are unchanged, so only params and preset appear; no meter line is expected.
    instance->pageLive = true;
    const std::vector<std::string> lines = tick();
    EXPECT_EQ(lines, (std::vector<std::string>{"__corvEvent('params',{\"osc1Level\":0.5})",
                                               "__corvEvent('preset',\"Later\")"}));
}

TEST_F(IdleTick, AValueThatIsNotANumberGoesOutAtEveryTick) {
    goLive();
    tick();
    // NaN never equals the value sent before it, so it goes out as null at every tick. Infinity
    // equals itself, so it goes out once.
    host.forced[paramIndex("osc1Level")] = std::numeric_limits<double>::quiet_NaN();
    host.forced[paramIndex("osc2Level")] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(tick(), std::vector<std::string>{"__corvEvent('params',{\"osc1Level\":null,\"osc2Level\":null})"});
    EXPECT_EQ(tick(), std::vector<std::string>{"__corvEvent('params',{\"osc1Level\":null})"});
    EXPECT_EQ(tick(), std::vector<std::string>{"__corvEvent('params',{\"osc1Level\":null})"});
}

TEST_F(IdleTick, MovesGoOutOnEvenTicksWhenTheyChange) {
    goLive();
    ASSERT_TRUE(instance->message(R"({"msg":"CORV","id":2,"name":"setShowMoves","args":[true]})"));
    // The counter is raised before its parity is checked: after `goLive` this is tick 1.
    tick();  // tick 1, odd: no moves
    EXPECT_EQ(instance->lastMoves, "");
    EXPECT_EQ(tick(), std::vector<std::string>{"__corvEvent('moves',{})"});  // tick 2
    EXPECT_TRUE(tick().empty());
    EXPECT_TRUE(tick().empty());  // tick 4: the same text again

    Synth& synth = instance->synth;
    // The expected text has no entry for osc1Pan at -1 or for osc1Sub at NaN. osc1Level at 0 does
    // appear.
    synth.page.moves[paramIndex("osc1Pos")] = 0.1234f;
    synth.page.moves[paramIndex("osc1Level")] = 0.0f;
    synth.page.moves[paramIndex("osc1Pan")] = -1.0f;
    synth.page.moves[paramIndex("osc1Sub")] = std::numeric_limits<float>::quiet_NaN();
    synth.page.moves[paramIndex("volume")] = 0.99951f;
    EXPECT_TRUE(tick().empty());  // tick 5, odd
    const std::vector<std::string> lines = tick();
    ASSERT_EQ(names(lines), std::vector<std::string>{"moves"});
    const nlohmann::json moves = parseEvent(lines[0]).payload;
    // Rounded to three places in single precision, then widened.
    EXPECT_EQ(moves, (nlohmann::json{{"osc1Pos", static_cast<double>(0.123f)},
                                     {"osc1Level", 0.0},
                                     {"volume", static_cast<double>(1.0f)}}));
    // The widened float keeps its extra binary digits in the text rather than showing a plain
    // 0.123.
    EXPECT_NE(lines[0].find("0.12300000339746475"), std::string::npos) << lines[0];

    // Asking again sends the same positions afresh.
    EXPECT_TRUE(tick().empty());
    EXPECT_TRUE(tick().empty());
    // With no argument the same text is sent again at the next even tick. Tick 9 is odd and tick
    // 10 repeats tick 6's line.
    ASSERT_TRUE(instance->message(R"({"msg":"CORV","id":3,"name":"setShowMoves"})"));
    tick();
    EXPECT_EQ(tick(), lines);

    // With moves switched off, a changed position is not sent at either parity.
    ASSERT_TRUE(instance->message(R"({"msg":"CORV","id":4,"name":"setShowMoves","args":[false]})"));
    synth.page.moves[paramIndex("osc1Pos")] = 0.5f;
    EXPECT_TRUE(tick().empty());
    EXPECT_TRUE(tick().empty());
}

TEST_F(IdleTick, TheCounterWrapsInsteadOfOverflowing) {
    goLive();
    tick();
    instance->showMoves = true;
    // The next tick raises the counter to the maximum, which is odd. The tick after that wraps it
    // to 0, which is even.
    instance->idleTicks = std::numeric_limits<uint32_t>::max() - 1;
    EXPECT_TRUE(tick().empty());                                             // the largest count is odd
    EXPECT_EQ(tick(), std::vector<std::string>{"__corvEvent('moves',{})"});  // wrapped to 0: even
    EXPECT_EQ(instance->idleTicks, 0u);
}

TEST_F(IdleTick, NotesAreSentAsAscendingNumbers) {
    goLive();
    tick();
    // Word 0 holds notes 0 to 63 by bit, and word 1 holds notes 64 to 127. So bit 63 of word 1 is
    // note 127.
    instance->soundingNotes[0] = (uint64_t{1} << 0) | (uint64_t{1} << 63) | (uint64_t{1} << 36);
    instance->soundingNotes[1] = (uint64_t{1} << 0) | (uint64_t{1} << 63);
    EXPECT_EQ(tick(), std::vector<std::string>{"__corvEvent('notes',[0,36,63,64,127])"});
    EXPECT_TRUE(tick().empty());
    instance->soundingNotes[0] = 0;
    EXPECT_EQ(tick(), std::vector<std::string>{"__corvEvent('notes',[64,127])"});
    instance->soundingNotes[1] = 0;
    EXPECT_EQ(tick(), std::vector<std::string>{"__corvEvent('notes',[])"});
}

TEST_F(IdleTick, PresetNamesThatAreNotUtf8AreSentWithReplacements) {
    goLive();
    tick();
    instance->presetName = "Caf\xe9 Pad";  // a Latin-1 byte, as an old file name might hold
    std::vector<std::string> lines;
    ASSERT_NO_THROW(lines = tick());
    // The byte 0xE9 is not valid UTF-8 here and is replaced by U+FFFD. A double quote in the name
    // is escaped.
    EXPECT_EQ(lines, std::vector<std::string>{"__corvEvent('preset',\"Caf\xef\xbf\xbd Pad\")"});
    instance->presetName = "Dusk \"Pad\"";
    EXPECT_EQ(tick(), std::vector<std::string>{"__corvEvent('preset',\"Dusk \\\"Pad\\\"\")"});
}

TEST_F(IdleTick, PlayheadsGoOutWhileASamplePlaysAndOnceAfter) {
    goLive();
    tick();
    EXPECT_TRUE(tick().empty());
    // There are eight rows, one per index, each holding positions up to the count for that row.
    instance->playheadCounts[0] = 2;
    instance->playheads[0][0] = 0.12345f;
    instance->playheads[0][1] = 0.5f;
    instance->playheadCounts[3] = 1;
    instance->playheads[3][0] = 0.99999f;
    // Positions are rounded to four places: 0.12345f becomes 0.1235 and 0.99999f becomes 1.0. The
    // same line goes out at every tick while anything plays.
    const std::string playing = "__corvEvent('playheads',[[0.1235,0.5],[],[],[1.0],[],[],[],[]])";
    EXPECT_EQ(tick(), std::vector<std::string>{playing});
    EXPECT_EQ(tick(), std::vector<std::string>{playing});

    // A count past the row's room reads the row and no further.
    instance->playheadCounts[0] = 0;
    // The count of 100 is read as kPlayheadCapacity, which gives eight entries in the expected
    // row.
    instance->playheadCounts[3] = 100;
    for (int k = 0; k < kPlayheadCapacity; ++k) instance->playheads[3][k] = 0.25f;
    EXPECT_EQ(tick(), std::vector<std::string>{
                          "__corvEvent('playheads',[[],[],[],[0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25],[],[],[],[]])"});

    instance->playheadCounts[3] = 0;
    // One empty report goes out when the last playhead stops, and after that nothing.
    EXPECT_EQ(tick(), std::vector<std::string>{"__corvEvent('playheads',[[],[],[],[],[],[],[],[]])"});
    EXPECT_TRUE(tick().empty());
}

TEST_F(IdleTick, EventsOfOneTickComeInTheirOrder) {
    goLive();
    tick();
    instance->showMoves = true;  // and the next tick is even
    setPlain("osc3Level", 0.5);
    instance->synth.page.moves[paramIndex("osc1Pos")] = 0.25f;
    instance->soundingNotes[0] = uint64_t{1} << 60;
    instance->presetName = "Pad";
    instance->playheadCounts[7] = 1;
    instance->playheads[7][0] = 0.75f;
    // All five kinds arrive in a single tick in this fixed order.
    EXPECT_EQ(tick(), (std::vector<std::string>{
                          "__corvEvent('params',{\"osc3Level\":0.5})",
                          "__corvEvent('moves',{\"osc1Pos\":0.25})",
                          "__corvEvent('notes',[60])",
                          "__corvEvent('preset',\"Pad\")",
                          "__corvEvent('playheads',[[],[],[],[],[],[],[],[0.75]])",
                      }));
}

TEST_F(IdleTick, RetiredOwnersAreReleasedAfterMoreThanOneSecond) {
    auto owner = [](int tag) { return std::make_shared<const int>(tag); };
    std::shared_ptr<const int> keep[4] = {owner(0), owner(1), owner(2), owner(3)};
    std::weak_ptr<const int> watch[4];
    for (int k = 0; k < 4; ++k) watch[k] = keep[k];
    // Entry times are in seconds. The release rule removes entries more than one second older than
    // the time passed in: at 100.0, the entries at 98.9 and 98.0 go and 99.0 stays.
    instance->retired = {{99.0, keep[0]}, {98.9, keep[1]}, {99.5, keep[2]}, {98.0, keep[3]}};
    for (auto& k : keep) k.reset();

    // Survivors keep their order, and a released entry drops the last owner of its object.
    instance->releaseRetired(100.0);
    ASSERT_EQ(instance->retired.size(), 2u);  // exactly one second old stays
    EXPECT_EQ(instance->retired[0].time, 99.0);
    EXPECT_EQ(instance->retired[1].time, 99.5);
    EXPECT_FALSE(watch[0].expired());
    EXPECT_TRUE(watch[1].expired());
    EXPECT_FALSE(watch[2].expired());
    EXPECT_TRUE(watch[3].expired());

    // The tick sweeps with the steady clock, with or without a page.
    for (Instance::Retired& r : instance->retired) r.time = -10.0;
    // A time far in the future stays, while the entries moved to -10 are released by the sweep in
    // `idle`, even though no page was made live.
    instance->retired.push_back({1e12, owner(4)});
    instance->idle();
    ASSERT_EQ(instance->retired.size(), 1u);
    EXPECT_EQ(instance->retired[0].time, 1e12);
    EXPECT_TRUE(watch[0].expired());
    EXPECT_TRUE(watch[2].expired());
}

}  // namespace
