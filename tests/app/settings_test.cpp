/*
 * Tests the standalone host's settings file: where its folder comes from, given XDG_CONFIG_HOME
 * and HOME; how a first start creates the missing folders and the file under the process umask;
 * how missing keys are filled in and written back; and that a written state reads back. It also
 * checks that a folder that cannot be made fails InitState, and that the two comparison helpers
 * split audio fields from MIDI fields. Each test builds its own TempConfigHome and calls InitState
 * on a FakeSettingsHost before reading its state or calling UpdateINI.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "tests/app/fake_settings_host.h"

namespace {

using corvalune_test::FakeSettingsHost;
using corvalune_test::permissions;
using corvalune_test::readFile;
using corvalune_test::TempConfigHome;
using corvalune_test::writeFile;
using AppState = iplug::AppSettingsHost::AppState;

// Compared byte for byte, so key order and the blank line between the two sections are part of
// what a first start must write.
const char* const kDefaultFile =
    "[audio]\ndriver=0\nindev=Built-in Input\noutdev=Built-in Output\nin1=1\nin2=2\nout1=1\nout2=2\n"
    "buffer=512\nsr=44100\n\n[midi]\nindev=off\noutdev=off\ninchan=0\noutchan=0\n";

// Sets the process umask for its own lifetime; umask returns the previous mask, which is kept and
// put back on destruction.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : saved_(umask(mask)) {}
    ~UmaskScope() { umask(saved_); }

private:
    mode_t saved_;
};

// HOME is fixed to /h so the fallback folder is predictable; each case sets or unsets
// XDG_CONFIG_HOME itself, so no case depends on the one before it.
TEST(SettingsFile, FolderFollowsTheXdgConfigHome) {
    TempConfigHome home;
    const struct {
        const char* config;  // null: unset
        const char* expected;
    } cases[] = {
        {"/x/cfg", "/x/cfg/Corvalune/"},
        {"/x/cfg/", "/x/cfg/Corvalune/"},
        {"relative/cfg", "/h/.config/Corvalune/"},  // relative values are ignored
        {"", "/h/.config/Corvalune/"},
        {nullptr, "/h/.config/Corvalune/"},
    };
    setenv("HOME", "/h", 1);
    for (const auto& c : cases) {
        if (c.config) setenv("XDG_CONFIG_HOME", c.config, 1);
        else unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(iplug::AppSettingsHost::SettingsFolder(), c.expected) << (c.config ? c.config : "unset");
    }
}

TEST(SettingsFile, FirstStartMakesTheFoldersUnderTheUmaskAndWritesTheDefaults) {
    // Worked case: mask 022 gives folders 0755 and a file 0644, and mask 077 gives 0700 and 0600.
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        TempConfigHome home;
        // Both a and b are missing, so the folders must be created level by level, and each level
        // is checked below.
        setenv("XDG_CONFIG_HOME", (home.root + "/a/b").c_str(), 1);  // the parents are missing too
        UmaskScope scope(mask);
        FakeSettingsHost host;
        ASSERT_TRUE(host.InitState());
        const std::string folder = home.root + "/a/b/Corvalune";
        EXPECT_EQ(host.iniPath, folder + "/settings.ini");
        for (const std::string& f : {home.root + "/a", home.root + "/a/b", folder})
            EXPECT_EQ(permissions(f), 0777u & ~mask) << f;
        EXPECT_EQ(permissions(host.iniPath), 0666u & ~mask);
        EXPECT_EQ(readFile(host.iniPath), kDefaultFile);
        EXPECT_EQ(host.state, AppState());
    }
}

TEST(SettingsFile, MissingKeysTakeTheirDefaultsAndTheFileIsCompleted) {
    TempConfigHome home;
    // The expected text shows that keys already in the file keep their place and the missing ones
    // are appended after them within their section.
    writeFile(home.iniFile(), "[audio]\nsr=48000\n");
    FakeSettingsHost host;
    ASSERT_TRUE(host.InitState());
    AppState expected;
    expected.audioSampleRate = 48000;
    expected.midiInDev = "no input";  // the file's defaults for the ports differ from the record's
    expected.midiOutDev = "no output";
    EXPECT_EQ(host.state, expected);
    EXPECT_EQ(readFile(home.iniFile()),
              "[audio]\nsr=48000\ndriver=0\nindev=Built-in Input\noutdev=Built-in Output\nin1=1\nin2=2\nout1=1\n"
              "out2=2\nbuffer=512\n\n[midi]\nindev=no input\noutdev=no output\ninchan=0\noutchan=0\n");
}

TEST(SettingsFile, StateSurvivesARoundTrip) {
    TempConfigHome home;
    AppState chosen;
    chosen.audioInDev = "system (capture)";
    chosen.audioOutDev = std::string(120, 'o');  // texts keep 99 characters
    chosen.midiInDev = "virtual input";
    chosen.midiOutDev = "Midi Through:Midi Through Port-0 14:0";
    chosen.audioDriverType = 3;
    chosen.audioSampleRate = 96000;
    chosen.bufferSize = 4000000000u;  // written with "%i", read back to the same bits
    chosen.midiInChannel = 16;
    chosen.midiOutChannel = 9;
    chosen.audioInChanL = 5;
    chosen.audioInChanR = 6;
    chosen.audioOutChanL = 7;
    chosen.audioOutChanR = 8;
    {
        // The writer is scoped so that it is destroyed before the reader starts, and the reader
        // sees only what was written to the file.
        FakeSettingsHost writer;
        ASSERT_TRUE(writer.InitState());
        writer.state = chosen;
        writer.UpdateINI();
    }
    FakeSettingsHost reader;
    ASSERT_TRUE(reader.InitState());
    AppState expected = chosen;
    expected.audioOutDev = std::string(99, 'o');
    EXPECT_EQ(reader.state, expected);
    // 4000000000 exceeds INT_MAX, so as a 32-bit signed value it is 4000000000 - 4294967296 =
    // -294967296.
    EXPECT_NE(readFile(home.iniFile()).find("buffer=-294967296\n"), std::string::npos);
}

TEST(SettingsFile, AFolderThatCannotBeMadeStopsTheStart) {
    TempConfigHome home;
    // A plain file stands where the configuration folder must be, so the folder cannot be created
    // under it.
    writeFile(home.root + "/plain-file", "x");
    setenv("XDG_CONFIG_HOME", (home.root + "/plain-file").c_str(), 1);
    FakeSettingsHost host;
    EXPECT_FALSE(host.InitState());
    EXPECT_TRUE(host.iniPath.empty());
    host.UpdateINI();  // writes nowhere
    // After the failed start the state keeps its defaults.
    EXPECT_EQ(host.state, AppState());
}

TEST(SettingsFile, ComparisonsSplitAudioFromMidi) {
    const struct {
        const char* field;
        std::function<void(AppState&)> change;
        bool audio;
        bool midi;
    } cases[] = {
        {"audioInDev", [](AppState& s) { s.audioInDev = std::string(1, 'x'); }, true, false},
        {"audioOutDev", [](AppState& s) { s.audioOutDev = std::string(1, 'x'); }, true, false},
        {"audioDriverType", [](AppState& s) { s.audioDriverType = 1; }, true, false},
        {"audioSampleRate", [](AppState& s) { s.audioSampleRate = 48000; }, true, false},
        {"bufferSize", [](AppState& s) { s.bufferSize = 64; }, true, false},
        {"audioInChanL", [](AppState& s) { s.audioInChanL = 3; }, true, false},
        {"audioInChanR", [](AppState& s) { s.audioInChanR = 3; }, true, false},
        {"audioOutChanL", [](AppState& s) { s.audioOutChanL = 3; }, true, false},
        {"audioOutChanR", [](AppState& s) { s.audioOutChanR = 3; }, true, false},
        {"midiInDev", [](AppState& s) { s.midiInDev = std::string(1, 'x'); }, false, true},
        {"midiOutDev", [](AppState& s) { s.midiOutDev = std::string(1, 'x'); }, false, true},
        {"midiInChannel", [](AppState& s) { s.midiInChannel = 1; }, false, true},
        {"midiOutChannel", [](AppState& s) { s.midiOutChannel = 1; }, false, true},
    };
    // Each case changes one field away from the default record; full equality must notice it, and
    // only the helper for that field's group reports a difference.
    const AppState base;
    for (const auto& c : cases) {
        AppState changed = base;
        c.change(changed);
        EXPECT_FALSE(changed == base) << c.field;
        EXPECT_EQ(!iplug::AppSettingsHost::AudioSettingsInStateAreEqual(base, changed), c.audio) << c.field;
        EXPECT_EQ(!iplug::AppSettingsHost::MIDISettingsInStateAreEqual(base, changed), c.midi) << c.field;
    }
}

}  // namespace
