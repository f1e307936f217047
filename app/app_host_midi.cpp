#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_host.h"
#include "app/sound_system.h"

// The MIDI side of the application host: one input and one output object on
// JACK while a JACK server runs and on the ALSA sequencer otherwise, their
// ports chosen by name, and the input callback that hands messages to the
// audio thread.

namespace iplug {

namespace {

constexpr const char* kVirtualInput = "virtual input";
constexpr const char* kVirtualOutput = "virtual output";

void report(const RtMidiError& error) { std::fprintf(stderr, "%s\n", error.what()); }

}  // namespace

bool IPlugAPPHost::InitMidi() {
    if (noIO || !screenshotPath.empty()) return true;
    ForgetLostDevices();
    midiInPort.reset();
    if (midiOutPort) {
        try {
            CloseMidiOutForDestruction(*midiOutPort);
        } catch (const RtMidiError& error) {
            report(error);
        }
    }
    midiOutPort.reset();
    // A machine without a sequencer device still gets JACK's objects, which
    // find their ports once a server runs.
    // A watched server runs (its watch is asked first); otherwise look.
    RtMidi::Api api = ChooseMidiApi(jackWatch != nullptr || JackServerRunning());
    if (api == RtMidi::LINUX_ALSA) {
        try {
            RtMidiIn probe(RtMidi::LINUX_ALSA, kMidiProbeClientName);
        } catch (const RtMidiError&) {
            api = RtMidi::UNIX_JACK;
        }
    }
    try {
        midiInPort = std::make_unique<RtMidiIn>(api, kMidiInClientName, 100);
    } catch (const RtMidiError& error) {
        report(error);
        midiInPort.reset();
        return false;
    }
    try {
        midiOutPort = std::make_unique<RtMidiOut>(api, kMidiOutClientName);
    } catch (const RtMidiError& error) {
        report(error);
        midiOutPort.reset();
        return false;
    }
    midiInPort->setCallback(&IPlugAPPHost::MIDICallback, this);
    // System-exclusive and active sensing pass; timing messages do not.
    midiInPort->ignoreTypes(false, true, false);
    return true;
}

void IPlugAPPHost::ProbeMidiIO() {
    if (!midiInPort || !midiOutPort) return;
    midiInputDevs = {"off", kVirtualInput};
    midiOutputDevs = {"off", kVirtualOutput};
    try {
        const unsigned inputs = midiInPort->getPortCount();
        for (unsigned k = 0; k < inputs; ++k) midiInputDevs.push_back(midiInPort->getPortName(k));
        const unsigned outputs = midiOutPort->getPortCount();
        for (unsigned k = 0; k < outputs; ++k) midiOutputDevs.push_back(midiOutPort->getPortName(k));
    } catch (const RtMidiError& error) {
        report(error);
    }
}

bool IPlugAPPHost::HasMidiObjects() const { return midiInPort && midiOutPort; }

int IPlugAPPHost::GetMIDIPortNumber(ERoute direction, const char* name) const {
    if (name == nullptr) return -1;
    const std::string wanted = name;
    if (wanted == "off") return 0;
    if (wanted == (direction == kInput ? kVirtualInput : kVirtualOutput)) return 1;
    RtMidi* object = direction == kInput ? static_cast<RtMidi*>(midiInPort.get()) : midiOutPort.get();
    if (object == nullptr) return -1;
    try {
        const unsigned count = object->getPortCount();
        for (unsigned k = 0; k < count; ++k)
            if (object->getPortName(k) == wanted) return 2 + static_cast<int>(k);
    } catch (const RtMidiError& error) {
        report(error);
    }
    return -1;
}

bool IPlugAPPHost::SelectMIDIDevice(ERoute direction, const char* name) {
    ForgetLostDevices();
    RtMidi* object = direction == kInput ? static_cast<RtMidi*>(midiInPort.get()) : midiOutPort.get();
    // A JACK object made while no server ran finds one that started since:
    // watched before it connects.
    const bool onJack = direction == kInput ? midiInPort && midiInPort->getCurrentApi() == RtMidi::UNIX_JACK
                                            : midiOutPort && midiOutPort->getCurrentApi() == RtMidi::UNIX_JACK;
    if (onJack) WatchJackServer();
    // Without the direction's object no port can be looked up; the saved
    // name stays, for a later run that has MIDI.
    if (object == nullptr) return false;

    int n = GetMIDIPortNumber(direction, name);
    if (n == -1) {
        (direction == kInput ? state.midiInDev : state.midiOutDev) = "off";
        UpdateINI();
        n = 0;
    }
    try {
        object->closePort();
        if (n == 1) {
            object->openVirtualPort(direction == kInput ? kVirtualInputName : kVirtualOutputName);
        } else if (n >= 2) {
            object->openPort(static_cast<unsigned>(n - 2), direction == kInput ? "RtMidi Input" : "RtMidi Output");
        }
    } catch (const RtMidiError& error) {
        // A port that cannot be opened leaves the direction closed.
        report(error);
        return false;
    }
    return true;
}

void IPlugAPPHost::MIDICallback(double /*deltaTime*/, std::vector<unsigned char>* message, void* user) {
    auto* host = static_cast<IPlugAPPHost*>(user);
    if (message == nullptr || message->empty() || host->exiting.load()) return;
    const size_t size = message->size();
    const unsigned char* bytes = message->data();
    if (size <= 3) {
        IMidiMsg msg;
        msg.offset = 0;
        msg.status = bytes[0];
        msg.data1 = size > 1 ? bytes[1] : 0;
        msg.data2 = size > 2 ? bytes[2] : 0;
        host->plug->deviceMidiQueue.Push(msg);
    } else if (size <= static_cast<size_t>(kMaxSysExSize)) {
        SysExEntry entry;
        entry.offset = 0;
        entry.size = static_cast<int32_t>(size);
        std::memcpy(entry.data, bytes, size);
        host->plug->deviceSysExQueue.Push(entry);
    }
}

}  // namespace iplug
