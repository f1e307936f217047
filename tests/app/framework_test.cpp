/*
 * Tests for the application framework beneath the synthesizer: its single-producer queue,
 * parameter shaping and text limits, Base64, data-folder rules, the main-loop timer, the adapter
 * that orders MIDI and audio blocks, and a real WebKit view talking to a page. Tests that rely on
 * the GLib main loop drive it through pumpUntil, which iterates the default context until a
 * condition holds or time runs out. The web view test skips itself when no display can be opened
 * and writes its own small page, whose functions post back through IPlugSendMsg so the plug-in's
 * side can be observed.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/iplug/base64.h"
#include "app/iplug/folders.h"
#include "app/iplug/param.h"
#include "app/iplug/plug_app.h"
#include "app/iplug/queue.h"
#include "app/iplug/timer.h"
#include "app/iplug/web_view.h"
#include "instance/json_text.h"
#include "tests/app/recorded_plugin.h"
#include "tests/instance/temp_folder.h"

using iplug::IParam;

namespace {

// Runs the main loop until done() or the time is up; false on time-out.
bool pumpUntil(const std::function<bool()>& done, double seconds) {
    // The condition is checked before the clock, so a condition already true returns true even
    // with zero seconds; each pass runs one non-blocking iteration and sleeps 1 ms so the loop
    // does not spin.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Sets one environment variable while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // `had` is kept apart from `previous` so a variable set to the empty string is restored as
        // empty rather than removed.
        if (const char* old = std::getenv(name)) previous = old, had = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had) setenv(name, previous.c_str(), 1);
        else unsetenv(name);
    }

private:
    const char* name;
    std::string previous;
    bool had = false;
};

}  // namespace

TEST(IPlugQueueTest, DropsWhenFullAndKeepsOrder) {
    iplug::IPlugQueue<int> queue(32);
    EXPECT_EQ(queue.Capacity(), 32u);
    // Three rounds of 32 pushes and 32 pops carry the read and write positions past the capacity
    // twice, so wrap-around is covered.
    for (int round = 0; round < 3; ++round) {  // the ring wraps round
        for (int i = 0; i < 32; ++i) EXPECT_TRUE(queue.Push(round * 100 + i));
        EXPECT_FALSE(queue.Push(-1));  // full: dropped
        EXPECT_EQ(queue.ElementsAvailable(), 32u);
        int v = 0;
        for (int i = 0; i < 32; ++i) {
            ASSERT_TRUE(queue.Pop(v));
            EXPECT_EQ(v, round * 100 + i);
        }
        EXPECT_FALSE(queue.Pop(v));
    }
}

TEST(IPlugQueueTest, CarriesEverythingBetweenTwoThreadsInOrder) {
    iplug::IPlugQueue<uint32_t> queue(4);
    constexpr uint32_t kCount = 200000;
    // A capacity of 4 against 200000 values keeps the queue full most of the time; the producer
    // retries a refused push and the consumer spins on an empty pop, so both edges are hit under
    // contention.
    std::thread producer([&] {
        for (uint32_t i = 0; i < kCount;)
            if (queue.Push(i)) ++i;
    });
    uint32_t expected = 0;
    bool inOrder = true;
    while (expected < kCount) {
        uint32_t v;
        if (queue.Pop(v)) inOrder = inOrder && v == expected++;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
}

TEST(IParamTest, PowerCurveStepsAndClamps) {
    IParam curve;
    // With PowCurve(2.0) the normalized position is the square root of the linear one: 0.5 on 0..1
    // normalizes to about 0.7071, and normalized 0.5 gives 0.25.
    curve.InitDouble("Curve", 0.25, 0.0, 1.0, 0.0001, "", 0, "", IParam::Shape::PowCurve(2.0));
    curve.Set(0.5);
    EXPECT_NEAR(curve.GetNormalized(), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(curve.FromNormalized(std::sqrt(0.5)), 0.5, 1e-12);
    curve.SetNormalized(0.5);
    EXPECT_NEAR(curve.Value(), 0.25, 1e-12);
    curve.Set(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(curve.Value(), 0.25, 1e-12);  // a NaN is not taken
    curve.Set(7);
    EXPECT_EQ(curve.Value(), 1.0);

    // Positions outside 0..1 land on the range's ends, never on NaN.
    IParam root;
    root.InitDouble("Root", 5, 0, 10, 0, "", 0, "", IParam::Shape::PowCurve(0.5));
    root.SetNormalized(-0.5);
    EXPECT_EQ(root.Value(), 0.0);
    root.SetNormalized(3);
    EXPECT_EQ(root.Value(), 10.0);

    IParam stepped;
    stepped.InitDouble("Steps", 0, -24, 24, 1, "st", IParam::kFlagStepped);
    const struct {
        double in, out;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-30, -24}, {1e300, 24}};
    for (const auto& c : cases) {
        stepped.Set(c.in);
        EXPECT_EQ(stepped.Value(), c.out) << c.in;
    }
    // ToNormalized rounds first: 2.5 becomes 3, and (3 + 24) / 48 is its position on the 48-step
    // range.
    EXPECT_EQ(stepped.ToNormalized(2.5), (3.0 + 24) / 48);
}

TEST(IParamTest, DisplayTypeFollowsTheExponent) {
    const struct {
        double exponent;
        int display;
    } cases[] = {{4, 6}, {2.51, 6}, {2.5, 4}, {2, 4}, {1.51, 4}, {1.5, 0}, {1, 0},
                 {0.67, 0}, {0.6, 3}, {0.4, 3}, {0.39, 5}, {0.1, 5}};
    for (const auto& c : cases) {
        IParam p;
        p.InitDouble("p", 0, 0, 1, 0.0001, "", 0, "", IParam::Shape::PowCurve(c.exponent));
        EXPECT_EQ(p.GetDisplayType(), c.display) << c.exponent;
    }
    IParam linear;
    linear.InitEnum("e", 0, 3);
    EXPECT_EQ(linear.GetDisplayType(), 0);
}

TEST(IParamTest, TextsFitTheirFields) {
    IParam p;
    // The 40-character name keeps its first 31 characters.
    p.InitBool("0123456789012345678901234567890123456789", true, "label");
    EXPECT_EQ(std::string(p.GetName()), "0123456789012345678901234567890");
    // A two-byte letter straddling the limit is left out whole.
    const std::string accented = std::string(30, 'a') + "\xC3\xA9" + "b";
    p.InitEnum(accented.c_str(), 0, 2);
    EXPECT_EQ(std::string(p.GetName()), std::string(30, 'a'));
    p.SetDisplayText(0, std::string(50, 'x').c_str());
    EXPECT_EQ(std::string(p.GetDisplayText(0)), std::string(31, 'x'));
    // Index 5 lies outside the two-value enum, so no text is returned.
    EXPECT_EQ(p.GetDisplayText(5), nullptr);
}

TEST(IParamTest, JsonHasSixDecimalsWhateverTheLocale) {
    IParam p;
    p.InitDouble("Cut\"off", 0.12, 20, 20000, 0.1, "Hz", 0, "", IParam::Shape::PowCurve(4));
    // A locale with a decimal comma must not leak into the JSON.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const std::string text = p.GetJSON(66);
    std::setlocale(LC_NUMERIC, "C");
    if (!comma) std::cout << "(de_DE.UTF-8 is not installed; checked in the C locale)\n";
    EXPECT_NE(text.find("\"min\":20.000000"), std::string::npos) << text;
    EXPECT_NE(text.find("\"max\":20000.000000"), std::string::npos) << text;
    const nlohmann::json parsed = corvalune::parseJson(text);
    ASSERT_TRUE(parsed.is_object()) << text;
    // The parsed text is dumped with its keys in sorted order, so the comparison does not depend
    // on the order GetJSON writes them; the quote in the name must come back escaped.
    EXPECT_EQ(corvalune::dumpJson(parsed),
              "{\"default\":0.12,\"display_type\":6,\"id\":66,\"max\":20000.0,\"min\":20.0,\"name\":\"Cut\\\"off\","
              "\"rate\":\"control\",\"type\":\"float\"}");
}

TEST(IPlugBase64Test, StandardAlphabetWithPadding) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(iplug::Base64Encode(c.plain, std::strlen(c.plain)), c.encoded);
        const auto decoded = iplug::Base64Decode(c.encoded);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.plain);
    }
    const uint8_t bytes[] = {0xFB, 0xFF, 0x00};
    // These bytes map to the two characters beyond letters and digits, '+' and '/'.
    EXPECT_EQ(iplug::Base64Encode(bytes, 3), "+/8A");
    // Anything else decodes up to the first character outside the alphabet.
    const auto junk = iplug::Base64Decode("Zm9v!!Zm9v");
    EXPECT_EQ(std::string(junk.begin(), junk.end()), "foo");
}

TEST(IPlugFoldersTest, AppSupportFollowsTheBaseDirectoryRules) {
    {
        // A trailing slash is dropped from the folder.
        ScopedEnv data("XDG_DATA_HOME", "/tmp/some/data/");
        EXPECT_EQ(iplug::AppSupportPath(), "/tmp/some/data");
    }
    // HOME stays set to the end of the test, while each inner block restores XDG_DATA_HOME when it
    // closes.
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv data("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
        EXPECT_EQ(iplug::AppSupportPath(), "/home/player/.local/share");
    }
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(iplug::AppSupportPath(), "/home/player/.local/share");

    const std::string resources = iplug::BundleResourcePath("any");
    EXPECT_EQ(resources.front(), '/');
    EXPECT_EQ(resources.substr(resources.rfind('/')), "/resources");
}

TEST(IPlugTimerTest, TicksOnTheMainLoop) {
    int ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        // At a 20 ms interval, three ticks take at least about 60 ms; the 55 ms check leaves room
        // for timer slack. The timer is destroyed at the end of the block, and the 50 ms of
        // pumping afterwards shows no tick arrives once it is gone.
        iplug::Timer timer([&] { ++ticks; }, 20);
        EXPECT_TRUE(pumpUntil([&] { return ticks >= 3; }, 2.0));
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
    const int stopped = ticks;
    pumpUntil([] { return false; }, 0.05);
    EXPECT_EQ(ticks, stopped);  // gone with its owner
}

namespace {

// The smallest plug-in on the adapter: it records what reaches its hooks.
class AdapterPlug : public iplug::IPlugAPP {
public:
    explicit AdapterPlug(iplug::IPlugAPPHostLink* host, bool midiOut = true)
        : iplug::IPlugAPP(iplug::InstanceInfo{host}, config(midiOut)) {}
    static iplug::Config config(bool midiOut) {
        iplug::Config c;
        // "0-2": no inputs and two outputs, which the connection checks below rely on.
        c.channelIOStr = "0-2";
        c.plugType = iplug::kInstrument;
        c.plugDoesMidiOut = midiOut;
        return c;
    }
    void ProcessMidiMsg(const iplug::IMidiMsg& msg) override { events.push_back("midi " + std::to_string(msg.data1)); }
    void ProcessSysEx(const iplug::SysExEntry& sysEx) override {
        events.push_back("sysex " + std::to_string(sysEx.size));
    }
    void ProcessBlock(double** inputs, double** outputs, int frames) override {
        events.push_back("block " + std::to_string(frames) + (inputs ? " in" : "") + (outputs ? " out" : ""));
    }
    void EvaluateJavaScript(std::string_view script) override { page.emplace_back(script); }
    void OnIdleTick() override { page.push_back("idle"); }

    std::vector<std::string> events;
    std::vector<std::string> page;
};

}  // namespace

TEST(IPlugAPPTest, BlockOrderEchoesAndOutput) {
    RecordingAppHost host;
    AdapterPlug plug(&host);
    plug.SetBlockSize(64);
    plug.SendMidiMsgFromUI({0, 0xC0, 3, 0});
    plug.deviceMidiQueue.Push({0, 0x90, 1, 100});
    plug.deviceMidiQueue.Push({0, 0x80, 2, 0});
    iplug::SysExEntry sysEx;
    sysEx.size = 300;
    plug.deviceSysExQueue.Push(sysEx);
    double left[64], right[64];
    double* outputs[2] = {left, right};
    // The expected events show queued device MIDI first, then system-exclusive input, then the
    // message sent from the UI, and a single block of the set size 64 with outputs but no inputs,
    // although 999 frames were passed in.
    plug.AppProcess(nullptr, outputs, 999);
    EXPECT_EQ(plug.events, (std::vector<std::string>{"midi 1", "midi 2", "sysex 300", "midi 3", "block 64 out"}));
    EXPECT_FALSE(plug.IsChannelConnected(iplug::kInput, 0));
    EXPECT_TRUE(plug.IsChannelConnected(iplug::kOutput, 1));

    // The idle tick sends the echoed device MIDI first; system-exclusive input is not echoed.
    plug.OnTimer();
    // Status bytes are written in decimal: 0x90 is 144 and 0x80 is 128. The program change sent
    // from the UI is not echoed back.
    EXPECT_EQ(plug.page, (std::vector<std::string>{"SMMFD(144, 1, 100)", "SMMFD(128, 2, 0)", "idle"}));

    EXPECT_TRUE(plug.SendMidiMsg({5, 0xB0, 64, 127}));
    // The host receives the three message bytes; the offset of 5 is not among them.
    EXPECT_EQ(host.sent.back(), (std::vector<uint8_t>{0xB0, 64, 127}));
    // Sending fails both when the configuration declares no MIDI output and when there is no host
    // link.
    AdapterPlug noOutput(&host, false);
    EXPECT_FALSE(noOutput.SendMidiMsg({0, 0x90, 1, 1}));
    AdapterPlug noHost(nullptr);
    EXPECT_FALSE(noHost.SendMidiMsg({0, 0x90, 1, 1}));
}

namespace {

// A Corvalune whose page messages are also kept, to see what a real page posts.
class LiveCorvalune : public Corvalune {
public:
    using Corvalune::Corvalune;
    // The message is recorded before it is handed on, so it is kept whatever the real handler does
    // with it.
    void OnMessageFromWebView(const char* json) override {
        messages.push_back(corvalune::parseJson(json));
        Corvalune::OnMessageFromWebView(json);
    }
    bool received(const char* msg) const {
        for (const auto& m : messages)
            if (m.value("msg", "") == msg) return true;
        return false;
    }
    const nlohmann::json* find(const char* msg) const {
        for (const auto& m : messages)
            if (m.value("msg", "") == msg) return &m;
        return nullptr;
    }
    std::vector<nlohmann::json> messages;
};

}  // namespace

TEST(IPlugWebViewTest, LoadsAPageAndTalksToItBothWays) {
    // gtk_init_check returns false when no display can be opened, and the test is then skipped
    // instead of failing.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    TempDataHome dataHome;
    TempFolder pageFolder;
    const std::string pagePath = pageFolder.path + "/index.html";
    std::ofstream(pagePath) << R"(<!doctype html><html><body><script>
      function SAMFD(tag, len, b64) {
        var list = JSON.parse(atob(b64));
        IPlugSendMsg({"msg": "list", "tag": tag, "len": len, "b64": b64.length, "count": list.params.length});
      }
      function __corvReply(id, answer) { IPlugSendMsg({"msg": "reply", "id": id, "answer": answer}); }
      function __corvEvent(name, payload) {}
      window.addEventListener("load", function() { IPlugSendMsg({"msg": "hello"}); });
    </script></body></html>)";

    // Built with no host link, so it runs as a standalone instance.
    auto live = std::make_unique<LiveCorvalune>(iplug::InstanceInfo{});
    LiveCorvalune& plug = *live;
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    auto* view = static_cast<GtkWidget*>(plug.OpenWindow(window));
    ASSERT_NE(view, nullptr);  // its own page is not beside the test binary
    gtk_widget_show_all(window);
    plug.EvaluateJavaScript("IPlugSendMsg({'msg': 'early'})");  // no page yet: dropped
    plug.LoadFile(pagePath.c_str(), nullptr);

    // The load sends the whole parameter list, and the page posts through "callback".
    ASSERT_TRUE(pumpUntil([&] { return plug.received("list") && plug.received("hello"); }, 30));
    const nlohmann::json& list = *plug.find("list");
    EXPECT_EQ(list["tag"], -1);
    EXPECT_EQ(list["count"], 1197);
    // The page reports the Base64 text's length, so this asserts the plug-in's `len` argument
    // counts one more than the text itself.
    EXPECT_EQ(list["len"], list["b64"].get<int>() + 1);
    EXPECT_TRUE(plug.instance.pageLive);

    // Evaluated scripts reach the page; its framework and instance messages reach the plug-in.
    plug.EvaluateJavaScript("IPlugSendMsg({'msg': 'SPVFUI', 'paramIdx': 1, 'value': 0});"
                            "IPlugSendMsg({'msg': 'CORV', 'id': 7, 'name': 'setLite'})");
    ASSERT_TRUE(pumpUntil([&] { return plug.received("reply"); }, 10));
    EXPECT_EQ(plug.find("reply")->dump(), R"({"answer":true,"id":7,"msg":"reply"})");
    EXPECT_EQ(plug.GetParam(1)->Value(), 0.0);
    EXPECT_FALSE(plug.received("early"));

    // Questions are answered with the expression's truth; a failing script is false.
    std::vector<std::pair<int, bool>> answers;
    // The second expression throws, since it reads a property of undefined, and a throwing script
    // is answered false.
    plug.AskPage("typeof SAMFD === 'function'", [&](bool yes) { answers.push_back({1, yes}); });
    plug.AskPage("window.nothing.here", [&](bool yes) { answers.push_back({2, yes}); });
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }, 10));
    EXPECT_EQ(answers, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}}));
    // A page whose process ends (a crash) loads again and is sent the
    // parameters again, as when it first loaded.
    const auto count = [&](const char* msg) {
        return std::count_if(plug.messages.begin(), plug.messages.end(),
                             [&](const nlohmann::json& m) { return m.value("msg", "") == msg; });
    };
    ASSERT_EQ(count("hello"), 1);
    // Ending the web process makes the view load the page again; it must post hello a second time
    // and receive the parameter list again before the next question is answered true.
    webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view));
    ASSERT_TRUE(pumpUntil([&] { return count("hello") == 2 && count("list") == 2 && plug.IsPageLoaded(); }, 30));
    plug.AskPage("typeof SAMFD === 'function'", [&](bool yes) { answers.push_back({3, yes}); });
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 3; }, 10));
    EXPECT_TRUE(answers.back().second);

    // One still open when the view closes is never answered.
    plug.AskPage("true", [&](bool yes) { answers.push_back({4, yes}); });

    plug.CloseWindow();
    gtk_widget_destroy(window);
    pumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(answers.size(), 3u);
}
