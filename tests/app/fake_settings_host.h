/*
 * Test doubles for the application's settings code. FakeSettingsHost stands in for the audio and
 * MIDI side: a test fills `devices`, the fake builds its input and output lists from that table
 * when probed, answers device questions from it, and counts each driver change, probe, audio
 * change, setup launch and forget so the test can check what the settings code asked for.
 * TempConfigHome gives one test its own configuration folder and puts the environment back
 * afterwards. The free helpers read and write whole files and report permission bits for
 * assertions on saved settings.
 */
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app_settings_host.h"

namespace corvalune_test {

// A settings host whose audio and MIDI side is a table of made-up devices; it
// counts what the settings code asks of it.
class FakeSettingsHost : public iplug::AppSettingsHost {
public:
    struct Device {
        std::string name;
        unsigned inputs = 0;
        unsigned outputs = 0;
        std::vector<unsigned> rates;
    };

    std::vector<Device> devices;
    bool midiObjects = true;
    int driverChanges = 0;
    int probes = 0;
    int audioChanges = 0;
    int setupLaunches = 0;
    bool setupInstalled = true;
    bool devicesComeBack = false;  // the next RestoreLostDevices brings them back
    int forgets = 0;
    std::vector<std::pair<iplug::ERoute, std::string>> midiSelections;

    bool TryToChangeAudioDriverType() override {
        ++driverChanges;
        return true;
    }
    // A device's index in `devices` is the id reported; a device with no inputs is left out of the
    // input list and one with no outputs out of the output list, so a device with both appears in
    // both.
    void ProbeAudioIO() override {
        ++probes;
        audioInputDevs.clear();
        audioOutputDevs.clear();
        for (uint32_t id = 0; id < devices.size(); ++id) {
            if (devices[id].inputs > 0) audioInputDevs.push_back(id);
            if (devices[id].outputs > 0) audioOutputDevs.push_back(id);
        }
    }
    bool TryToChangeAudio() override {
        ++audioChanges;
        // Makes the requested state the active one, so every audio change the settings code asks
        // for succeeds.
        activeState = state;
        return true;
    }
    std::string GetAudioDriverName() const override { return "JACK"; }
    std::string GetAudioDeviceName(uint32_t id) const override { return devices.at(id).name; }
    // devices.at throws for an id outside the table, so the settings code asking about an id the
    // fake never reported fails the test instead of reading past the vector.
    RtAudio::DeviceInfo GetAudioDeviceInfo(uint32_t id) const override {
        RtAudio::DeviceInfo info;
        info.probed = true;
        info.name = devices.at(id).name;
        info.inputChannels = devices.at(id).inputs;
        info.outputChannels = devices.at(id).outputs;
        info.sampleRates = devices.at(id).rates;
        return info;
    }
    bool SelectMIDIDevice(iplug::ERoute direction, const char* name) override {
        midiSelections.emplace_back(direction, name);
        return true;
    }
    bool HasMidiObjects() const override { return midiObjects; }
    void ForgetLostDevices() override { ++forgets; }
    // Succeeds once per arming: it clears devicesComeBack and sets midiObjects again, so a second
    // call returns false until the test sets the flag anew.
    bool RestoreLostDevices() override {
        if (!devicesComeBack) return false;
        devicesComeBack = false;
        midiObjects = true;
        return true;
    }
    // The launch is counted even when setupInstalled is false, so a test can check that a missing
    // utility was still tried.
    bool OpenAudioSetupUtility() override {
        ++setupLaunches;
        return setupInstalled;
    }
};

// A private temporary folder for one test; XDG_CONFIG_HOME points below it
// (at a folder that does not exist yet) while the test runs.
class TempConfigHome {
public:
    TempConfigHome() {
        char pattern[] = "/tmp/corvalune-settings-XXXXXX";
        // mkdtemp replaces the six X characters in `pattern` in place and returns that buffer, so
        // `root` must copy it before `pattern` goes out of scope.
        root = mkdtemp(pattern);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig = old;
        if (const char* old = std::getenv("HOME")) savedHome = old;
        config = root + "/config";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    // An empty saved value is treated as unset, so a variable that held the empty string comes
    // back removed. HOME is restored even though this class never sets it, undoing any change a
    // test makes to it.
    ~TempConfigHome() {
        if (savedConfig.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        if (savedHome.empty()) unsetenv("HOME");
        else setenv("HOME", savedHome.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string iniFile() const { return config + "/Corvalune/settings.ini"; }

    std::string root;
    std::string config;

private:
    std::string savedConfig;
    std::string savedHome;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    // Parent folders are made first, so a test can lay an ini file below a config folder that does
    // not exist yet.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The mask keeps the setuid, setgid and sticky bits as well as the rights. If stat fails, `st`
// stays zero-initialised and 0 is returned.
inline unsigned permissions(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace corvalune_test
