/*
 * Tests the plugin adapter's side of the page protocol: JSON text goes in through
 * OnMessageFromWebView, and the results are read back from parameter values, the MIDI queue from
 * the editor, the recorded hook calls and the lines the plugin sends to the page, collected in
 * plug.page. The fixture makes one plugin per test, and helpers snapshot every parameter, pop page
 * MIDI, render 64-frame blocks and read the sounding-note bitmask. Audio tests must call
 * startAudio before render.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/iplug/base64.h"
#include "app/iplug/param.h"
#include "engine/core/param_catalogue.h"
#include "instance/json_text.h"
#include "tests/app/recorded_plugin.h"

using corvalune::kParamCount;

namespace {

// Also records what reaches the hooks that the framework's page messages end in.
class HookedCorvalune : public RecordedCorvalune {
public:
    using RecordedCorvalune::RecordedCorvalune;
    bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* data) override {
        // The payload is taken as dataSize raw bytes, so it need not end in a zero; null data is
        // recorded as empty text.
        const std::string text = data ? std::string(static_cast<const char*>(data), dataSize) : "";
        hooks.push_back("message " + std::to_string(msgTag) + " " + std::to_string(ctrlTag) + " " + text);
        return false;
    }
    bool OnKeyDown(const iplug::IKeyPress& key) override {
        hooks.push_back(keyText("down", key));
        return false;
    }
    bool OnKeyUp(const iplug::IKeyPress& key) override {
        hooks.push_back(keyText("up", key));
        return false;
    }
    // The modifier letters are joined without spaces, so Shift with Alt gives "SA", and no
    // modifier leaves a trailing space after the text.
    static std::string keyText(const char* kind, const iplug::IKeyPress& key) {
        return std::string(kind) + " " + std::to_string(key.vk) + " " + key.utf8 + " " + (key.S ? "S" : "") +
               (key.C ? "C" : "") + (key.A ? "A" : "");
    }
    // Hook calls in arrival order, so a test can check both which calls happened and their order.
    std::vector<std::string> hooks;
};

class PageProtocolFrameworkTest : public ::testing::Test {
protected:
    // Declared before plug, so it is constructed first and destroyed last.
    TempDataHome dataHome;
    HookedCorvalune plug{iplug::InstanceInfo{}};

    // A full snapshot of indices 0 to kParamCount - 1, so comparing two snapshots catches a change
    // to any parameter.
    std::vector<double> values() {
        std::vector<double> v(kParamCount);
        for (int i = 0; i < kParamCount; ++i) v[i] = plug.GetParam(i)->Value();
        return v;
    }
    void send(const std::string& text) { plug.OnMessageFromWebView(text.c_str()); }
    // found reports whether Pop took a message; when it is false, msg is only default-constructed.
    iplug::IMidiMsg popPageMidi(bool& found) {
        iplug::IMidiMsg msg;
        found = plug.midiFromEditor.Pop(msg);
        return msg;
    }
    // Renders a few 64-frame blocks through the adapter.
    void render(int blocks) {
        // Two output channels and no inputs; each call renders 64 frames.
        std::vector<double> left(64), right(64);
        double* outputs[2] = {left.data(), right.data()};
        for (int b = 0; b < blocks; ++b) plug.AppProcess(nullptr, outputs, 64);
    }
    void startAudio() {
        // The block size is set before OnReset, so the reset sees it.
        plug.SetBlockSize(64);
        plug.OnReset();
    }
    bool sounding(int note) {
        // 64 notes per word, so note 60 is bit 60 of word 0 and note 70 is bit 6 of word 1.
        return (plug.instance.soundingNotes[note / 64].load() >> (note % 64)) & 1;
    }
};

}  // namespace

TEST_F(PageProtocolFrameworkTest, ThePageGetsTheParameterListOnceLoaded) {
    plug.OnPageLoaded();
    ASSERT_EQ(plug.page.size(), 1u);
    // SAMFD(-1, <length + 1>, '<base64>')
    const std::string line = plug.page[0];
    const std::string head = "SAMFD(-1, ";
    ASSERT_EQ(line.rfind(head, 0), 0u) << line.substr(0, 80);
    const size_t quote = line.find(", '", head.size());
    ASSERT_NE(quote, std::string::npos);
    ASSERT_EQ(line.substr(line.size() - 2), "')");
    // The payload starts after ", '" (quote + 3) and stops before the closing "')", which gives a
    // length of size − quote − 5.
    const std::string base64 = line.substr(quote + 3, line.size() - quote - 5);
    // The number sent is the base64 length plus one, not the decoded length.
    EXPECT_EQ(line.substr(head.size(), quote - head.size()), std::to_string(base64.size() + 1));
    const std::vector<uint8_t> bytes = iplug::Base64Decode(base64);
    const std::string text(bytes.begin(), bytes.end());
    // Encoding the decoded bytes again must give the same text, so no characters were dropped or
    // mangled.
    EXPECT_EQ(iplug::Base64Encode(bytes.data(), bytes.size()), base64);  // whole, nothing cut

    const nlohmann::json list = corvalune::parseJson(text);
    ASSERT_TRUE(list.is_object());
    EXPECT_EQ(list["id"], "params");
    ASSERT_EQ(list["params"].size(), size_t(kParamCount));
    for (int i = 0; i < kParamCount; ++i) {
        const nlohmann::json& p = list["params"][i];
        const iplug::IParam& param = *plug.GetParam(i);
        // Exactly the eight members checked below, and nothing more.
        ASSERT_EQ(p.size(), 8u) << i;
        EXPECT_EQ(p["id"], i);
        EXPECT_EQ(p["name"], param.GetName());
        EXPECT_EQ(p["rate"], "control");
        EXPECT_EQ(p["type"], param.Type() == iplug::IParam::kTypeBool   ? "bool"
                             : param.Type() == iplug::IParam::kTypeEnum ? "enum"
                                                                        : "float");
        EXPECT_EQ(p["display_type"], param.GetDisplayType());
        // Numbers carry six decimals, so rounding can move them by at most 5e-7.
        EXPECT_NEAR(p["min"].get<double>(), param.GetMin(), 5e-7);
        EXPECT_NEAR(p["max"].get<double>(), param.GetMax(), 5e-7);
        EXPECT_NEAR(p["default"].get<double>(), param.GetDefault(), 5e-7);
    }
    // Six decimals in the JSON library's own number format, members in key order.
    const int cutoff = corvalune::paramIndex("osc1Filter1Cutoff");
    EXPECT_EQ(corvalune::dumpJson(list["params"][cutoff]),
              "{\"default\":20000.0,\"display_type\":6,\"id\":66,\"max\":20000.0,\"min\":20.0,"
              "\"name\":\"Osc 1 Filter A cutoff\",\"rate\":\"control\",\"type\":\"float\"}");
    EXPECT_EQ(list["params"][corvalune::paramIndex("osc1Grain")]["display_type"], 4);
    // The default is printed in its shortest form, not padded to six decimals.
    EXPECT_EQ(list["params"][corvalune::paramIndex("osc1Grain")]["default"].dump(), "0.12");

    // Then the page is live, and the next idle tick sends it the instance's events.
    EXPECT_TRUE(plug.instance.pageLive);
    // Events go out on the idle tick, not when the page is loaded.
    plug.OnTimer();
    ASSERT_GT(plug.page.size(), 1u);
    EXPECT_EQ(plug.page[1].rfind("__corvEvent('", 0), 0u);
}

TEST_F(PageProtocolFrameworkTest, ParameterEditsFromThePage) {
    const int on = 1;
    // Values are normalised, clamped to 0..1 and then shaped: 0.5 squared is 0.25, which maps to 1
    // + 0.25 × 49 = 13.25, while 7 clamps to 50 and −3 clamps to 1.
    const int density = corvalune::paramIndex("osc1Density");  // 1..50, skew 2
    const struct {
        const char* text;
        int index;
        double expected;
    } cases[] = {
        {R"({"msg":"SPVFUI","paramIdx":1,"value":0})", on, 0},
        {R"({"msg":"SPVFUI","paramIdx":1.9,"value":true})", on, 1},  // cut toward zero; true is 1
        {R"({"msg":"SPVFUI","paramIdx":true,"value":0.2})", on, 0},
        {R"({"msg":"SPVFUI","paramIdx":11,"value":0.5})", density, 1 + 0.25 * 49},
        {R"({"msg":"SPVFUI","paramIdx":11,"value":7})", density, 50},
        {R"({"msg":"SPVFUI","paramIdx":11,"value":-3})", density, 1},
    };
    // The case texts use the literal index 11, so this checks that the catalogue really puts
    // density there.
    ASSERT_EQ(density, 11);
    // The cases run in order. The third one turns parameter 1 from 1 back to 0, which shows that a
    // true index counts as 1.
    for (const auto& c : cases) {
        send(c.text);
        EXPECT_NEAR(plug.GetParam(c.index)->Value(), c.expected, 1e-9) << c.text;
    }

    // What the catalogue does not hold, or what is not a parameter edit, changes nothing.
    const std::vector<double> before = values();
    // Rejected inputs include out-of-range indices, an overflowing number, a string index, a
    // missing or string value, and the begin/end change messages. None of them may change a value.
    for (const char* text : {R"({"msg":"SPVFUI","paramIdx":5000,"value":0})",
                             R"({"msg":"SPVFUI","paramIdx":-1,"value":0})",
                             R"({"msg":"SPVFUI","paramIdx":1197,"value":0})",
                             R"({"msg":"SPVFUI","paramIdx":1e400,"value":0})",
                             R"({"msg":"SPVFUI","paramIdx":"1","value":0})",
                             R"({"msg":"SPVFUI","paramIdx":11})",
                             R"({"msg":"SPVFUI","paramIdx":11,"value":"0"})",
                             R"({"msg":"BPCFUI","paramIdx":11})",
                             R"({"msg":"EPCFUI","paramIdx":11})",
                             R"({"msg":"EPCFUI","paramIdx":99999})"}) {
        send(text);
        EXPECT_EQ(values(), before) << text;
    }
}

// Each byte is cut toward zero and then reduced modulo 256. For example, 400 becomes 144, −1 and
// −257 become 255, 2^64 − 1 becomes 255, 1e20 (a multiple of 2^20) becomes 0, and true becomes 1.
TEST_F(PageProtocolFrameworkTest, MidiFromThePage) {
    const struct {
        const char* text;
        uint8_t status, data1, data2;
    } cases[] = {
        {R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60,"dataByte2":100})", 144, 60, 100},
        {R"({"msg":"SMMFUI","statusByte":400.7,"dataByte1":-1,"dataByte2":true})", 144, 255, 1},
        {R"({"msg":"SMMFUI","statusByte":18446744073709551615,"dataByte1":-257,"dataByte2":1e20})", 255, 255, 0},
    };
    for (const auto& c : cases) {
        send(c.text);
        bool found = false;
        const iplug::IMidiMsg msg = popPageMidi(found);
        ASSERT_TRUE(found) << c.text;
        // Page MIDI always carries offset 0.
        EXPECT_EQ(msg.offset, 0);
        EXPECT_EQ(msg.status, c.status) << c.text;
        EXPECT_EQ(msg.data1, c.data1) << c.text;
        EXPECT_EQ(msg.data2, c.data2) << c.text;
    }
    // A missing byte, a string byte or a null byte means nothing is queued.
    for (const char* text : {R"({"msg":"SMMFUI","statusByte":144})",
                             R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60,"dataByte2":"100"})",
                             R"({"msg":"SMMFUI","statusByte":null,"dataByte1":60,"dataByte2":100})"}) {
        send(text);
        EXPECT_EQ(plug.midiFromEditor.ElementsAvailable(), 0u) << text;
    }
}

TEST_F(PageProtocolFrameworkTest, PageMidiPlaysAtTheNextBlockThroughTheChannelFilter) {
    startAudio();
    const std::string middleC = R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60,"dataByte2":100})";
    // Settings 0 and 1 let the status 144 note sound; setting 2 keeps it silent.
    for (int channel : {0, 1, 2}) {
        plug.instance.midiChannel = channel;
        send(middleC);
        render(1);
        EXPECT_EQ(sounding(60), channel != 2) << "channel setting " << channel;
        // The note off leaves the next round starting in silence.
        send(R"({"msg":"SMMFUI","statusByte":128,"dataByte1":60,"dataByte2":0})");
        render(1);
    }
}

TEST_F(PageProtocolFrameworkTest, TaggedDataAndKeysReachOnlyTheirHooks) {
    const std::vector<double> before = values();
    // ctrlTag −4.5 is cut to −4, and the base64 data reaches the hook decoded.
    send(R"({"msg":"SAMFUI","msgTag":3,"ctrlTag":-4.5,"data":"aGVsbG8="})");
    send(R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":2})");
    // Data that is missing or not a string still reaches the hook, with empty payload text.
    send(R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":2,"data":5})");
    send(R"({"msg":"SAMFUI","msgTag":1})");  // ignored
    send(R"({"msg":"SKPFUI","keyCode":65,"utf8":"a","S":true,"C":false,"A":true,"isUp":false})");
    // The expected text shows utf8 cut to four characters, so "Enter" arrives as "Ente".
    send(R"({"msg":"SKPFUI","keyCode":13,"utf8":"Enter","S":false,"C":true,"A":false,"isUp":true})");
    // S is 1, not a boolean, so the whole key press is dropped.
    send(R"({"msg":"SKPFUI","keyCode":65,"utf8":"a","S":1,"C":false,"A":false,"isUp":false})");  // ignored
    EXPECT_EQ(plug.hooks, (std::vector<std::string>{"message 3 -4 hello", "message 1 2 ", "message 1 2 ",
                                                     "down 65 a SA", "up 13 Ente C"}));
    // Tagged data and keys reach only the hooks: no parameter changes, no page line and no MIDI.
    EXPECT_EQ(values(), before);
    EXPECT_TRUE(plug.page.empty());
    EXPECT_EQ(plug.midiFromEditor.ElementsAvailable(), 0u);
}

TEST_F(PageProtocolFrameworkTest, MalformedTextsAreIgnored) {
    const std::vector<double> before = values();
    // 100000 levels of nesting, which must not crash or change anything.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& text : std::vector<std::string>{"", "not json", "[1,2]", "\"SPVFUI\"", "{\"msg\":5}",
                                                            "{\"msg\":\"NOPE\",\"paramIdx\":1,\"value\":0}",
                                                            "{\"msg\":\"SPVFUI\",\"paramIdx\":1,\"value\":0", deep,
                                                            "{\"msg\":\"SPVFUI\",\"paramIdx\":1,\"value\":0}\xff"}) {
        send(text);
        EXPECT_EQ(values(), before) << text.substr(0, 40);
    }
    // A null pointer is accepted as well and produces no output.
    plug.OnMessageFromWebView(nullptr);
    EXPECT_TRUE(plug.page.empty());
    EXPECT_TRUE(plug.hooks.empty());
}

TEST_F(PageProtocolFrameworkTest, InstanceCallsGoToTheInstanceFirst) {
    // An unknown call name still gets a reply, with null, under the same id.
    send(R"({"msg":"CORV","id":7,"name":"nope"})");
    ASSERT_EQ(plug.page.size(), 1u);
    EXPECT_EQ(plug.page[0], "__corvReply(7,null)");
    // setParam takes the parameter by name and replies true; osc1On is index 1.
    send(R"({"msg":"CORV","id":8,"name":"setParam","args":["osc1On",0]})");
    EXPECT_EQ(plug.page.back(), "__corvReply(8,true)");
    EXPECT_EQ(plug.GetParam(1)->Value(), 0.0);
}

TEST_F(PageProtocolFrameworkTest, DeviceMidiIsEchoedToThePageAtTheNextIdleTick) {
    startAudio();
    // The first tick flushes events the instance already had, so the checks below see only new
    // lines.
    plug.OnEditorOpened();
    plug.OnTimer();  // the first tick's events
    plug.page.clear();

    // A note on from an input port, and a system-exclusive message, which is not echoed.
    plug.deviceMidiQueue.Push({0, 0x90, 60, 100});
    // A system-exclusive entry is queued to show that such entries are never echoed.
    iplug::SysExEntry sysEx;
    sysEx.size = 6;
    plug.deviceSysExQueue.Push(sysEx);
    // Rendering alone sends nothing; the echo waits for the timer.
    render(1);
    EXPECT_TRUE(plug.page.empty());
    plug.OnTimer();
    ASSERT_FALSE(plug.page.empty());
    EXPECT_EQ(plug.page[0], "SMMFD(144, 60, 100)");  // before the instance's own events
    for (size_t i = 1; i < plug.page.size(); ++i) EXPECT_EQ(plug.page[i].rfind("__corvEvent('", 0), 0u) << plug.page[i];

    // Both queues hold 32: the rest is dropped, in order.
    plug.page.clear();
    int accepted = 0;
    // Push returns whether the message was accepted; only the first 32 of the 40 are accepted.
    for (int i = 0; i < 40; ++i) accepted += plug.deviceMidiQueue.Push({0, 0xB0, 20, uint8_t(i)});
    EXPECT_EQ(accepted, 32);
    render(1);
    plug.OnTimer();
    ASSERT_GE(plug.page.size(), 32u);
    // The accepted messages come out in order, with data2 running from 0 to 31.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(plug.page[i], "SMMFD(176, 20, " + std::to_string(i) + ")");
}

TEST_F(PageProtocolFrameworkTest, ArbitraryMessageFormat) {
    // Null data gives length 0 and an empty quote. "a" gives 'YQ==', and the length is its 4
    // characters plus one, which is 5; the JSON's 12 base64 characters likewise give 13.
    plug.SendArbitraryMsgToPage(5, 0, nullptr);
    plug.SendArbitraryMsgToPage(-1, 1, "a");
    plug.SendJsonToPage(nlohmann::json{{"b", 1}});
    // The MIDI offset of 9 is not part of the line sent to the page.
    plug.SendMidiMsgToPage({9, 0xE0, 0, 64});
    EXPECT_EQ(plug.page, (std::vector<std::string>{"SAMFD(5, 0, '')", "SAMFD(-1, 5, 'YQ==')",
                                                    "SAMFD(-1, 13, 'eyJiIjoxfQ==')", "SMMFD(224, 0, 64)"}));
}
