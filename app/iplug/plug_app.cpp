/*
 * Connects the plug-in to the standalone host. The constructor marks every channel connected, sets
 * a 512-frame block and starts the idle timer. On the audio thread, AppProcess drains device and
 * page MIDI before ProcessBlock. SendMidiMsg and SendSysEx forward to the host's MIDI output, and
 * EditorResize sizes the main window around the editor.
 */
#include "app/iplug/plug_app.h"

namespace iplug {

IPlugAPP::IPlugAPP(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(config, kAPIAPP), IPlugProcessor(config), appHost(info.appHost) {
    // Every channel parsed from the channel string starts connected.
    SetChannelConnections(kInput, 0, NInChannels(), true);
    SetChannelConnections(kOutput, 0, NOutChannels(), true);
    SetBlockSize(512);
    // The timer starts last, once both bases are built, since its ticks call virtual hooks.
    CreateTimer();
}

void IPlugAPP::AppProcess(double** inputs, double** outputs, int /*frames*/) {
    // An instrument takes no audio in.
    SetChannelConnections(kInput, 0, NInChannels(), !IsInstrument());
    SetChannelConnections(kOutput, 0, NOutChannels(), true);

    IMidiMsg msg;
    while (deviceMidiQueue.Pop(msg)) {
        ProcessMidiMsg(msg);
        // Echoed after processing, for the idle tick to pass on to the page.
        midiFromProcessor.Push(msg);
    }
    SysExEntry sysEx;
    while (deviceSysExQueue.Pop(sysEx)) {
        ProcessSysEx(sysEx);
        sysExFromProcessor.Push(sysEx);
    }
    while (midiFromEditor.Pop(msg)) ProcessMidiMsg(msg);

    // A direction without channels gets null. The block size, not frames, sets the length, so the
    // host's buffers must hold GetBlockSize() frames.
    ProcessBlock(NInChannels() > 0 ? inputs : nullptr, NOutChannels() > 0 ? outputs : nullptr, GetBlockSize());
}

bool IPlugAPP::SendMidiMsg(const IMidiMsg& msg) {
    if (!DoesMIDIOut() || !appHost) return false;
    // Three bytes are sent whatever the status.
    const uint8_t bytes[3] = {msg.status, msg.data1, msg.data2};
    return appHost->SendMidiOutput(bytes, sizeof bytes);
}

bool IPlugAPP::SendSysEx(const SysExEntry& sysEx) {
    // Sizes outside 1..512 are refused, so no read goes past data.
    if (!DoesMIDIOut() || !appHost || sysEx.size <= 0 || sysEx.size > kMaxSysExSize) return false;
    return appHost->SendMidiOutput(sysEx.data, static_cast<size_t>(sysEx.size));
}

bool IPlugAPP::EditorResize(int width, int height) {
    if (width == GetEditorWidth() && height == GetEditorHeight()) return false;
    WindowRect window;
    WindowRect client;
    if (appHost && appHost->GetMainWindowRects(window, client)) {
        // The frame is window minus client. Example: a client of 800x600 in an 802x630 window,
        // asked for 1000x700, gives a 1002x730 window.
        const int newWidth = width + (window.Width() - client.Width());
        const int newHeight = height + (window.Height() - client.Height());
        // The title bar stays where it is; the window grows or shrinks at its
        // bottom-right corner.
        appHost->SetMainWindowRect({window.left, window.top, window.left + newWidth, window.top + newHeight});
        // The host fits the window to the screen: the editor is what it got.
        if (appHost->GetMainWindowRects(window, client)) {
            // The size actually obtained replaces the one requested.
            width = client.Width();
            height = client.Height();
        }
    }
    // Without a host, or when the rectangles are unavailable, the editor takes the requested size.
    SetEditorSize(width, height);
    return true;
}

}  // namespace iplug
