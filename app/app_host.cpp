#include "app/app_host.h"

#include <cmath>
#include <cstdio>

#include "app/iplug/instance_info.h"
#include "app/iplug/make_plug.h"
#include "app/sound_system.h"
#include "app/wdl/window.h"
#include "app/window_fit.h"

HWND gHWND = nullptr;

namespace iplug {

std::unique_ptr<IPlugAPPHost> IPlugAPPHost::sInstance;

IPlugAPPHost* IPlugAPPHost::Create() {
    auto host = std::make_unique<IPlugAPPHost>();
    IPlugAPPHost* made = host.get();
    // The new host is in place before the old one goes.
    std::unique_ptr<IPlugAPPHost> previous = std::move(sInstance);
    sInstance = std::move(host);
    previous.reset();
    return made;
}

IPlugAPPHost::IPlugAPPHost() : plug(MakePlug(InstanceInfo{this})) {}

IPlugAPPHost::~IPlugAPPHost() {
    // From here on the MIDI callback drops everything.
    exiting.store(true);
    ForgetLostDevices();
    if (audio) CloseAudio();
    try {
        if (midiInPort) midiInPort->cancelCallback();
        if (midiOutPort) CloseMidiOutForDestruction(*midiOutPort);
    } catch (const RtMidiError& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    inputPointers.clear();
    outputPointers.clear();
    midiOutPort.reset();
    midiInPort.reset();
    audio.reset();
    jackWatch.reset();
    plug.reset();
}

bool IPlugAPPHost::Init() {
    plug->SetHost("standalone", plug->GetPluginVersion());
    if (!InitState()) return false;
    OpenDevices();
    plug->OnParamReset(kReset);
    plug->OnActivate(true);
    return true;
}

void IPlugAPPHost::OpenDevices() {
    // Watching before any object reaches the server, so that no loss of it
    // can go unnoticed.
    WatchJackServer();
    TryToChangeAudioDriverType();
    ProbeAudioIO();
    InitMidi();
    ProbeMidiIO();

    // Copies: a port that is gone rewrites the name in state.
    const std::string inPort = state.midiInDev;
    const std::string outPort = state.midiOutDev;
    SelectMIDIDevice(kInput, inPort.c_str());
    SelectMIDIDevice(kOutput, outPort.c_str());
}

bool IPlugAPPHost::SendMidiOutput(const uint8_t* bytes, size_t size) {
    if (!midiOutPort) return false;
    try {
        midiOutPort->sendMessage(bytes, size);
    } catch (const RtMidiError&) {
        return false;
    }
    return true;
}

bool IPlugAPPHost::GetMainWindowRects(WindowRect& window, WindowRect& client) {
    RECT outer;
    RECT inner;
    if (gHWND == nullptr || !GetWindowRect(gHWND, &outer) || !GetClientRect(gHWND, &inner)) return false;
    window = {outer.left, outer.top, outer.right, outer.bottom};
    client = {inner.left, inner.top, inner.right, inner.bottom};
    return true;
}

void IPlugAPPHost::SetMainWindowRect(const WindowRect& window) {
    if (gHWND == nullptr) return;
    // A size larger than the screen (a saved one from a larger screen, say)
    // is fitted to it, and the window stays on it.
    const POINT frame = WindowFrame(gHWND);
    const int frameWidth = frame.x;
    const int frameHeight = frame.y;
    const RECT area = MainWindowArea(gHWND);
    const int clientWidth = window.Width() - frameWidth;
    const int clientHeight = window.Height() - frameHeight;
    const double scale = FitScale(area, frameWidth, frameHeight, clientWidth, clientHeight);
    const int width = static_cast<int>(std::lround(clientWidth * scale)) + frameWidth;
    const int height = static_cast<int>(std::lround(clientHeight * scale)) + frameHeight;
    const RECT placed = KeptOnWorkArea(area, RECT{window.left, window.top, window.left + width, window.top + height});
    SetWindowPos(gHWND, nullptr, placed.left, placed.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace iplug
