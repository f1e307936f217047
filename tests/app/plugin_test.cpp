/*
 * Tests the plugin adapter that wraps the synth instance for the app framework. It checks the
 * adapter's parameters against the catalogue one by one, its configuration, the folders it creates
 * at start, and the host slots the instance calls through. The fixture builds a recorded plugin
 * over a temporary data home and a recording app host. Audio tests call startAudio first and then
 * run 64-frame blocks. Tests then read back what the recording host was sent, or the script lines
 * the plugin queued for its page.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/corvalune_plugin.h"
#include "app/iplug/folders.h"
#include "app/iplug/make_plug.h"
#include "app/iplug/param.h"
#include "engine/core/param_catalogue.h"
#include "tests/app/recorded_plugin.h"

using corvalune::kParamCount;
using corvalune::paramTable;
using iplug::IParam;

namespace {

// Splits the catalogue's bar-separated choice text into items, keeping empty ones: "Saw|Sine"
// gives two items, "a||b" gives three with an empty middle one, and a trailing bar adds an empty
// last item. An empty text gives no items rather than one empty item.
std::vector<std::string> splitChoices(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    size_t start = 0;
    // Each pass takes the text from start up to the next bar, then moves start past that bar.
    for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        items.push_back(text.substr(start, bar - start));
    // The tail after the last bar, or the whole text when there is no bar, is always the last
    // item.
    items.push_back(text.substr(start));
    return items;
}

// Looks a parameter up by its catalogue id; callers assert the result is not negative before using
// it.
int paramIndex(const char* id) { return corvalune::paramIndex(id); }

// Members are built in declaration order, so the temporary data home exists before the plugin is
// made and creates its Wavetables and Samples folders inside it.
class CorvalunePluginTest : public ::testing::Test {
protected:
    TempDataHome dataHome;
    RecordingAppHost appHost;
    // The recording host goes in through InstanceInfo, so MIDI the plugin sends and window moves
    // it asks for land in appHost.
    std::unique_ptr<RecordedCorvalune> plug = std::make_unique<RecordedCorvalune>(iplug::InstanceInfo{&appHost});

    // One 64-frame block through the adapter, as the audio callback runs it.
    void block(std::vector<double>& left, std::vector<double>& right) {
        // Outputs are resized and zeroed before every block. The input pointer is null because the
        // plugin is configured with no inputs.
        left.assign(64, 0.0);
        right.assign(64, 0.0);
        double* outputs[2] = {left.data(), right.data()};
        plug->AppProcess(nullptr, outputs, 64);
    }
    void startAudio(double rate = 48000) {
        // OnReset comes after both settings so it sees the 64-frame block and the rate; afterwards
        // the scratch buffers hold 64 frames.
        plug->SetBlockSize(64);
        plug->SetSampleRate(rate);
        plug->OnReset();
    }
};

}  // namespace

TEST_F(CorvalunePluginTest, ParametersAreBuiltFromTheCatalogue) {
    ASSERT_EQ(plug->NParams(), kParamCount);
    int longNames = 0;
    for (int i = 0; i < kParamCount; ++i) {
        SCOPED_TRACE(paramTable[i].id);
        const corvalune::ParamInfo& info = paramTable[i];
        const IParam& p = *plug->GetParam(i);

        // The framework keeps at most 31 characters of a name, so a longer display name has to be
        // shortened.
        const std::string display = Corvalune::DisplayName(info);
        ASSERT_LE(std::strlen(p.GetName()), 31u);
        // Every over-long display name is exactly 32 characters and loses its first space, which
        // ends at 31, as in the "Osc1 Filter A LFO 1 single shot" case of the next test.
        if (display.size() > 31) {
            ++longNames;
            EXPECT_EQ(display.size(), 32u);
            EXPECT_STREQ(p.GetName(), std::string(display).erase(display.find(' '), 1).c_str());
        } else {
            EXPECT_EQ(p.GetName(), display);
        }

        EXPECT_STREQ(p.GetGroup(), "");
        switch (info.kind) {
            case corvalune::kKindChoice: {
                // A choice parameter has one position per item, so its maximum is the item count
                // less one: 41 wave names give the maximum of 40 checked for osc1Wave.
                const auto items = splitChoices(info.choices);
                EXPECT_EQ(p.Type(), IParam::kTypeEnum);
                EXPECT_EQ(p.GetMax(), double(items.size()) - 1);
                // A fractional catalogue default is cut toward zero, e.g. 11.7 would give 11.
                EXPECT_EQ(p.GetDefault(), std::trunc(info.def));
                EXPECT_STREQ(p.GetLabel(), "");
                ASSERT_EQ(p.NDisplayTexts(), int(items.size()));
                for (size_t k = 0; k < items.size(); ++k) EXPECT_EQ(p.GetDisplayText(double(k)), items[k]);
                break;
            }
            case corvalune::kKindToggle:
                EXPECT_EQ(p.Type(), IParam::kTypeBool);
                EXPECT_EQ(p.GetMax(), 1.0);
                // A toggle is on by default only when the catalogue default is above 0.5.
                EXPECT_EQ(p.GetDefault(), info.def > 0.5f ? 1.0 : 0.0);
                ASSERT_EQ(p.NDisplayTexts(), 2);
                EXPECT_STREQ(p.GetDisplayText(0), "off");
                EXPECT_STREQ(p.GetDisplayText(1), "on");
                break;
            default:
                EXPECT_EQ(p.Type(), IParam::kTypeDouble);
                EXPECT_EQ(p.GetMin(), double(info.min));
                EXPECT_EQ(p.GetMax(), double(info.max));
                EXPECT_EQ(p.GetDefault(), double(info.def));
                EXPECT_STREQ(p.GetLabel(), info.unit);
                EXPECT_EQ(p.Stepped(), info.step > 0);
                // An unstepped continuous parameter gets a step of one ten-thousandth of its
                // range: a 1..50 range gives 0.0049.
                EXPECT_EQ(p.GetStep(), info.step > 0 ? double(info.step) : double(info.max - info.min) / 10000.0);
                EXPECT_EQ(p.GetShape().kind, IParam::Shape::kPowCurve);
                EXPECT_EQ(p.GetShape().exponent, double(info.skew));
                break;
        }
        // Choices and toggles share integer stepping from zero and a linear display.
        if (info.kind != corvalune::kKindContinuous) {
            EXPECT_EQ(p.GetMin(), 0.0);
            EXPECT_TRUE(p.Stepped());
            EXPECT_EQ(p.GetStep(), 1.0);
            EXPECT_EQ(p.GetDisplayType(), IParam::kDisplayLinear);
        }

        // The framework's positions are the catalogue's.
        EXPECT_EQ(p.Value(), p.GetDefault());
        // Sample points across the normalised range, including both ends.
        for (double n : {0.0, 0.2, 0.5, 0.77, 1.0}) {
            const double plain = p.FromNormalized(n);
            // The tolerance grows with the magnitude of the plain value, so wide ranges get
            // proportional slack.
            EXPECT_NEAR(plain, corvalune::plainFromNormalised(info, n), 1e-9 * (1 + std::fabs(plain)));
            // The reverse mapping is checked only for continuous parameters without a step, whose
            // plain values are not snapped.
            if (info.kind == corvalune::kKindContinuous && info.step == 0) {
                EXPECT_NEAR(p.ToNormalized(plain), corvalune::normalisedFromPlain(info, plain), 1e-9);
            }
        }
    }
    EXPECT_EQ(longNames, 32);  // the filter-LFO "single shot" switches of the eight sources
}

TEST_F(CorvalunePluginTest, DisplayNamesAndExamples) {
    const struct {
        const char* id;
        const char* name;
    } cases[] = {{"osc1Wave", "Osc 1 Wave"},       {"oscCount", "Osc Sources"}, {"filterRouting", "Filter Routing"},
                 {"filter1On", "Filter A on"},     {"lfo1Shape", "LFO 1 shape"}, {"arpHold", "Hold"},
                 {"osc1Filter1LfoASingle", "Osc1 Filter A LFO 1 single shot"}};
    for (const auto& c : cases) {
        const int i = paramIndex(c.id);
        ASSERT_GE(i, 0) << c.id;
        EXPECT_STREQ(plug->GetParam(i)->GetName(), c.name);
    }

    const IParam& wave = *plug->GetParam(paramIndex("osc1Wave"));
    EXPECT_EQ(wave.Type(), IParam::kTypeEnum);
    EXPECT_EQ(wave.GetMax(), 40);
    // osc1Wave starts at position 11.
    EXPECT_EQ(wave.Value(), 11);
    EXPECT_STREQ(wave.GetDisplayText(0), "Saw");
    EXPECT_STREQ(wave.GetDisplayText(40), "Sample");

    const IParam& on = *plug->GetParam(paramIndex("osc1On"));
    EXPECT_TRUE(on.Bool());
    EXPECT_STREQ(on.GetDisplayText(on.Value()), "on");

    const IParam& pitch = *plug->GetParam(paramIndex("osc1Pitch"));
    // osc1Pitch is continuous, but its catalogue step of 1 makes it stepped.
    EXPECT_TRUE(pitch.Stepped());
    EXPECT_EQ(pitch.GetStep(), 1.0);
}

TEST_F(CorvalunePluginTest, ConfigurationAndStartingState) {
    const iplug::Config& c = plug->GetConfig();
    EXPECT_EQ(c.nParams, 1197);
    EXPECT_EQ(c.nPresets, 0);
    // No input channels and two outputs, as NInChannels and NOutChannels confirm below.
    EXPECT_EQ(c.channelIOStr, "0-2");
    EXPECT_EQ(c.pluginName, "Corvalune");
    EXPECT_EQ(c.mfrName, "Halvorn");
    EXPECT_EQ(c.vendorVersion, 0x00010200);
    EXPECT_EQ(c.uniqueID, 0x436F7276);
    EXPECT_EQ(c.mfrID, 0x486C766E);
    EXPECT_TRUE(c.plugDoesMidiIn && c.plugDoesMidiOut && c.plugDoesChunks && c.plugHasUI && c.plugHostResize);
    EXPECT_FALSE(c.plugDoesMPE);
    EXPECT_EQ(c.plugType, iplug::kInstrument);
    EXPECT_EQ(plug->NInChannels(), 0);
    EXPECT_EQ(plug->NOutChannels(), 2);
    EXPECT_EQ(plug->GetEditorWidth(), 1540);
    EXPECT_EQ(plug->GetEditorHeight(), 968);
    // The size limits are a third and three times the default editor size, rounded down: 1540 / 3
    // gives 513 and 968 * 3 gives 2904.
    EXPECT_EQ(c.plugMinWidth, 513);
    EXPECT_EQ(c.plugMinHeight, 322);
    EXPECT_EQ(c.plugMaxWidth, 4620);
    EXPECT_EQ(c.plugMaxHeight, 2904);
    EXPECT_EQ(plug->GetBlockSize(), 512);
    EXPECT_EQ(plug->GetTimeInfo().tempo, 120);
    // Transport starts stopped at tempo 120 with a song position of -1.
    EXPECT_EQ(plug->GetTimeInfo().ppqPos, -1);
    EXPECT_FALSE(plug->GetTimeInfo().transportIsRunning);

    corvalune::Instance::Host& host = plug->host();
    EXPECT_TRUE(host.isStandalone());
    EXPECT_EQ(host.sampleRate(), 48000);  // no audio start yet
    // The data folder is nested under the temporary home by manufacturer name and then plugin
    // name.
    const std::string data = dataHome.folder.path + "/Halvorn/Corvalune";
    EXPECT_EQ(host.dataFolder(), data);
    EXPECT_TRUE(std::filesystem::is_directory(data + "/Wavetables"));
    EXPECT_TRUE(std::filesystem::is_directory(data + "/Samples"));
    EXPECT_EQ(host.resourcesFolder(), iplug::BundleResourcePath(""));
    // The resources folder is the framework's bundle resource path and ends in "/resources".
    EXPECT_EQ(host.resourcesFolder().substr(host.resourcesFolder().rfind('/')), "/resources");

    // The app factory builds an instance of this plugin class even with an empty InstanceInfo.
    std::unique_ptr<iplug::IPlugAPP> made(iplug::MakePlug(iplug::InstanceInfo{}));
    EXPECT_NE(dynamic_cast<Corvalune*>(made.get()), nullptr);
}

TEST_F(CorvalunePluginTest, BlockWithMidiInMakesSoundAndMidiOut) {
    startAudio();
    EXPECT_EQ(plug->scratchLeft.size(), 64u);
    plug->ProcessMidiMsg({0, 0xB0, 7, 100});  // passed on
    plug->ProcessMidiMsg({0, 0x90, 60, 100});
    std::vector<double> left, right;
    double energy = 0;
    bool finite = true;
    // 40 blocks are 2560 frames, about 53 ms at 48000 Hz.
    for (int b = 0; b < 40; ++b) {
        block(left, right);
        for (int f = 0; f < 64; ++f) {
            energy += left[f] * left[f] + right[f] * right[f];
            finite = finite && std::isfinite(left[f]) && std::isfinite(right[f]);
        }
    }
    EXPECT_TRUE(finite);
    // This is the RMS over all 5120 left and right samples.
    EXPECT_GT(std::sqrt(energy / (40 * 64 * 2)), 1e-3);  // audible
    ASSERT_EQ(appHost.sent.size(), 2u);
    EXPECT_EQ(appHost.sent[0], (std::vector<uint8_t>{0xB0, 7, 100}));  // input passed on first
    EXPECT_EQ(appHost.sent[1], (std::vector<uint8_t>{0x90, 60, 100}));  // then the engine's own note
    // No incoming MIDI is left counted once the blocks have run.
    EXPECT_EQ(plug->midiInCount, 0);

    // A note off releases: the tail dies away.
    plug->ProcessMidiMsg({0, 0x80, 60, 0});
    // 2000 blocks are 128000 frames, about 2.7 s at 48000 Hz, for the release tail to fall below
    // 1e-4 on the last frame.
    for (int b = 0; b < 2000; ++b) block(left, right);
    EXPECT_LT(std::fabs(left[63]) + std::fabs(right[63]), 1e-4);
    EXPECT_EQ(appHost.sent.back(), (std::vector<uint8_t>{0x80, 60, 0}));
}

TEST_F(CorvalunePluginTest, EveryBlockHandsTheEngineEveryValue) {
    startAudio();
    const int volume = paramIndex("volume");
    const IParam& p = *plug->GetParam(volume);
    // setParamValue changes only the framework's value; the engine's copy is refreshed at the
    // start of each block.
    plug->host().setParamValue(volume, p.GetMin());
    std::vector<double> left, right;
    block(left, right);
    EXPECT_EQ(plug->instance.synth.baseParams[volume], float(p.GetMin()));
    plug->host().setParamValue(volume, p.GetMax());
    EXPECT_EQ(plug->instance.synth.baseParams[volume], float(p.GetMin()));  // not before the block
    block(left, right);
    EXPECT_EQ(plug->instance.synth.baseParams[volume], float(p.GetMax()));
}

TEST_F(CorvalunePluginTest, MidiArraysAndQueuesDropTheSurplus) {
    startAudio();
    std::vector<double> left, right;
    // 600 program changes before one block: 512 reach the instance, which passes them on.
    for (int i = 0; i < 600; ++i) plug->ProcessMidiMsg({0, 0xC0, uint8_t(i & 127), 0});
    block(left, right);
    // The 88 program changes beyond 512 are dropped, not held for the next block, so the following
    // block sends nothing.
    EXPECT_EQ(appHost.sent.size(), 512u);
    appHost.sent.clear();
    block(left, right);
    EXPECT_TRUE(appHost.sent.empty());

    // The page's queue holds 32.
    for (int i = 0; i < 40; ++i) plug->host().midiFromPage({0, 0xC0, uint8_t(i), 0});
    block(left, right);
    ASSERT_EQ(appHost.sent.size(), 32u);
    // The first 32 arrive and the last 8 are dropped, so the last one sent carries program 31.
    EXPECT_EQ(appHost.sent[31], (std::vector<uint8_t>{0xC0, 31, 0}));

    // Device MIDI comes before the page's, each in arrival order.
    appHost.sent.clear();
    plug->host().midiFromPage({0, 0xC0, 1, 0});
    // Device MIDI is pushed straight onto the plugin's device queue, bypassing ProcessMidiMsg.
    plug->deviceMidiQueue.Push({0, 0xC0, 2, 0});
    plug->deviceMidiQueue.Push({0, 0xC0, 3, 0});
    block(left, right);
    ASSERT_EQ(appHost.sent.size(), 3u);
    EXPECT_EQ(appHost.sent[0][1], 2);
    EXPECT_EQ(appHost.sent[1][1], 3);
    EXPECT_EQ(appHost.sent[2][1], 1);
}

TEST_F(CorvalunePluginTest, HostParameterSlots) {
    corvalune::Instance::Host& host = plug->host();
    const int pitch = paramIndex("osc1Pitch");  // -24..24, step 1
    host.setParamValue(pitch, 2.5);
    // A stepped value snaps to the nearest step and halves go away from zero: 2.5 gives 3 and -2.5
    // gives -3.
    EXPECT_EQ(host.paramValue(pitch), 3);
    host.setParamValue(pitch, -2.5);
    EXPECT_EQ(host.paramValue(pitch), -3);
    host.setParamValue(pitch, 99);
    // Values beyond the range are clamped, so 99 gives the maximum of 24, which is normalised 1.0.
    EXPECT_EQ(host.paramValue(pitch), 24);
    EXPECT_EQ(host.paramNormalized(pitch), 1.0);

    const int density = paramIndex("osc1Density");  // 1..50, skew 2
    host.setParamValue(density, 25.5);
    EXPECT_NEAR(host.paramValue(density), 25.5, 1e-9);
    // 25.5 lies halfway through 1..50 ((25.5 - 1) / 49 = 0.5), and with skew 2 its normalised
    // position is sqrt(0.5), about 0.7071.
    EXPECT_NEAR(host.paramNormalized(density), std::sqrt(0.5), 1e-12);

    const int wave = paramIndex("osc1Wave");
    host.setParamValue(wave, 4.5);
    EXPECT_EQ(host.paramValue(wave), 5);

    // Gestures do nothing here, and change nothing.
    host.gestureBegin(wave);
    host.gestureEnd(wave);
    EXPECT_EQ(host.paramValue(wave), 5);

    std::vector<double> values(kParamCount);
    for (int i = 0; i < kParamCount; ++i) values[i] = plug->GetParam(i)->GetDefault();
    values[pitch] = 1000;                                    // above the maximum
    values[wave] = 7.5;                                      // snapped, away from zero
    values[density] = std::numeric_limits<double>::quiet_NaN();  // keeps its value
    // restoreValues clamps and snaps like setParamValue. A NaN entry leaves that parameter at its
    // current value, so density keeps the 25.5 set above.
    host.restoreValues(values);
    EXPECT_EQ(host.paramValue(pitch), 24);
    EXPECT_EQ(host.paramValue(wave), 8);
    EXPECT_NEAR(host.paramValue(density), 25.5, 1e-9);
    EXPECT_EQ(host.paramValue(paramIndex("volume")), plug->GetParam(paramIndex("volume"))->GetDefault());
}

TEST_F(CorvalunePluginTest, HostPageAndEditorSlots) {
    corvalune::Instance::Host& host = plug->host();
    // A line longer than 1 MiB is recorded whole.
    const std::string longLine = "f('" + std::string(1 << 20, 'x') + "')";
    host.runInPage("a()");
    host.runInPage(longLine);
    ASSERT_EQ(plug->page.size(), 2u);
    EXPECT_EQ(plug->page[0], "a()");
    EXPECT_EQ(plug->page[1], longLine);

    // The window grows around the new editor size and keeps its top-left corner.
    host.resizeEditor(3080, 1936);
    // The recording host's frame adds 8 pixels across and 34 down, and the window was moved
    // exactly once.
    EXPECT_EQ(appHost.moves, 1);
    EXPECT_EQ(appHost.window.left, 100);
    EXPECT_EQ(appHost.window.top, 50);
    EXPECT_EQ(appHost.window.Width(), 3080 + 8);
    EXPECT_EQ(appHost.window.Height(), 1936 + 34);
    EXPECT_EQ(plug->GetEditorWidth(), 3080);
    // Asking again for the current size returns false and does not move the window.
    EXPECT_FALSE(plug->EditorResize(3080, 1936));
    EXPECT_EQ(appHost.moves, 1);
    // Without a window the size is still taken.
    appHost.hasWindow = false;
    host.resizeEditor(770, 484);
    EXPECT_EQ(appHost.moves, 1);
    EXPECT_EQ(plug->GetEditorHeight(), 484);

    startAudio(44100);
    EXPECT_EQ(host.sampleRate(), 44100);
}

TEST_F(CorvalunePluginTest, StateChunkRoundTrip) {
    corvalune::Instance::Host& host = plug->host();
    host.setParamValue(paramIndex("osc1Wave"), 5);
    host.setParamValue(paramIndex("osc1Density"), 33.25);
    plug->instance.presetName = "Glass Choir";
    iplug::IByteChunk chunk;
    // A 3-byte prefix stands before the state, so reading starts at offset 3 and returns the
    // offset where the state ends.
    chunk.PutBytes("pre", 3);
    ASSERT_TRUE(plug->SerializeState(chunk));
    // The state takes more than 12 bytes plus 8 bytes per parameter.
    ASSERT_GT(chunk.Size(), 3 + 12 + kParamCount * 8);

    // Built without a host, this plugin only reads the state back.
    auto other = std::make_unique<RecordedCorvalune>(iplug::InstanceInfo{});
    EXPECT_EQ(other->UnserializeState(chunk, 3), chunk.Size());
    for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(other->GetParam(i)->Value(), plug->GetParam(i)->Value()) << i;
    EXPECT_EQ(other->instance.presetName, "Glass Choir");

    // Outside the chunk nothing is read.
    auto fresh = std::make_unique<RecordedCorvalune>(iplug::InstanceInfo{});
    // A negative start reads nothing and is returned as is. A start at the end reads nothing and
    // returns that end, so osc1Wave keeps its default of 11.
    EXPECT_EQ(fresh->UnserializeState(chunk, -1), -1);
    EXPECT_EQ(fresh->UnserializeState(chunk, chunk.Size()), chunk.Size());
    EXPECT_EQ(fresh->GetParam(paramIndex("osc1Wave"))->Value(), 11);
}

// The page learns when the audio stream stops and when it runs again, once
// each time, and a page that loads anew (which assumes it runs) is told again.
TEST_F(CorvalunePluginTest, ThePageIsToldWhenTheAudioStreamStopsAndRunsAgain) {
    // Collects the audio status lines and clears the page, so each check sees only lines sent
    // since the last one.
    const auto statusLines = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : plug->page)
            if (line.rfind("__corvEvent('audioStatus',", 0) == 0) lines.push_back(line);
        plug->page.clear();
        return lines;
    };
    const std::string stopped =
        R"(__corvEvent('audioStatus',{"message":"The server went away.","running":false}))";
    const std::string running = R"(__corvEvent('audioStatus',{"message":"","running":true}))";
    plug->OnEditorOpened();
    plug->OnIdleTick();
    EXPECT_TRUE(statusLines().empty());  // running, as the page assumes

    // A non-empty stop reason is how the recording host reports a stopped stream.
    appHost.stopReason = "The server went away.";
    plug->OnEditorClosed();
    plug->OnIdleTick();
    EXPECT_TRUE(statusLines().empty());  // no page to tell
    // Reopening after a stop sends the stopped status once; the next tick repeats nothing.
    plug->OnEditorOpened();
    plug->OnIdleTick();
    EXPECT_EQ(statusLines(), std::vector<std::string>{stopped});
    plug->OnIdleTick();
    EXPECT_TRUE(statusLines().empty());
    // A freshly loaded page assumes the stream runs, so it is told of the stop again.
    plug->OnEditorOpened();  // the page loaded again
    plug->OnIdleTick();
    EXPECT_EQ(statusLines(), std::vector<std::string>{stopped});

    // Clearing the reason makes the next tick send the running status, once.
    appHost.stopReason.clear();
    plug->OnIdleTick();
    EXPECT_EQ(statusLines(), std::vector<std::string>{running});
    plug->OnIdleTick();
    EXPECT_TRUE(statusLines().empty());
}

TEST_F(CorvalunePluginTest, EditorHooksAboutAndIdle) {
    // Before any editor opens, About reports false and sends nothing to the page.
    EXPECT_FALSE(plug->OnAboutRequested());
    EXPECT_TRUE(plug->page.empty());
    plug->OnEditorOpened();
    EXPECT_TRUE(plug->instance.pageLive);
    EXPECT_TRUE(plug->OnAboutRequested());
    ASSERT_EQ(plug->page.size(), 1u);
    EXPECT_EQ(plug->page[0], "__corvEvent('about',true)");

    // The idle hook runs the instance's tick, which sends what the page has not seen.
    plug->page.clear();
    plug->OnIdleTick();
    EXPECT_FALSE(plug->page.empty());
    plug->OnEditorClosed();
    EXPECT_FALSE(plug->instance.pageLive);
}
