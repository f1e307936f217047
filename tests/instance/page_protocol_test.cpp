/*
 * Tests the protocol through which the editor page talks to the instance. message consumes JSON
 * objects whose msg is "CORV" and answers each one with a __corvReply line carrying its call
 * number; other text is refused and yields no answer. The PageProtocol fixture resets the shared
 * platform double and builds an Instance on a RecordingHost that logs every plain parameter value.
 * Its post and ask helpers clear the host's records before each call, so only that call's lines
 * come back. The tests cover call-number conversion, unknown names, parameter mapping, gestures,
 * MIDI queueing and channels, display switches, the changelog, preset-name echoing, editor scale,
 * opening addresses and the manual, folder reveal and the JSON nesting limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/changelog.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/online_manual.h"
#include "tests/instance/platform_double.h"
#include "tests/instance/temp_folder.h"
#include "tests/instance/test_host.h"

using namespace corvalune;
namespace fs = std::filesystem;

namespace {

// Keeps the plain values the instance hands over exactly as they came, before
// the framework's own rounding hides a mistake.
class RecordingHost : public TestHost {
public:
    using TestHost::TestHost;
    // Records the index and the exact double before passing it on to TestHost.
    void setParamValue(int32_t index, double value) override {
        sets.emplace_back(index, value);
        TestHost::setParamValue(index, value);
    }
    // Pairs appended in call order; tests clear this before each call they check.
    std::vector<std::pair<int32_t, double>> sets;
};

// A MIDI event reduced to its four fields; the defaulted equality lets vectors of events compare
// directly.
struct Ev {
    int offset, status, data1, data2;
    bool operator==(const Ev&) const = default;
};

// Copies the host's queued Midi records, in order, into comparable Ev values.
std::vector<Ev> queued(const TestHost& host) {
    std::vector<Ev> events;
    for (const Midi& m : host.midi) events.push_back({m.offset, m.status, m.data1, m.data2});
    return events;
}

// Builds the call envelope; id is spliced in as raw JSON text, so a test can pass a number, a
// string, null, an array or an object as the call number.
std::string callText(const std::string& name, const std::string& args, const std::string& id = "1") {
    return R"({"msg":"CORV","id":)" + id + R"(,"name":")" + name + R"(","args":)" + args + "}";
}

struct PageProtocol : ::testing::Test {
    PageProtocol() { platformDouble().reset(); }

    RecordingHost host;
    // Declared after the host, so the host exists when the Instance is built from it.
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(host);

    // Posts one call as the page does and gives back every line the page got.
    std::vector<std::string> post(const std::string& text) {
        host.clearRecords();
        EXPECT_TRUE(instance->message(text)) << text;
        return host.lines;
    }
    // The answer line of one call with call number 1.
    std::string ask(const std::string& name, const std::string& args = "[]") {
        const std::vector<std::string> lines = post(callText(name, args));
        // Any count other than one line is returned in angle brackets, so the comparison fails
        // visibly.
        return lines.size() == 1 ? lines[0] : "<" + std::to_string(lines.size()) + " lines>";
    }
};

TEST_F(PageProtocol, TakesOnlyCallObjectsAndLeavesTheRestToTheFramework) {
    // None of these is a call object: another msg, a msg that is not a string or in the wrong
    // case, no msg, a non-object, broken or empty text, or invalid UTF-8; message must return
    // false and touch neither the host nor the page state.
    const char* refused[] = {
        R"({"msg":"SPVFUI","paramIdx":1,"value":0})",
        R"({"msg":5,"id":1,"name":"setLite"})",
        R"({"msg":"corv","id":1,"name":"setLite"})",
        R"({"id":1,"name":"setLite"})",
        R"([{"msg":"CORV","id":1,"name":"setLite"}])",
        R"("CORV")",
        "not JSON at all",
        R"({"msg":"CORV","id":1,"name":"setLite")",
        "",
        // Bytes that are not UTF-8 make the text something other than JSON.
        "{\"msg\":\"CORV\",\"id\":1,\"name\":\"setPresetName\",\"args\":[\"\xff\"]}",
    };
    for (const char* text : refused) {
        host.clearRecords();
        EXPECT_FALSE(instance->message(text)) << text;
        EXPECT_TRUE(host.calls.empty()) << text;
        EXPECT_FALSE(instance->pageLive) << text;
        EXPECT_EQ(instance->presetName, "") << text;
    }
    // The first call for the instance makes the page live.
    EXPECT_EQ(post(R"({"msg":"CORV","name":"setLite"})"), std::vector<std::string>{"__corvReply(0,true)"});
    EXPECT_TRUE(instance->pageLive);
}

TEST_F(PageProtocol, AnswersWithTheCallNumberAsThePageWroteIt) {
    // Numbers are cut toward zero and clamped to the 32-bit signed range, booleans give 1 and 0,
    // and strings, null, arrays and objects give 0: 4.9 gives 4, -0.5 gives 0, and 1e20 gives
    // 2147483647.
    const struct {
        const char* id;
        const char* written;
    } cases[] = {
        {"12", "12"},
        {"-3", "-3"},
        {"4.9", "4"},
        {"-4.9", "-4"},
        {"-0.5", "0"},
        {"true", "1"},
        {"false", "0"},
        {R"("12")", "0"},
        {"null", "0"},
        {"[7]", "0"},
        {"{}", "0"},
        {"2147483647", "2147483647"},
        {"1e20", "2147483647"},
        {"-1e20", "-2147483648"},
        {"18446744073709551615", "2147483647"},
        {"-9223372036854775808", "-2147483648"},
        {"1e308", "2147483647"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(post(callText("setLite", "[]", c.id)),
                  std::vector<std::string>{std::string("__corvReply(") + c.written + ",true)"})
            << c.id;
    // No "id" at all.
    EXPECT_EQ(post(R"({"msg":"CORV","name":"setLite","args":[]})"), std::vector<std::string>{"__corvReply(0,true)"});
}

TEST_F(PageProtocol, NamesNoCallHasAreAnsweredNull) {
    // An unknown name is still answered, and the answer keeps the call number 7.
    EXPECT_EQ(post(callText("noSuchCall", "[]", "7")), std::vector<std::string>{"__corvReply(7,null)"});
    EXPECT_EQ(ask("SetLite"), "__corvReply(1,null)");  // names are case-sensitive
    EXPECT_EQ(ask(""), "__corvReply(1,null)");
    // A name that is not a string, or no name, is answered null like an unknown one.
    EXPECT_EQ(post(R"({"msg":"CORV","id":3,"name":5})"), std::vector<std::string>{"__corvReply(3,null)"});
    EXPECT_EQ(post(R"({"msg":"CORV","id":3})"), std::vector<std::string>{"__corvReply(3,null)"});
    EXPECT_EQ(ask("setAudioBuffer", "[256]"), "__corvReply(1,null)");
    // Arguments that are not an array still let setLite run.
    EXPECT_EQ(ask("setLite", R"({"on":true})"), "__corvReply(1,true)");
}

TEST_F(PageProtocol, SetParamMapsTheNormalisedPositionToAPlainValue) {
    // Positions beyond 0-1 are clamped to the ends, and a value that is not a number, or no value,
    // counts as 0, which gives the bottom of the range, 20 for the cutoff.
    const struct {
        const char* args;
        const char* id;
        double plain;
    } cases[] = {
        {R"(["osc1On",0.5])", "osc1On", 1},  // a toggle: halves away from zero
        {R"(["osc1On",0.49])", "osc1On", 0},
        {R"(["osc1Mode",0.25])", "osc1Mode", 1},  // a choice of three at exactly 0.5
        {R"(["osc1Mode",0.24])", "osc1Mode", 0},
        {R"(["osc1Mode",0.75])", "osc1Mode", 2},
        {R"(["osc1Wave",0.5])", "osc1Wave", 20},
        {R"(["osc1Pitch",0.75])", "osc1Pitch", 12},  // stepped continuous
        {R"(["osc1Pitch",0.51])", "osc1Pitch", 0},
        {R"(["osc1Pitch",0.52])", "osc1Pitch", 1},
        {R"(["osc1PdResonance",0.5])", "osc1PdResonance", 4.75},         // skew 2: 1 + 15 x 0.25
        {R"(["osc1Filter1Cutoff",0.5])", "osc1Filter1Cutoff", 1268.75},  // skew 4: 20 + 19980 / 16
        {R"(["osc1Level",0.25])", "osc1Level", 0.25},
        {R"(["osc1Filter1Cutoff",1.7])", "osc1Filter1Cutoff", 20000},  // beyond the ends
        {R"(["osc1Filter1Cutoff",-0.2])", "osc1Filter1Cutoff", 20},
        {R"(["osc1Filter1Cutoff",1e300])", "osc1Filter1Cutoff", 20000},
        {R"(["osc1Filter1Cutoff",-1e300])", "osc1Filter1Cutoff", 20},
        {R"(["osc1Filter1Cutoff","0.5"])", "osc1Filter1Cutoff", 20},  // not a number: 0
        {R"(["osc1Filter1Cutoff",true])", "osc1Filter1Cutoff", 20},
        {R"(["osc1Filter1Cutoff"])", "osc1Filter1Cutoff", 20},
        {R"(["osc8VelHigh",0.5])", "osc8VelHigh", 64},    // 1 + 126 x 0.5 = 64
        {R"(["osc8VelHigh",0.504])", "osc8VelHigh", 65},  // 64.504 rounds up
    };
    for (const auto& c : cases) {
        host.sets.clear();
        EXPECT_EQ(ask("setParam", c.args), "__corvReply(1,true)") << c.args;
        const int32_t index = paramIndex(c.id);
        ASSERT_EQ(host.sets.size(), 1u) << c.args;
        EXPECT_EQ(host.sets[0].first, index) << c.args;
        // Exact equality on the double holds because the recording host keeps the value before any
        // rounding.
        EXPECT_EQ(host.sets[0].second, c.plain) << c.args;
        // What the page now knows is what the host reports for it.
        EXPECT_EQ(instance->lastValues[index], host.paramNormalized(index)) << c.args;
    }
    // Unknown ids, ids of another type and ids hiding a NUL byte change nothing.
    for (const char* args :
         {R"(["nope",1])", R"([5,1])", "[]", R"(["osc1On\u0000x",1])", R"(["osc1on",1])", R"({"id":"osc1On"})"}) {
        // None of these names a parameter exactly, so the call answers true but sets nothing.
        host.sets.clear();
        EXPECT_EQ(ask("setParam", args), "__corvReply(1,true)") << args;
        EXPECT_TRUE(host.sets.empty()) << args;
    }
}

TEST_F(PageProtocol, GesturesReachTheHostForKnownIdsOnly) {
    const int32_t level = paramIndex("osc2Level");
    EXPECT_EQ(ask("gestureBegin", R"(["osc2Level"])"), "__corvReply(1,true)");
    // A known id sends the gesture with its parameter index to the host, followed by runInPage.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"gestureBegin(" + std::to_string(level) + ")", "runInPage"}));
    EXPECT_EQ(ask("gestureEnd", R"(["osc2Level"])"), "__corvReply(1,true)");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"gestureEnd(" + std::to_string(level) + ")", "runInPage"}));
    for (const char* name : {"gestureBegin", "gestureEnd"})
        for (const char* args : {R"(["nope"])", "[3]", "[]"}) {
            EXPECT_EQ(ask(name, args), "__corvReply(1,true)");
            // Unknown or non-string ids reach the host only as runInPage.
            EXPECT_EQ(host.calls, std::vector<std::string>{"runInPage"}) << name << args;
        }
}

TEST_F(PageProtocol, KeysAndControllersAreQueuedAsMidi) {
    // Notes are cut toward zero and clamped to 0-127, with velocity 100 on and 0 off. Bend maps
    // -1..1 onto 14 bits sent low then high: 0 is 0x2000 (0, 64), 0.5 is 0x3000 (0, 96), 1 stops
    // at 127, 127. The wheel is controller 1, with 0.5 giving 63. A non-number counts as 0.
    const struct {
        const char* name;
        const char* args;
        Ev event;
    } cases[] = {
        {"noteOn", "[60.9]", {0, 0x90, 60, 100}},   {"noteOn", "[200]", {0, 0x90, 127, 100}},
        {"noteOn", R"(["60"])", {0, 0x90, 0, 100}}, {"noteOn", "[]", {0, 0x90, 0, 100}},
        {"noteOn", "[-5]", {0, 0x90, 0, 100}},      {"noteOn", "[1e20]", {0, 0x90, 127, 100}},
        {"noteOn", "[-1e20]", {0, 0x90, 0, 100}},   {"noteOff", "[64]", {0, 0x80, 64, 0}},
        {"noteOff", "[127.99]", {0, 0x80, 127, 0}}, {"pitchBend", "[1]", {0, 0xE0, 127, 127}},
        {"pitchBend", "[0]", {0, 0xE0, 0, 64}},     {"pitchBend", "[-1]", {0, 0xE0, 0, 0}},
        {"pitchBend", "[-5]", {0, 0xE0, 0, 0}},     {"pitchBend", "[0.5]", {0, 0xE0, 0, 96}},
        {"pitchBend", "[-0.25]", {0, 0xE0, 0, 48}}, {"pitchBend", "[1e20]", {0, 0xE0, 127, 127}},
        {"pitchBend", "[true]", {0, 0xE0, 0, 64}},  {"modWheel", "[1]", {0, 0xB0, 1, 127}},
        {"modWheel", "[0.5]", {0, 0xB0, 1, 63}},    {"modWheel", "[2]", {0, 0xB0, 1, 127}},
        {"modWheel", "[-1]", {0, 0xB0, 1, 0}},      {"modWheel", "[true]", {0, 0xB0, 1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ask(c.name, c.args), "__corvReply(1,true)") << c.name << c.args;
        // Each call queues exactly one event, at offset 0.
        EXPECT_EQ(queued(host), std::vector<Ev>{c.event}) << c.name << c.args;
    }
    // On the channel listened to, so the block's filter lets them through.
    ask("setMidiChannel", "[5]");
    EXPECT_EQ(ask("noteOn", "[60]"), "__corvReply(1,true)");
    EXPECT_EQ(queued(host), (std::vector<Ev>{Ev{0, 0x94, 60, 100}}));
    ask("pitchBend", "[0]");
    EXPECT_EQ(queued(host), (std::vector<Ev>{Ev{0, 0xE4, 0, 64}}));
    ask("modWheel", "[1]");
    EXPECT_EQ(queued(host), (std::vector<Ev>{Ev{0, 0xB4, 1, 127}}));
}

TEST_F(PageProtocol, MidiChannelSelectsAndReleasesTheHeldNotes) {
    // The channel is cut toward zero and clamped to 0-16, and a non-number counts as 0; a
    // different channel requests that held notes be released, while repeating the current one does
    // not.
    const struct {
        const char* args;
        int32_t channel;
        bool releases;
    } cases[] = {
        {"[5]", 5, true},   {"[5]", 5, false},    {"[20]", 16, true},    {"[-1]", 0, true},
        {"[3.9]", 3, true}, {"[1e20]", 16, true}, {R"(["5"])", 0, true}, {"[]", 0, false},
    };
    for (const auto& c : cases) {
        instance->notesOffRequest = false;
        EXPECT_EQ(ask("setMidiChannel", c.args), "__corvReply(1,true)") << c.args;
        EXPECT_EQ(instance->midiChannel.load(), c.channel) << c.args;
        EXPECT_EQ(instance->notesOffRequest.load(), c.releases) << c.args;
    }

    // In a plug-in host every channel is listened to, whatever is asked.
    ask("setMidiChannel", "[7]");
    host.standalone = false;
    instance->notesOffRequest = false;
    ask("setMidiChannel", "[9]");
    // Outside standalone the channel is forced to 0, and the change from 7 to 0 still requests a
    // release.
    EXPECT_EQ(instance->midiChannel.load(), 0);
    EXPECT_TRUE(instance->notesOffRequest.load());

    // The next block starts by releasing every voice.
    host.standalone = true;
    // Channel 0 lets both notes in, so the first block leaves notes sounding; switching to channel
    // 2 sets the request, and the next block, with no events, silences them and clears the
    // request.
    ask("setMidiChannel", "[0]");
    std::vector<float> left(64), right(64);
    Midi play[] = {{0, 0x90, 60, 100}, {0, 0x90, 64, 100}};
    instance->process(left.data(), right.data(), 64, play, 2, 0, 0, false, nullptr, 0);
    EXPECT_NE(instance->soundingNotes[0].load(), 0u);
    ask("setMidiChannel", "[2]");
    instance->process(left.data(), right.data(), 64, nullptr, 0, 0, 0, false, nullptr, 0);
    EXPECT_EQ(instance->soundingNotes[0].load(), 0u);
    EXPECT_FALSE(instance->notesOffRequest.load());
}

TEST_F(PageProtocol, SwitchesForMovesScopeAndMeter) {
    instance->lastMoves = "{\"osc1Level\":0.5}";
    EXPECT_EQ(ask("setShowMoves"), "__corvReply(1,true)");
    EXPECT_TRUE(instance->showMoves);
    EXPECT_TRUE(instance->synth.page.showMoves.load());
    // Turning moves on empties the last moves text.
    EXPECT_EQ(instance->lastMoves, "");
    ask("setShowMoves", "[false]");
    EXPECT_FALSE(instance->showMoves);
    EXPECT_FALSE(instance->synth.page.showMoves.load());
    ask("setShowMoves", "[0]");  // not a boolean: the default
    EXPECT_TRUE(instance->showMoves);

    instance->meterOn = false;
    // The name "off" gives 0, "scope" gives 1, and "spectrum" or "waterfall" gives 2, while a
    // missing, non-string or differently cased name gives 1; the spectrum flag is true unless the
    // second argument is the boolean false.
    const struct {
        const char* args;
        int32_t mode;
        bool withSpectrum;
    } scopes[] = {
        {R"(["waterfall"])", 2, true},
        {R"(["off",false])", 0, false},
        {R"(["spectrum",true])", 2, true},
        {R"(["scope",false])", 1, false},
        {"[]", 1, true},
        {"[5,0]", 1, true},
        {R"(["Off"])", 1, true},
    };
    for (const auto& c : scopes) {
        EXPECT_EQ(ask("setScope", c.args), "__corvReply(1,true)") << c.args;
        EXPECT_EQ(instance->scopeMode.load(), c.mode) << c.args;
        EXPECT_EQ(instance->scopeWithSpectrum.load(), c.withSpectrum) << c.args;
    }
    EXPECT_FALSE(instance->meterOn.load());  // the meter has its own switch

    // With no argument the meter turns on; only the boolean false turns it off, so the string
    // "false" turns it on.
    EXPECT_EQ(ask("setMeter"), "__corvReply(1,true)");
    EXPECT_TRUE(instance->meterOn.load());
    ask("setMeter", "[false]");
    EXPECT_FALSE(instance->meterOn.load());
    ask("setMeter", R"(["false"])");
    EXPECT_TRUE(instance->meterOn.load());
}

TEST_F(PageProtocol, ChangelogComesAsOneJsonString) {
    const std::string line = ask("requestChangelog", "[1,2]");
    const std::string head = "__corvReply(1,";
    ASSERT_EQ(line.compare(0, head.size(), head), 0);
    ASSERT_EQ(line.back(), ')');
    // Strips the reply wrapper and parses what is left, which must be one JSON string equal to the
    // changelog text.
    const nlohmann::json text = nlohmann::json::parse(line.substr(head.size(), line.size() - head.size() - 1));
    ASSERT_TRUE(text.is_string());
    EXPECT_EQ(text.get<std::string>(), std::string(changelog()));
    EXPECT_EQ(line.find('\n'), std::string::npos);  // one line for all its lines
}

TEST_F(PageProtocol, PresetNameAndParametersFromThePageAreNotEchoed) {
    ask("setLite");
    // ask already cleared the host's records before this tick, so the full update it sends is
    // dropped when the next ask clears them again.
    instance->idle();  // the first live tick tells the page everything
    EXPECT_EQ(ask("setPresetName", R"(["Dusk Pad"])"), "__corvReply(1,true)");
    EXPECT_EQ(instance->presetName, "Dusk Pad");
    // lastPresetName tracks what the page already knows, so the next tick sends no preset event.
    EXPECT_EQ(instance->lastPresetName, "Dusk Pad");
    EXPECT_EQ(ask("setParam", R"(["osc1Level",0.25])"), "__corvReply(1,true)");
    host.clearRecords();
    instance->idle();
    // The tick sends no line at all, neither the name nor the parameter the page set itself.
    EXPECT_TRUE(host.lines.empty()) << host.lines.front();

    ask("setPresetName", "[5]");  // not a string: the empty name
    EXPECT_EQ(instance->presetName, "");
}

TEST_F(PageProtocol, ScaleResizesTheEditorWithinItsBounds) {
    // With a width and a height, both are multiplied by the scale and rounded: 1600 x 1000 at 1.25
    // gives 2000 x 1250, and 1541 x 969 at 0.75 gives 1156 x 727. A scale that is not a number
    // acts as 1. A tiny scale stops at 770 x 484, half the 1540 x 968 that no arguments give, and
    // extremes stop at 3480 x 1936.
    const struct {
        const char* args;
        int32_t width, height;
    } cases[] = {
        {"[2,2000,500]", 3480, 1936},
        {"[0.1]", 770, 484},
        {"[]", 1540, 968},
        {"[1.25,1600,1000]", 2000, 1250},
        {"[0.75,1541,969]", 1156, 727},
        {R"(["2",1740,1068])", 1740, 1068},
        {"[1e20,1e20,-1e20]", 3480, 1936},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ask("setScale", c.args), "__corvReply(1,true)") << c.args;
        // Each call resizes the editor exactly once.
        EXPECT_EQ(host.count("resizeEditor"), 1) << c.args;
        EXPECT_EQ(host.editorWidth, c.width) << c.args;
        EXPECT_EQ(host.editorHeight, c.height) << c.args;
    }
}

TEST_F(PageProtocol, OpensOnlyWebAndMailAddresses) {
    const char* opened[] = {"https://example.com/a?b=c", "mailto:someone@example.com"};
    // Plain http, other schemes, an upper-case scheme, a leading space, a path, shell text and the
    // empty string all answer true yet open nothing, as does a non-string argument.
    const char* refused[] = {"http://example.com",
                             "ftp://example.com/file",
                             "file:///etc/passwd",
                             "javascript:alert(1)",
                             "HTTPS://example.com",
                             " https://example.com",
                             "/Applications/Calculator.app",
                             "; rm -rf ~",
                             ""};
    for (const char* url : opened)
        EXPECT_EQ(ask("openUrl", nlohmann::json::array({url}).dump()), "__corvReply(1,true)");
    for (const char* url : refused)
        EXPECT_EQ(ask("openUrl", nlohmann::json::array({url}).dump()), "__corvReply(1,true)") << url;
    EXPECT_EQ(ask("openUrl", "[5]"), "__corvReply(1,true)");
    // Only the two accepted addresses reach the platform, in order, and nothing is opened as a
    // file.
    EXPECT_EQ(platformDouble().openedUrls, std::vector<std::string>(std::begin(opened), std::end(opened)));
    EXPECT_TRUE(platformDouble().openedFiles.empty());
}

TEST_F(PageProtocol, ManualOpensFromTheResourcesOrOnline) {
    TempFolder resources;
    ASSERT_FALSE(resources.path.empty());
    host.resources = resources.path;
    EXPECT_EQ(ask("openManual"), "__corvReply(1,true)");
    // With no manual in the resources folder, the online address is opened instead.
    EXPECT_EQ(platformDouble().openedUrls, std::vector<std::string>{kOnlineManualUrl});
    EXPECT_TRUE(platformDouble().openedFiles.empty());

    fs::create_directories(resources.path + "/manual");
    std::ofstream(resources.path + "/manual/index.html") << "<html></html>";
    platformDouble().reset();
    EXPECT_EQ(ask("openManual"), "__corvReply(1,true)");
    // Once manual/index.html exists under resources, that file is opened and no address is.
    EXPECT_EQ(platformDouble().openedFiles, std::vector<std::string>{resources.path + "/manual/index.html"});
    EXPECT_TRUE(platformDouble().openedUrls.empty());
}

TEST(PageProtocolFolders, RevealRemakesTheMediaFolders) {
    platformDouble().reset();
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    const std::string data = temp.path + "/Halvorn/Corvalune";
    // The host gets only a data path, nested a few folders deep inside the temporary folder.
    TestHost host(data);
    auto instance = std::make_unique<Instance>(host);
    fs::remove_all(data);  // the user threw them away
    EXPECT_TRUE(instance->message(callText("revealWavetables", "[]", "4")));
    EXPECT_TRUE(instance->message(callText("revealSamples", "[]", "5")));
    // Each reveal answers true, recreates its folder and hands it to the platform double, in call
    // order.
    EXPECT_EQ(host.lines, (std::vector<std::string>{"__corvReply(4,true)", "__corvReply(5,true)"}));
    EXPECT_EQ(platformDouble().revealedFolders, (std::vector<std::string>{data + "/Wavetables", data + "/Samples"}));
    EXPECT_TRUE(fs::is_directory(data + "/Wavetables"));
    EXPECT_TRUE(fs::is_directory(data + "/Samples"));
}

TEST_F(PageProtocol, NestingDeeperThanTheLimitIsRefusedWithAnAnswer) {
    // nested(n) opens and closes n arrays, so its depth is exactly n.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The envelope is one level; its arguments may use the other 63.
    host.clearRecords();
    EXPECT_TRUE(instance->message(callText("setLite", nested(kMaxJsonDepth - 1))));
    // Deeper, the call is not run, but the page's promise still settles: with
    // the answer the call gives when it cannot be done.
    EXPECT_TRUE(instance->message(callText("setLite", nested(kMaxJsonDepth), "2")));
    EXPECT_TRUE(instance->message(callText("savePreset", "[{\"name\":\"Deep\",\"values\":" + nested(200000) + "}]", "3")));
    EXPECT_TRUE(instance->message(callText("setOscSample", "[0,\"x.wav\"," + nested(kMaxJsonDepth) + "]", "4")));
    EXPECT_TRUE(instance->message(R"({"id":5,"name":"exportPreset","extra":)" + nested(kMaxJsonDepth) +
                                  R"(,"msg":"CORV","args":["a","b"]})"));
    EXPECT_TRUE(instance->message("{\"msg\":\"CORV\",\"args\":" + nested(200000) + "}"));
    // What is no call stays unconsumed, however deep.
    EXPECT_FALSE(instance->message(std::string(100000, '[')));
    EXPECT_FALSE(instance->message("{\"msg\":\"PAGE\",\"id\":6,\"args\":" + nested(200000) + "}"));
    EXPECT_FALSE(instance->message("{\"msg\":\"CORV\",\"id\":7,\"args\":" + nested(200000)));
    EXPECT_EQ(host.lines, (std::vector<std::string>{"__corvReply(1,true)", "__corvReply(2,null)",
                                                    "__corvReply(3,false)", "__corvReply(4,\"failed\")",
                                                    "__corvReply(5,false)", "__corvReply(0,null)"}));
    // No refused call opened a panel or decoded a file.
    EXPECT_TRUE(platformDouble().panels.empty());
    EXPECT_TRUE(platformDouble().decodedPaths.empty());

    // Arguments handed to call() directly are held to the same limit: too deep
    // counts as missing.
    host.sets.clear();
    // The outer argument array adds one level, so nested(kMaxJsonDepth) inside it is one level too
    // deep, while one level fewer passes and sets the parameter.
    instance->call(2, "setParam", "[\"osc1Level\",0.5," + nested(kMaxJsonDepth) + "]");
    ASSERT_TRUE(host.sets.empty());
    instance->call(2, "setParam", "[\"osc1Level\",0.5," + nested(kMaxJsonDepth - 1) + "]");
    EXPECT_EQ(host.sets.size(), 1u);
}

}  // namespace
