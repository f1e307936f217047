/*
 * Checks the Instance's starting state, how it makes its media folders, how prepare picks the
 * oscilloscope step for a sample rate, and the line formats of replies and events, which are
 * dropped while no page is live. Each test builds an Instance over a TestHost, which records the
 * calls and script lines it receives, so a test can read back what the instance asked of its host.
 * The shared alive flag is tested on its own: a copy taken before destruction still reads false
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "instance/instance.h"
#include "tests/instance/temp_folder.h"
#include "tests/instance/test_host.h"

using namespace corvalune;
namespace fs = std::filesystem;

TEST(InstanceCore, StartsWithEverySwitchAtItsStartingValue) {
    TestHost host;
    // The instance refers to this very host, as the next check shows, so the host is declared
    // first and outlives it.
    auto instance = std::make_unique<Instance>(host);
    EXPECT_EQ(&instance->host, &host);
    EXPECT_EQ(instance->scopeMode.load(), 1);
    EXPECT_TRUE(instance->scopeWithSpectrum.load());
    EXPECT_TRUE(instance->meterOn.load());
    EXPECT_EQ(instance->midiChannel.load(), 0);
    EXPECT_FALSE(instance->notesOffRequest.load());
    EXPECT_EQ(instance->scopeDecimation, 4);
    EXPECT_EQ(instance->soundingNotes[0].load(), 0u);
    EXPECT_EQ(instance->soundingNotes[1].load(), 0u);
    // Both remembered note masks start with all 64 bits set, while the sounding masks start at
    // zero.
    EXPECT_EQ(instance->lastNotes[0], ~uint64_t{0});
    EXPECT_EQ(instance->lastNotes[1], ~uint64_t{0});
    EXPECT_EQ(instance->lastPresetName, std::string(1, '\x01'));
    EXPECT_EQ(instance->macrosJson, "{}");
    EXPECT_EQ(instance->lastMacrosJson, "{}");
    EXPECT_FALSE(instance->pageLive);
    ASSERT_TRUE(instance->alive);
    EXPECT_TRUE(*instance->alive);
    EXPECT_EQ(instance->spectrumAnalyser, nullptr);
    // Every one of the kParamCount remembered parameter values starts at zero.
    for (int i = 0; i < kParamCount; ++i) ASSERT_EQ(instance->lastValues[i], 0.0);
    // The engine is built and prepared for 48000 Hz before anything else.
    EXPECT_EQ(instance->synth.sampleRate, 48000);
    // The engine's volume starts at its table default, checked as a sample of the defaults it is
    // prepared with.
    EXPECT_EQ(instance->synth.params[param("volume")], paramTable[param("volume")].def);
}

TEST(InstanceCore, MakesItsMediaFoldersWithTheirParents) {
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    // Two folder levels below the temp folder do not exist yet, so making the media folders must
    // make their parents too.
    const std::string data = temp.path + "/Halvorn/Corvalune";
    TestHost host(data);
    auto instance = std::make_unique<Instance>(host);
    EXPECT_EQ(instance->wavetablesFolder(), data + "/Wavetables");
    EXPECT_EQ(instance->samplesFolder(), data + "/Samples");
    EXPECT_TRUE(fs::is_directory(data + "/Wavetables"));
    EXPECT_TRUE(fs::is_directory(data + "/Samples"));

    // A second instance on the same folder finds them there and keeps them.
    std::ofstream(data + "/Samples/kept.wav") << "x";
    // Constructing again on existing folders neither clears nor replaces them: the file written
    // into Samples survives.
    auto again = std::make_unique<Instance>(host);
    EXPECT_TRUE(fs::exists(data + "/Samples/kept.wav"));
}

TEST(InstanceCore, AFolderThatCannotBeMadeDoesNotStopTheInstance) {
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    // A file where the data folder should be: nothing below it can be made.
    const std::string blocked = temp.path + "/file";
    std::ofstream(blocked) << "x";
    // Three data folders, none of them creatable: the file itself, a path below it, and, through
    // the empty entry, the file's path with a trailing slash.
    for (const std::string& data : {blocked, blocked + "/below", std::string()}) {
        TestHost host(data.empty() ? blocked + "/" : data);
        std::unique_ptr<Instance> instance;
        EXPECT_NO_THROW(instance = std::make_unique<Instance>(host)) << data;
        ASSERT_TRUE(instance);
        EXPECT_FALSE(fs::exists(instance->wavetablesFolder())) << data;
        EXPECT_FALSE(fs::exists(instance->samplesFolder())) << data;
        // Even when making the folders fails, each instance still asks its own host for dataFolder
        // at least twice.
        EXPECT_GE(host.count("dataFolder"), 2);
    }
    // Failed creation never replaces or removes the file that blocked it.
    EXPECT_TRUE(fs::is_regular_file(blocked));
}

TEST(InstanceCore, PrepareSetsTheOscilloscopeStepForTheRate) {
    TestHost host;
    auto instance = std::make_unique<Instance>(host);
    const struct {
        double rate;
        int32_t step;
    } cases[] = {{48000, 4}, {44100, 4}, {96000, 8}, {192000, 16}, {8000, 1}, {4000, 1}, {18000, 2}};
    for (const auto& c : cases) {
        instance->prepare(c.rate, 64);
        EXPECT_EQ(instance->scopeDecimation, c.step) << c.rate;
        // sampleRate is a float, so the double rate is compared after the same narrowing.
        EXPECT_EQ(instance->synth.sampleRate, static_cast<float>(c.rate));
    }
    // Rates the engine refuses leave the engine and the step as they were.
    instance->prepare(96000, 64);
    for (double bad : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        instance->prepare(bad, 64);
        EXPECT_EQ(instance->scopeDecimation, 8) << bad;
        EXPECT_EQ(instance->synth.sampleRate, 96000) << bad;
    }
}

TEST(InstanceCore, AboutBoxGoesToTheLivePageOnly) {
    TestHost host;
    auto instance = std::make_unique<Instance>(host);
    // Construction already made host calls; clearing them leaves only aboutBox's own.
    host.clearRecords();
    // Without a live page aboutBox returns false and makes no host call at all.
    EXPECT_FALSE(instance->aboutBox());
    EXPECT_TRUE(host.calls.empty());

    instance->pageLive = true;
    // With a live page it returns true and sends exactly one event line.
    EXPECT_TRUE(instance->aboutBox());
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.lines[0], "__corvEvent('about',true)");
}

TEST(InstanceCore, AnswersAndEventsHaveTheirLineFormats) {
    TestHost host;
    auto instance = std::make_unique<Instance>(host);
    instance->reply(12, "true");
    instance->event("notes", "[60]");
    EXPECT_TRUE(host.lines.empty());  // no page yet: dropped, never queued

    instance->pageLive = true;
    // A reply wraps its id and JSON text in __corvReply; the text goes in unchanged, and negative
    // and zero ids pass as they are.
    instance->reply(12, "true");
    instance->reply(-7, "{\"error\":\"x\"}");
    instance->reply(0, "null");
    // An event puts its name in single quotes, followed by its JSON text.
    instance->event("preset", "\"Init\"");
    const std::vector<std::string> expected = {"__corvReply(12,true)", "__corvReply(-7,{\"error\":\"x\"})",
                                               "__corvReply(0,null)", "__corvEvent('preset',\"Init\")"};
    // Lines reach the host in the order they were sent.
    EXPECT_EQ(host.lines, expected);
}

TEST(InstanceCore, DestructionClearsTheAliveFlagForLateCompletions) {
    TestHost host;
    auto instance = std::make_unique<Instance>(host);
    // This copy of the shared pointer keeps the bool alive after the instance is gone.
    std::shared_ptr<bool> held = instance->alive;
    instance.reset();
    ASSERT_TRUE(held);
    // The destructor set the flag to false, so anything still holding a copy can tell the instance
    // no longer exists.
    EXPECT_FALSE(*held);
}

TEST(InstanceCore, TestHostKeepsPlainValuesAsTheFrameworkDoes) {
    TestHost host;
    const int wave = param("osc1Wave");
    const int cutoff = param("filter1Cutoff");
    EXPECT_EQ(host.paramValue(wave), paramTable[wave].def);
    // osc1Wave takes whole values only: 2.6 becomes 3.
    host.setParamValue(wave, 2.6);
    EXPECT_EQ(host.paramValue(wave), 3);
    // Values out of range clamp: 1e9 gives the cutoff's maximum, which normalizes to 1.
    host.setParamValue(cutoff, 1e9);
    EXPECT_EQ(host.paramValue(cutoff), paramTable[cutoff].max);
    EXPECT_DOUBLE_EQ(host.paramNormalized(cutoff), 1.0);
    std::vector<double> all(kParamCount, -1e9);
    // restoreValues clamps each of its kParamCount values as well: -1e9 gives each minimum,
    // normalized to 0.
    host.restoreValues(all);
    EXPECT_EQ(host.paramValue(cutoff), paramTable[cutoff].min);
    EXPECT_DOUBLE_EQ(host.paramNormalized(cutoff), 0.0);
    EXPECT_EQ(host.count("setParamValue"), 2);
    EXPECT_EQ(host.count("restoreValues"), 1);
    // The record keeps the value as passed, 2.6, not the rounded one that was stored.
    EXPECT_EQ(host.calls[1], "setParamValue(" + std::to_string(wave) + ",2.6)");
}
