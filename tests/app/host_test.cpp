#include <gtest/gtest.h>

#include <RtMidi.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "app/app_host.h"
#include "app/sound_system.h"
#include "app/wdl/headless.h"
#include "tests/app/fake_settings_host.h"
#include "tests/app/host_fixtures.h"
#include "tests/app/recorded_plugin.h"

using corvalune_test::jackRate;
using corvalune_test::RampPlug;
using corvalune_test::readFile;
using corvalune_test::TempConfigHome;
using corvalune_test::waitFor;
using corvalune_test::writeFile;
using iplug::IPlugAPPHost;

namespace {

constexpr double kGuard = -12345.0;

// Every test here may reach the JACK server (the MIDI objects do even when
// there is no stream), so each holds the lock while its host lives and ends
// the process if it takes far longer than it should.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!jackLock.held) GTEST_SKIP() << "another test kept the JACK server busy too long";
        alarm(90);
        wdl::headless::reset();
    }
    void TearDown() override {
        host.reset();
        wdl::headless::reset();
        alarm(0);
    }

    // Puts the ramp in place of the synthesizer and prepares the callback as
    // an audio start does, without a device.
    RampPlug& useRamp() {
        auto plug = std::make_unique<RampPlug>(iplug::InstanceInfo{host.get()});
        RampPlug& ramp = *plug;
        host->plug = std::move(plug);
        EXPECT_FALSE(host->InitAudio(0, 0, 48000, 64));  // no audio object: nothing opens
        EXPECT_EQ(ramp.resets, 1);
        EXPECT_EQ(host->plug->GetBlockSize(), 64);
        return ramp;
    }

    // One device buffer of separate channels, with guard frames behind it
    // that nothing may touch.
    std::vector<double> callback(int frames) {
        std::vector<double> buffer(2 * static_cast<size_t>(frames) + 64, kGuard);
        EXPECT_EQ(IPlugAPPHost::AudioCallback(buffer.data(), nullptr, static_cast<unsigned>(frames), 0.0, 0, host.get()),
                  0);
        for (size_t i = 2 * static_cast<size_t>(frames); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard);
        buffer.resize(2 * static_cast<size_t>(frames));
        return buffer;
    }

    corvalune_test::JackLock jackLock;
    TempConfigHome config;
    TempDataHome data;
    std::unique_ptr<IPlugAPPHost> host = std::make_unique<IPlugAPPHost>();
};

}  // namespace

// Device buffers of any size play one unbroken stream of 64-frame blocks;
// only the first buffer after the start is faded in.
TEST_F(HostTest, DeviceBuffersOfAnySizeCarryTheBlocksOn) {
    const std::vector<std::vector<int>> cases = {
        {512, 512}, {64, 64, 64}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
        {100, 28, 37, 91, 1, 63, 200}, {32, 32, 32, 32, 32}, {96, 96, 96, 96}, {1000, 24},
    };
    for (const auto& sizes : cases) {
        SCOPED_TRACE(::testing::PrintToString(sizes));
        host = std::make_unique<IPlugAPPHost>();
        RampPlug& ramp = useRamp();
        long frame = 0;
        for (size_t b = 0; b < sizes.size(); ++b) {
            const int n = sizes[b];
            const std::vector<double> out = callback(n);
            for (int j = 0; j < n; ++j, ++frame) {
                const double fade = b == 0 ? static_cast<double>(j) / n : 1.0;
                ASSERT_DOUBLE_EQ(out[j], frame * fade) << "frame " << frame;
                ASSERT_DOUBLE_EQ(out[n + j], -frame * fade) << "frame " << frame;
            }
        }
        // Blocks render only as far as the buffers reach.
        EXPECT_EQ(ramp.blocks.load(), (frame + 63) / 64);
        EXPECT_EQ(ramp.badCalls.load(), 0);
        EXPECT_EQ(host->blockPos, static_cast<uint32_t>(frame % 64));
    }
}

TEST_F(HostTest, A512FrameBufferHoldsEightBlocksRenderedInPlace) {
    RampPlug& ramp = useRamp();
    std::vector<double> buffer(2 * 512, 0.0);
    IPlugAPPHost::AudioCallback(buffer.data(), nullptr, 512, 0.0, 0, host.get());
    ASSERT_EQ(ramp.firstFrames.size(), 8u);
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(ramp.firstFrames[k], buffer.data() + 64 * k);
}

TEST_F(HostTest, FirstBufferFadesInAndTheEndingBufferFadesOutToSilence) {
    RampPlug& ramp = useRamp();
    ramp.constant = true;
    const auto both = [](std::vector<double> left) {
        std::vector<double> out = left;
        out.insert(out.end(), left.begin(), left.end());
        return out;
    };
    EXPECT_EQ(callback(4), both({0.0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(callback(4), both({1, 1, 1, 1}));
    EXPECT_FALSE(host->audioDone.load());

    host->audioEnding = true;
    EXPECT_EQ(callback(4), both({0.75, 0.5, 0.25, 0.0}));
    EXPECT_TRUE(host->audioDone.load());
    const int blocks = ramp.blocks.load();
    EXPECT_EQ(callback(4), both({0, 0, 0, 0}));
    EXPECT_EQ(callback(256), std::vector<double>(512, 0.0));
    EXPECT_EQ(ramp.blocks.load(), blocks);  // nothing renders once done

    // Every start fades in again.
    EXPECT_FALSE(host->InitAudio(0, 0, 48000, 64));
    EXPECT_EQ(callback(4), both({0.0, 0.25, 0.5, 0.75}));
}

TEST_F(HostTest, MidiInputReachesTheAudioThreadByLength) {
    iplug::IPlugAPP& plug = *host->plug;
    const auto send = [&](std::vector<unsigned char> bytes) { IPlugAPPHost::MIDICallback(0.0, &bytes, host.get()); };

    struct Case {
        std::vector<unsigned char> bytes;
        iplug::IMidiMsg expected;
    };
    const Case shortOnes[] = {
        {{0x90, 60, 100}, {0, 0x90, 60, 100}},
        {{0xC0, 5}, {0, 0xC0, 5, 0}},  // program change: data 2 is 0
        {{0xF6}, {0, 0xF6, 0, 0}},      // tune request: both data bytes 0
    };
    for (const Case& c : shortOnes) {
        send(c.bytes);
        iplug::IMidiMsg got;
        ASSERT_TRUE(plug.deviceMidiQueue.Pop(got));
        EXPECT_EQ(std::vector<int>({got.offset, got.status, got.data1, got.data2}),
                  std::vector<int>({c.expected.offset, c.expected.status, c.expected.data1, c.expected.data2}));
    }

    std::vector<unsigned char> sysEx(300);
    std::iota(sysEx.begin(), sysEx.end(), 0);
    sysEx.front() = 0xF0;
    sysEx.back() = 0xF7;
    send(sysEx);
    send(std::vector<unsigned char>(600, 0xF0));  // longer than 512: dropped
    send({});
    iplug::SysExEntry entry;
    ASSERT_TRUE(plug.deviceSysExQueue.Pop(entry));
    EXPECT_EQ(entry.offset, 0);
    ASSERT_EQ(entry.size, 300);
    EXPECT_EQ(std::vector<unsigned char>(entry.data, entry.data + 300), sysEx);
    EXPECT_FALSE(plug.deviceSysExQueue.Pop(entry));
    iplug::IMidiMsg msg;
    EXPECT_FALSE(plug.deviceMidiQueue.Pop(msg));

    // 40 messages between two blocks: the queue keeps the first 32.
    for (int i = 0; i < 40; ++i) send({0x90, static_cast<unsigned char>(i), 1});
    for (int i = 0; i < 32; ++i) {
        ASSERT_TRUE(plug.deviceMidiQueue.Pop(msg));
        EXPECT_EQ(msg.data1, i);
    }
    EXPECT_FALSE(plug.deviceMidiQueue.Pop(msg));

    host->exiting = true;
    send({0x90, 60, 100});
    EXPECT_FALSE(plug.deviceMidiQueue.Pop(msg));
}

TEST(HostDeviceNames, DisplayNameIsWhatFollowsTheFirstColon) {
    const std::pair<const char*, const char*> cases[] = {
        {"Maker: Model", " Model"}, {"system", "system"}, {"a:b:c", "b:c"}, {"", ""}, {"trailing:", ""},
    };
    for (const auto& [library, shown] : cases) EXPECT_EQ(IPlugAPPHost::DeviceDisplayName(library), shown) << library;
}

TEST_F(HostTest, NoIoModeMakesNoDevicesAndKeepsTheSavedPorts) {
    writeFile(config.iniFile(), "[midi]\nindev=Keyboard A\noutdev=Synth B\n");
    host->noIO = true;
    ASSERT_TRUE(host->Init());
    EXPECT_EQ(host->plug->GetHostName(), "standalone");
    EXPECT_EQ(host->audio, nullptr);
    EXPECT_EQ(host->midiInPort, nullptr);
    EXPECT_EQ(host->midiOutPort, nullptr);
    EXPECT_TRUE(host->TryToChangeAudio());
    EXPECT_EQ(host->GetMIDIPortNumber(iplug::kInput, "off"), 0);
    EXPECT_EQ(host->GetMIDIPortNumber(iplug::kOutput, "virtual output"), 1);
    // Without MIDI objects no port can be looked up: the names stay for a run that has MIDI.
    EXPECT_FALSE(host->SelectMIDIDevice(iplug::kInput, "Keyboard A"));
    EXPECT_EQ(host->state.midiInDev, "Keyboard A");
    EXPECT_EQ(host->state.midiOutDev, "Synth B");
    EXPECT_NE(readFile(config.iniFile()).find("indev=Keyboard A"), std::string::npos);
    EXPECT_TRUE(wdl::headless::messageBoxes().empty());
    EXPECT_EQ(host->plug->GetSampleRate(), 48000.0);
}

TEST_F(HostTest, AnotherDriverTypeLeavesNoAudioObjectAndNoAlert) {
    writeFile(config.iniFile(), "[audio]\ndriver=1\n");
    ASSERT_TRUE(host->Init());
    EXPECT_EQ(host->audio, nullptr);
    EXPECT_FALSE(host->TryToChangeAudioDriverType());
    EXPECT_FALSE(host->TryToChangeAudio());
    EXPECT_TRUE(host->audioOutputDevs.empty());
    EXPECT_TRUE(wdl::headless::messageBoxes().empty());
}

TEST_F(HostTest, SettingsFolderThatCannotBeMadeStopsTheStart) {
    const std::string blocker = config.root + "/file";
    writeFile(blocker, "not a folder");
    setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    EXPECT_FALSE(host->Init());
    EXPECT_EQ(host->audio, nullptr);
    EXPECT_EQ(host->midiInPort, nullptr);
    EXPECT_FALSE(host->TryToChangeAudio());
    EXPECT_TRUE(wdl::headless::messageBoxes().empty());
}

// With JACK's dummy device -------------------------------------------------

TEST_F(HostTest, SettingsAtTheServerRateOpenAStreamOnTheDefaultDevices) {
    const auto rate = jackRate();
    if (!rate) GTEST_SKIP() << "no JACK server";
    // The settings name devices that do not exist: the defaults take over
    // and the file is rewritten with them, complete.
    writeFile(config.iniFile(), "[audio]\nsr=" + std::to_string(*rate) + "\nbuffer=64\n");
    auto plug = std::make_unique<RampPlug>(iplug::InstanceInfo{host.get()});
    RampPlug& ramp = *plug;
    host->plug = std::move(plug);

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(host->Init());
    ASSERT_NE(host->audio, nullptr);
    ASSERT_TRUE(host->defaultOutputDev.has_value());
    ASSERT_TRUE(host->TryToChangeAudio());
    EXPECT_TRUE(host->audio->isStreamRunning());
    EXPECT_EQ(host->state.audioOutDev, host->GetAudioDeviceName(*host->defaultOutputDev));
    EXPECT_EQ(host->state.audioInDev, host->GetAudioDeviceName(*host->defaultInputDev));
    EXPECT_EQ(host->state.midiInDev, "off");  // "no input" is no port
    EXPECT_TRUE(host->activeState == host->state);
    EXPECT_EQ(host->plug->GetSampleRate(), *rate);
    EXPECT_EQ(host->plug->GetBlockSize(), 64);

    const std::string ini = readFile(config.iniFile());
    EXPECT_NE(ini.find("outdev=" + host->state.audioOutDev), std::string::npos) << ini;
    EXPECT_NE(ini.find("sr=" + std::to_string(*rate)), std::string::npos) << ini;
    EXPECT_NE(ini.find("[midi]\nindev=off\noutdev=off\n"), std::string::npos) << ini;

    // Frames flow in 64-frame blocks.
    ASSERT_TRUE(waitFor([&] { return ramp.rendered.load() >= *rate / 10; }, 5.0));
    EXPECT_EQ(ramp.badCalls.load(), 0);

    // A restart stops the running stream with the fade-out handshake first.
    ASSERT_TRUE(host->TryToChangeAudio());
    const long before = ramp.rendered.load();
    ASSERT_TRUE(waitFor([&] { return ramp.rendered.load() > before + 1024; }, 5.0));

    host->CloseAudio();
    EXPECT_TRUE(host->audioDone.load());
    EXPECT_EQ(host->callbacksSinceStart, 1u);
    EXPECT_FALSE(host->audio->isStreamOpen());
    const long stopped = ramp.rendered.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ramp.rendered.load(), stopped);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("errorCallback"), std::string::npos) << errors;
    EXPECT_TRUE(wdl::headless::messageBoxes().empty());
}

// A JACK server never resamples: a saved rate it does not run at gives way to
// the server's own, instead of leaving the player without sound.
TEST_F(HostTest, StreamAtAnotherRateThanTheServersFollowsTheServer) {
    const auto rate = jackRate();
    if (!rate) GTEST_SKIP() << "no JACK server";
    writeFile(config.iniFile(), "[audio]\nsr=" + std::to_string(*rate == 44100 ? 48000 : 44100) + "\n");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(host->Init());
    EXPECT_TRUE(host->TryToChangeAudio());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("errorCallback"), std::string::npos) << errors;
    EXPECT_TRUE(host->audio->isStreamOpen());
    EXPECT_EQ(host->state.audioSampleRate, *rate);
    EXPECT_EQ(host->sampleRate, *rate);
    EXPECT_TRUE(wdl::headless::messageBoxes().empty());
}

namespace {

// The full name of the one port whose name ends with ":" + port.
std::string portNamed(RtMidi& midi, const std::string& port) {
    for (unsigned k = 0; k < midi.getPortCount(); ++k) {
        const std::string name = midi.getPortName(k);
        if (name.size() > port.size() && name.compare(name.size() - port.size() - 1, std::string::npos, ":" + port) == 0)
            return name;
    }
    return {};
}

// The index of the one port whose full name ends with suffix and is not in
// before; -1 when there is none. Parallel runs may have ports of the same name.
std::vector<std::string> namesEndingWith(RtMidi& midi, const std::string& suffix) {
    std::vector<std::string> found;
    for (unsigned k = 0; k < midi.getPortCount(); ++k) {
        const std::string name = midi.getPortName(k);
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), std::string::npos, suffix) == 0)
            found.push_back(name);
    }
    return found;
}

int newPort(RtMidi& midi, const std::string& suffix, const std::vector<std::string>& before) {
    for (unsigned k = 0; k < midi.getPortCount(); ++k) {
        const std::string name = midi.getPortName(k);
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), std::string::npos, suffix) == 0 &&
            std::find(before.begin(), before.end(), name) == before.end())
            return static_cast<int>(k);
    }
    return -1;
}

// A test's own JACK output, closed the way the host closes its own.
struct KeyboardOut : RtMidiOut {
    explicit KeyboardOut(const std::string& name) : RtMidiOut(RtMidi::UNIX_JACK, name) {}
    ~KeyboardOut() override {
        try {
            iplug::CloseMidiOutForDestruction(*this);
        } catch (const RtMidiError&) {
        }
    }
};

// Collects what arrives at a test's MIDI input.
struct Received {
    static void callback(double, std::vector<unsigned char>* message, void* self) {
        auto* r = static_cast<Received*>(self);
        const std::lock_guard<std::mutex> lock(r->mutex);
        r->messages.push_back(*message);
    }
    bool has(std::vector<unsigned char> wanted) {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const auto& m : messages)
            if (m.size() == 3 && m[0] == wanted[0] && m[1] == wanted[1] && (m[2] > 0) == (wanted[2] > 0)) return true;
        return false;
    }
    std::mutex mutex;
    std::vector<std::vector<unsigned char>> messages;
};

// JACK makes connections in its own time, and a message sent before the
// route exists is simply lost; under load a dummy server drops a message now
// and then even on a standing route. So every message a test depends on is
// sent again until what it causes comes out.
bool playUntilHeard(RtMidiOut& keyboard, const std::vector<unsigned char>& message,
                    const std::function<bool()>& heard, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        keyboard.sendMessage(message.data(), message.size());
        if (waitFor(heard, 0.25)) return true;
    }
    return false;
}

}  // namespace

// A note from another program's port, named in the settings, is played and
// the played note goes out to the output port named in the settings.
TEST_F(HostTest, PortsNamedInTheSettingsCarryANoteInAndThePlayedNoteOut) {
    const auto rate = jackRate();
    if (!rate) GTEST_SKIP() << "no JACK server";
    const std::string tag = std::to_string(getpid());
    KeyboardOut keyboard("corvtest keyboard");
    keyboard.openVirtualPort("keys-" + tag);
    RtMidiIn recorder(RtMidi::UNIX_JACK, "corvtest recorder");
    Received received;
    recorder.setCallback(&Received::callback, &received);
    recorder.openVirtualPort("sink-" + tag);

    RtMidiIn lister(RtMidi::UNIX_JACK, "corvtest lister");
    RtMidiOut outLister(RtMidi::UNIX_JACK, "corvtest lister");
    const std::string keys = portNamed(lister, "keys-" + tag);
    const std::string sink = portNamed(outLister, "sink-" + tag);
    ASSERT_FALSE(keys.empty());
    ASSERT_FALSE(sink.empty());
    writeFile(config.iniFile(), "[audio]\nsr=" + std::to_string(*rate) + "\nbuffer=64\n\n[midi]\nindev=" + keys +
                                    "\noutdev=" + sink + "\n");

    ASSERT_TRUE(host->Init());
    EXPECT_EQ(host->state.midiInDev, keys);
    EXPECT_EQ(host->state.midiOutDev, sink);
    EXPECT_EQ(host->midiInputDevs[0], "off");
    EXPECT_EQ(host->midiInputDevs[1], "virtual input");
    EXPECT_EQ(host->midiOutputDevs[1], "virtual output");
    EXPECT_GE(host->GetMIDIPortNumber(iplug::kInput, keys.c_str()), 2);
    EXPECT_EQ(host->GetMIDIPortNumber(iplug::kInput, "virtual output"), -1);
    EXPECT_EQ(host->GetMIDIPortNumber(iplug::kOutput, "virtual output"), 1);
    EXPECT_EQ(host->GetMIDIPortNumber(iplug::kInput, "virtual input"), 1);
    ASSERT_TRUE(host->TryToChangeAudio());

    // The connection is made by the host's side.
    ASSERT_TRUE(playUntilHeard(keyboard, {0x90, 60, 100}, [&] { return received.has({0x90, 60, 1}); }, 20.0));
    {
        // A replayed key may have sent its own note-off; only the release counts.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::lock_guard<std::mutex> lock(received.mutex);
        received.messages.clear();
    }
    const auto released = [&] { return received.has({0x80, 60, 0}) || received.has({0x90, 60, 0}); };
    EXPECT_TRUE(playUntilHeard(keyboard, {0x80, 60, 0}, released, 20.0));

    // A port that has gone falls back to "off", and the file says so.
    EXPECT_TRUE(host->SelectMIDIDevice(iplug::kInput, "gone:port"));
    EXPECT_EQ(host->state.midiInDev, "off");
    EXPECT_NE(readFile(config.iniFile()).find("[midi]\nindev=off\n"), std::string::npos);
}

TEST_F(HostTest, VirtualPortsCarryANoteInAndThePlayedNoteOut) {
    const auto rate = jackRate();
    if (!rate) GTEST_SKIP() << "no JACK server";
    writeFile(config.iniFile(), "[audio]\nsr=" + std::to_string(*rate) +
                                    "\nbuffer=64\n\n[midi]\nindev=virtual input\noutdev=virtual output\n");
    KeyboardOut keyboard("corvtest keyboard");
    RtMidiIn recorder(RtMidi::UNIX_JACK, "corvtest recorder");
    const auto toBefore = namesEndingWith(keyboard, ":To Corvalune");
    const auto fromBefore = namesEndingWith(recorder, ":From Corvalune");

    ASSERT_TRUE(host->Init());
    ASSERT_TRUE(host->TryToChangeAudio());
    const int to = newPort(keyboard, ":To Corvalune", toBefore);
    const int from = newPort(recorder, ":From Corvalune", fromBefore);
    ASSERT_GE(to, 0);
    ASSERT_GE(from, 0);
    Received received;
    recorder.setCallback(&Received::callback, &received);
    recorder.openPort(static_cast<unsigned>(from));
    keyboard.openPort(static_cast<unsigned>(to));

    EXPECT_TRUE(playUntilHeard(keyboard, {0x90, 64, 90}, [&] { return received.has({0x90, 64, 1}); }, 20.0));
}

// The sound system: a running JACK server first, then PulseAudio, then ALSA;
// an API without devices (no server, no card) is passed over.
TEST(SoundSystem, ChoosesTheFirstSystemThatHasADevice) {
    using Api = RtAudio::Api;
    const std::vector<Api> all = {Api::UNIX_JACK, Api::LINUX_PULSE, Api::LINUX_ALSA};
    struct Case {
        std::vector<Api> compiled;
        std::vector<Api> withDevices;
        Api chosen;
    };
    const std::vector<Case> cases = {
        {all, {Api::UNIX_JACK, Api::LINUX_PULSE, Api::LINUX_ALSA}, Api::UNIX_JACK},
        {all, {Api::LINUX_PULSE, Api::LINUX_ALSA}, Api::LINUX_PULSE},
        {all, {Api::LINUX_ALSA}, Api::LINUX_ALSA},
        {all, {}, Api::UNIX_JACK},
        {{Api::UNIX_JACK, Api::LINUX_ALSA}, {Api::LINUX_PULSE, Api::LINUX_ALSA}, Api::LINUX_ALSA},
    };
    for (const Case& c : cases) {
        const auto count = [&](Api api) {
            return static_cast<unsigned>(std::count(c.withDevices.begin(), c.withDevices.end(), api));
        };
        EXPECT_EQ(iplug::ChooseAudioApi(c.compiled, count), c.chosen);
    }
    EXPECT_EQ(iplug::ChooseMidiApi(true), RtMidi::UNIX_JACK);
    EXPECT_EQ(iplug::AudioApiName(Api::LINUX_PULSE), "PulseAudio");
}
