#include <gtest/gtest.h>

#include <jack/jack.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_entry.h"
#include "app/app_host.h"
#include "app/dialog_resources.h"
#include "app/main_menu.h"
#include "app/resource_ids.h"
#include "app/wdl/headless.h"
#include "app/wdl/wdl.h"
#include "tests/app/fake_settings_host.h"
#include "tests/app/host_fixtures.h"
#include "tests/app/recorded_plugin.h"

// The JACK server goes away under the running application and comes back,
// as when the player stops and restarts it in a patchbay: nothing the player
// then does in the preferences may crash, the settings keep the devices, and
// Apply or OK bring the audio and the virtual ports back.

using corvalune_test::readFile;
using corvalune_test::TempConfigHome;
using corvalune_test::waitFor;
using corvalune_test::writeFile;
using iplug::IPlugAPPHost;

namespace {

// A JACK server of the test's own on a dummy card, under a name no other
// test uses, so that it can be stopped and started at will. The name is one
// of a few fixed ones: JACK keeps a small machine-wide table of server
// names, and an entry left by a server that died uncleanly is reclaimed
// only by a server of the same name.
class OwnJackServer {
public:
    // The first name no other run of this test holds.
    OwnJackServer() {
        for (int k = 0; k < 8; ++k) {
            name = "corvalune-loss-test-" + std::to_string(k);
            lockFd = open(("/tmp/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) == 0) return;
            if (lockFd >= 0) close(lockFd);
            lockFd = -1;
        }
    }
    ~OwnJackServer() {
        stop();
        std::remove(log().c_str());
        if (lockFd >= 0) close(lockFd);  // releases the name
    }
    OwnJackServer(const OwnJackServer&) = delete;
    OwnJackServer& operator=(const OwnJackServer&) = delete;

    // True once a client can connect.
    bool start() {
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
            if (std::freopen(log().c_str(), "w", stdout) == nullptr || std::freopen(log().c_str(), "a", stderr) == nullptr)
                _exit(126);
            execlp("jackd", "jackd", "-n", name.c_str(), "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "64",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        return waitFor([&] { return running(); }, 10.0);
    }

    // Ends the server as a patchbay's stop does and waits for it to be gone.
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        if (!waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5.0)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }

    bool running() const {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) return false;  // it ended already
        return !ports().empty();
    }

    // Every port of the server; empty when none can be read.
    std::vector<std::string> ports() const {
        std::vector<std::string> found;
        jack_status_t status{};
        jack_client_t* client = jack_client_open(
            "corvtest ports", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status, name.c_str());
        if (client == nullptr) return found;
        if (const char** names = jack_get_ports(client, nullptr, nullptr, 0)) {
            for (const char** n = names; *n != nullptr; ++n) found.emplace_back(*n);
            jack_free(names);
        }
        jack_client_close(client);
        return found;
    }

    bool hasPortEndingWith(const std::string& suffix) const {
        for (const std::string& port : ports())
            if (port.size() > suffix.size() && port.compare(port.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        return false;
    }

    std::string name;
    // What the server said, for a failure's message.
    std::string log() const { return "/tmp/" + name + ".log"; }

private:
    pid_t pid = -1;
    int lockFd = -1;
};

class JackServerLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v jackd >/dev/null 2>&1") != 0) GTEST_SKIP() << "no jackd";
        // A server of its own, but not beside the tests on the shared one:
        // two dummy servers busy at once on a loaded machine turn clients away.
        if (!jackLock.held) GTEST_SKIP() << "another test kept the JACK servers busy too long";
        alarm(90);
        if (const char* old = std::getenv("JACK_DEFAULT_SERVER")) savedServer = old;
        setenv("JACK_DEFAULT_SERVER", server.name.c_str(), 1);
        wdl::headless::reset();
        registerDialogResources();
        mainMenu = BuildMainInterfaceMenu();
        wdl::setCurrentMenu(mainMenu);
        wdl::setAppMainProc(SWELLAppMain);
    }
    void TearDown() override {
        SWELLAppMain(wdl::kAppMainDestroy, 0, 0);
        IPlugAPPHost::sInstance.reset();
        wdl::setAppMainProc(nullptr);
        wdl::headless::reset();
        DestroyMenu(mainMenu);
        server.stop();
        if (savedServer.empty()) unsetenv("JACK_DEFAULT_SERVER");
        else setenv("JACK_DEFAULT_SERVER", savedServer.c_str(), 1);
        alarm(0);
    }

    IPlugAPPHost& host() { return *IPlugAPPHost::sInstance; }

    bool virtualPortsThere() {
        return waitFor([&] {
            return server.hasPortEndingWith(":To Corvalune") && server.hasPortEndingWith(":From Corvalune");
        }, 5.0);
    }
    bool streamRunning() { return host().audio && host().audio->isStreamRunning(); }

    // Stops the server and waits until the application has heard of it, as
    // a player would take a moment before reaching for the preferences.
    void loseServer() {
        server.stop();
        ASSERT_TRUE(waitFor([&] { return host().JackServerLost(); }, 5.0));
    }

    // The Preferences command with the player's actions in the dialog.
    void preferences(std::function<void(HWND)> player) {
        wdl::headless::setModalHandler(std::move(player));
        SWELLAppMain(wdl::kAppMainCommand, res::kCmdPreferences, 0);
        wdl::headless::setModalHandler(nullptr);
    }
    static void click(HWND dialog, int id) { wdl::userClickButton(GetDlgItem(dialog, id)); }

    // The application started on the test's own server, its audio running
    // and its virtual ports saved as the MIDI ports.
    void launchOnOwnServer() {
        ASSERT_TRUE(server.start()) << "jackd -n " << server.name << " did not start:\n" << readFile(server.log());
        writeFile(config.iniFile(), "[audio]\nsr=48000\nbuffer=64\n\n[midi]\nindev=virtual input\noutdev=virtual output\n");
        SWELLAppMain(wdl::kAppMainLoad, 0, 0);
        SWELLAppMain(wdl::kAppMainLaunched, 0, 0);
        ASSERT_NE(IPlugAPPHost::sInstance, nullptr);
        ASSERT_TRUE(streamRunning());
    }

    corvalune_test::JackLock jackLock;
    OwnJackServer server;
    TempConfigHome config;
    TempDataHome data;
    HMENU mainMenu = nullptr;
    std::string savedServer;
};

TEST_F(JackServerLossTest, PreferencesAfterTheServerStopsNeverCrashAndApplyOrOkBringTheDevicesBack) {
    ASSERT_NO_FATAL_FAILURE(launchOnOwnServer());
    ASSERT_TRUE(virtualPortsThere());
    const std::string inDev = host().state.audioInDev;
    const std::string outDev = host().state.audioOutDev;
    ASSERT_FALSE(inDev.empty());
    ASSERT_FALSE(outDev.empty());
    const auto savedDevicesKept = [&] {
        const std::string ini = readFile(config.iniFile());
        const std::string audio = ini.substr(0, ini.find("[midi]"));
        return audio.find("\nindev=" + inDev + "\n") != std::string::npos &&
               audio.find("\noutdev=" + outDev + "\n") != std::string::npos &&
               ini.find("[midi]\nindev=virtual input\noutdev=virtual output\n") != std::string::npos;
    };

    // While the devices are away the dialog shows the saved choices, greyed
    // where they need a device, and the MIDI channels as they are.
    const auto showsSavedChoices = [&](HWND d) {
        const auto shows = [&](int id, const std::string& text) {
            HWND list = GetDlgItem(d, id);
            EXPECT_EQ(wdl::comboTexts(list), std::vector<std::string>{text}) << id;
            EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 0) << id;
            EXPECT_FALSE(IsWindowEnabled(list)) << id;
        };
        shows(res::kAudioInDeviceCombo, inDev);
        shows(res::kAudioOutDeviceCombo, outDev);
        shows(res::kSampleRateCombo, "48000");
        shows(res::kMidiInPortCombo, "virtual input");
        shows(res::kMidiOutPortCombo, "virtual output");
        for (int id : {res::kAudioOut1Combo, res::kAudioOut2Combo})
            EXPECT_GE(SendMessage(GetDlgItem(d, id), CB_GETCURSEL, 0, 0), 0) << id;
        for (int id : {res::kMidiInChannelCombo, res::kMidiOutChannelCombo}) {
            EXPECT_EQ(wdl::comboTexts(GetDlgItem(d, id)).size(), 17u) << id;
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, id))) << id;
        }
    };

    for (const int bringBack : {res::kApplyButton, IDOK}) {
        SCOPED_TRACE(bringBack == IDOK ? "OK" : "Apply");
        EXPECT_EQ(host().AudioStopReason(), "");
        loseServer();
        EXPECT_NE(host().AudioStopReason(), "");
        preferences([&](HWND d) {
            showsSavedChoices(d);
            click(d, IDCANCEL);
        });
        // Ports changed and the dialog cancelled; then Apply and OK while
        // the server is still down: no crash, no device name lost.
        preferences([](HWND d) {
            wdl::userSelectComboItem(GetDlgItem(d, res::kMidiInPortCombo), 0);
            wdl::userSelectComboItem(GetDlgItem(d, res::kMidiOutPortCombo), 2);
            click(d, IDCANCEL);
        });
        preferences([](HWND d) {
            click(d, res::kApplyButton);
            click(d, IDOK);
        });
        EXPECT_FALSE(streamRunning());
        EXPECT_EQ(host().state.audioInDev, inDev);
        EXPECT_EQ(host().state.audioOutDev, outDev);
        EXPECT_TRUE(savedDevicesKept()) << readFile(config.iniFile());

        // The server is back: Apply (the dialog then lists the ports again)
        // or OK opens audio and the virtual ports anew; until then the
        // dialog still shows the saved choices, and the stream stays stopped.
        ASSERT_TRUE(server.start()) << readFile(server.log());
        EXPECT_NE(host().AudioStopReason(), "");
        std::vector<std::string> listed;
        preferences([&](HWND d) {
            showsSavedChoices(d);
            click(d, bringBack);
            if (bringBack == res::kApplyButton) {
                listed = wdl::comboTexts(GetDlgItem(d, res::kMidiInPortCombo));
                click(d, IDOK);
            }
        });
        EXPECT_TRUE(streamRunning());
        EXPECT_TRUE(virtualPortsThere());
        EXPECT_EQ(host().AudioStopReason(), "");
        if (bringBack == res::kApplyButton) {
            ASSERT_GE(listed.size(), 2u);
            EXPECT_EQ(listed[1], "virtual input");
        }
        EXPECT_TRUE(savedDevicesKept()) << readFile(config.iniFile());
    }

    // Lost once more, then Cancel and Quit.
    loseServer();
    preferences([](HWND d) { click(d, IDCANCEL); });
    ASSERT_TRUE(wdl::userChooseMenuCommand(gHWND, res::kCmdQuit));
    EXPECT_EQ(IPlugAPPHost::sInstance, nullptr);
    EXPECT_TRUE(savedDevicesKept()) << readFile(config.iniFile());
}

// Whether the server has gone is the watch's word alone: a stream that ends
// while its server runs (closed here on the main thread, where nothing races
// RtAudio's record of it) is no lost server, and the objects on that server
// stay in use. The stream's own record is written by RtAudio's closing
// thread when a server goes, and is never read for this.
TEST_F(JackServerLossTest, OnlyTheWatchSaysTheServerHasGone) {
    ASSERT_NO_FATAL_FAILURE(launchOnOwnServer());
    ASSERT_NE(host().jackWatch, nullptr);
    host().audio->abortStream();
    host().audio->closeStream();
    EXPECT_FALSE(host().JackServerLost());
    host().ForgetLostDevices();
    EXPECT_FALSE(host().devicesLost);
    EXPECT_NE(host().audio, nullptr);
    EXPECT_NE(host().midiInPort, nullptr);
    // Apply opens the stream again on the same objects.
    preferences([](HWND d) {
        click(d, res::kApplyButton);
        click(d, IDOK);
    });
    EXPECT_TRUE(streamRunning());
    // And the server's end is heard through the watch.
    loseServer();
    EXPECT_TRUE(host().JackServerLost());
}

// A client's shutdown callback runs on a thread of libjack's that closing
// the client cancels; RtAudio's, cut off while it writes its notice, ended
// the program. Every shutdown callback in the program now runs with
// cancellation held off.
TEST_F(JackServerLossTest, ShutdownCallbacksRunWithCancellationHeldOff) {
    ASSERT_TRUE(server.start()) << readFile(server.log());
    jack_status_t status{};
    jack_client_t* client = jack_client_open("corvtest shutdown", JackNoStartServer, &status);
    ASSERT_NE(client, nullptr);
    static std::atomic<int> stateInCallback{-1};
    jack_on_shutdown(
        client,
        [](void*) {
            int state = -1;
            pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
            pthread_setcancelstate(state, nullptr);
            stateInCallback = state;
        },
        nullptr);
    ASSERT_EQ(jack_activate(client), 0);
    server.stop();
    ASSERT_TRUE(waitFor([] { return stateInCallback != -1; }, 5.0));
    EXPECT_EQ(stateInCallback, PTHREAD_CANCEL_DISABLE);
    // The dead client is left alone, as the program leaves its own.
}

// A patchbay shows the program's clients by its name, with the port names
// other programs connect to: the audio stream's outputs, and the virtual
// MIDI ports under the MIDI objects' clients.
TEST_F(JackServerLossTest, ThePatchbayNamesTheProgramsClients) {
    ASSERT_NO_FATAL_FAILURE(launchOnOwnServer());
    ASSERT_TRUE(virtualPortsThere());
    const std::vector<std::string> ports = server.ports();
    const auto listed = [&](const std::string& port) {
        return std::find(ports.begin(), ports.end(), port) != ports.end();
    };
    const std::string audio = IPlugAPPHost::kAudioClientName;
    EXPECT_TRUE(std::any_of(ports.begin(), ports.end(), [&](const std::string& p) { return p.rfind(audio + ":", 0) == 0; }))
        << testing::PrintToString(ports);
    EXPECT_TRUE(listed(std::string(IPlugAPPHost::kMidiInClientName) + ":" + IPlugAPPHost::kVirtualInputName))
        << testing::PrintToString(ports);
    EXPECT_TRUE(listed(std::string(IPlugAPPHost::kMidiOutClientName) + ":" + IPlugAPPHost::kVirtualOutputName))
        << testing::PrintToString(ports);
    EXPECT_EQ(audio, "Corvalune");
    for (const std::string& port : ports) EXPECT_EQ(port.rfind("Rt", 0), std::string::npos) << port;
}

}  // namespace
