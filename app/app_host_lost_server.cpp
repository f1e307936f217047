#include <string>
#include <thread>

#include "app/app_host.h"

// What the application host does when its JACK server goes away while it
// runs, and when a server is back.

namespace iplug {

namespace {

// RtAudio closes a JACK stream whose server went away on a thread of its
// own, started when it hears the shutdown as the watch does; no other JACK
// call should run beside that one. Its end cannot be asked for without
// reading what that thread writes, so this long after the shutdown is taken
// as its end.
constexpr auto kLostStreamWait = std::chrono::milliseconds(500);

}  // namespace

void IPlugAPPHost::WatchJackServer() {
    if (noIO || !screenshotPath.empty() || jackWatch) return;
    jackWatch = JackWatch::Open();
}

bool IPlugAPPHost::JackServerLost() const { return jackWatch && jackWatch->lost(); }

std::string IPlugAPPHost::AudioStopReason() {
    if (!devicesLost && !JackServerLost()) return {};
    return "The JACK audio server has stopped; once it runs again, Apply or OK in Preferences brings the sound back.";
}

void IPlugAPPHost::ForgetLostDevices() {
    if (!JackServerLost()) return;
    streamStarted = false;
    if (audio && audio->getCurrentApi() == RtAudio::UNIX_JACK) {
        std::this_thread::sleep_until(jackWatch->lostAt() + kLostStreamWait);
        // Deliberately never deleted: RtAudio 5.2 offers no way to let go of
        // a dead server's client without calling into it.
        (void)audio.release();
    }
    // RtMidi 5.0 likewise closes its port and client in its destructors and
    // has no call that forgets them: the objects stay allocated. Cancelling
    // the input's callback touches no JACK state.
    if (midiInPort && midiInPort->getCurrentApi() == RtMidi::UNIX_JACK) {
        try {
            midiInPort->cancelCallback();
        } catch (const RtMidiError&) {
        }
        (void)midiInPort.release();
    }
    if (midiOutPort && midiOutPort->getCurrentApi() == RtMidi::UNIX_JACK) (void)midiOutPort.release();
    jackWatch.reset();  // its dead client is left alone, see JackWatch
    audioInputDevs.clear();
    audioOutputDevs.clear();
    defaultInputDev.reset();
    defaultOutputDev.reset();
    midiInputDevs.clear();
    midiOutputDevs.clear();
    devicesLost = true;
}

bool IPlugAPPHost::RestoreLostDevices() {
    ForgetLostDevices();
    if (!devicesLost || noIO || !screenshotPath.empty()) return false;
    // The watch opens only on a running server.
    WatchJackServer();
    if (!jackWatch) return false;
    devicesLost = false;
    OpenDevices();
    return true;
}

}  // namespace iplug
