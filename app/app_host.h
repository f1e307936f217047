#pragma once

#include <RtAudio.h>
#include <RtMidi.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_settings_host.h"
#include "app/jack_watch.h"
#include "app/page_probe.h"
#include "app/iplug/app_host_link.h"
#include "app/iplug/plug_app.h"
#include "app/wdl/win32_types.h"

// The main window; null while there is none.
extern HWND gHWND;

namespace iplug {

// The standalone application host: the one object that owns the plug-in, the
// audio object and the MIDI objects. Its settings record, settings file and
// preferences dialog come from AppSettingsHost; the audio and MIDI side (the
// device functions AppSettingsHost leaves open) belongs here.
class IPlugAPPHost : public AppSettingsHost, public IPlugAPPHostLink {
public:
    // The one host. A host still held here when the process ends is deleted then.
    static std::unique_ptr<IPlugAPPHost> sInstance;
    // Makes a new host, puts it into sInstance, then deletes the one held before.
    static IPlugAPPHost* Create();

    // Makes the plug-in first, naming this host in its construction info.
    IPlugAPPHost();
    // Stops audio with the fade-out handshake, closes MIDI and deletes the
    // plug-in last.
    ~IPlugAPPHost() override;

    // Start-up: the settings, the audio object, the MIDI objects and the saved
    // ports. False (with no audio or MIDI object made) when the settings
    // folder cannot be made. Audio does not start here: TryToChangeAudio does.
    bool Init();
    // The sound system's objects and the ports of the settings: the watch on
    // a JACK server, the audio object and its device lists, the MIDI objects
    // and their port lists, then the saved ports.
    void OpenDevices();

    // Audio ----------------------------------------------------------------

    bool TryToChangeAudioDriverType() override;
    void ProbeAudioIO() override;
    std::string GetAudioDriverName() const override;
    // The library's device name after its first ":" (the space that follows
    // stays), or the whole name; empty without an audio object.
    std::string GetAudioDeviceName(uint32_t id) const override;
    // The same rule applied to a name as the library gives it.
    static std::string DeviceDisplayName(const std::string& libraryName);
    // The first device, in the library's order, shown as name.
    std::optional<uint32_t> GetAudioDeviceID(const char* name) const;
    RtAudio::DeviceInfo GetAudioDeviceInfo(uint32_t id) const override;
    bool TryToChangeAudio() override;
    // (Re)opens and starts an output stream of 64-bit float channels in
    // separate buffers; false when it cannot be opened or started.
    bool InitAudio(uint32_t inputId, uint32_t outputId, uint32_t sampleRate, uint32_t bufferFrames);
    // The stop procedure: a running stream fades out (the callback's last
    // buffer), then the stream is aborted and closed.
    void CloseAudio();

    // Audio thread: cuts the device buffer into 64-frame blocks whose position
    // carries over from one call to the next; fades the first buffer after a
    // start in and, once audioEnding is raised, one buffer out, then silence.
    static int AudioCallback(void* output, void* input, unsigned int frames, double streamTime,
                             RtAudioStreamStatus status, void* user);
    // Any thread: "\nerrorCallback: " + text + "\n\n" to standard error.
    static void ErrorCallback(RtAudioError::Type type, const std::string& text);

    // A lost JACK server ----------------------------------------------------

    // Watches the running JACK server, when there is one and no watch yet.
    void WatchJackServer();
    // The server the audio and MIDI objects live on has gone: its watch
    // heard it shut down. (RtAudio's own record of its stream is written by
    // the thread that closes it when the server goes, and is not read here.)
    bool JackServerLost() const;
    // When the watched server has gone: lets go of the audio and MIDI objects
    // that lived on it without calling into them (their destructors would
    // close dead JACK ports and clients; they are left allocated), empties
    // the device and port lists and marks the devices lost. The settings
    // keep the user's choices for when the server is back.
    void ForgetLostDevices() override;
    // Once a JACK server runs again after a loss: makes the audio and MIDI
    // objects anew and reopens the ports of the settings. True when it did.
    bool RestoreLostDevices() override;

    // MIDI -----------------------------------------------------------------

    bool InitMidi();
    void ProbeMidiIO();
    // 0 for "off", 1 for the direction's virtual port, 2 + k for system port
    // k, -1 for a name that matches nothing.
    int GetMIDIPortNumber(ERoute direction, const char* name) const;
    bool SelectMIDIDevice(ERoute direction, const char* name) override;
    bool HasMidiObjects() const override;
    // MIDI thread: messages of 1 to 3 bytes and system-exclusive messages of
    // 4 to 512 bytes go to the audio thread; the rest is dropped.
    static void MIDICallback(double deltaTime, std::vector<unsigned char>* message, void* user);

    // The main window ------------------------------------------------------

    static INT_PTR MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Opens the plug-in's editor (the web view) into the window's client area.
    void OpenWindow(HWND window);
    void CloseWindow();

    // What the standalone adapter reaches through its host.
    bool SendMidiOutput(const uint8_t* bytes, size_t size) override;
    bool GetMainWindowRects(WindowRect& window, WindowRect& client) override;
    void SetMainWindowRect(const WindowRect& window) override;
    // A JACK server lost under a started stream, until the devices come back.
    std::string AudioStopReason() override;
    bool DevicesLost() const override { return devicesLost; }

    // The names patchbays show for the program's clients: the audio stream's
    // (a JACK client) and the MIDI objects' (JACK clients, or ALSA sequencer
    // clients). JACK adds a number to a name another client holds already.
    static constexpr const char* kAudioClientName = "Corvalune";
    static constexpr const char* kMidiInClientName = "Corvalune MIDI In";
    static constexpr const char* kMidiOutClientName = "Corvalune MIDI Out";
    static constexpr const char* kMidiProbeClientName = "Corvalune MIDI Probe";
    // The virtual ports other programs see.
    static constexpr const char* kVirtualInputName = "To Corvalune";
    static constexpr const char* kVirtualOutputName = "From Corvalune";
    // How long the stop procedure waits for a callback that never comes.
    static constexpr uint32_t kStopTimeoutMs = 2000;
    static constexpr uint32_t kBlockFrames = 64;

    std::unique_ptr<IPlugAPP> plug;
    std::unique_ptr<RtAudio> audio;
    std::unique_ptr<RtMidiIn> midiInPort;
    std::unique_ptr<RtMidiOut> midiOutPort;
    std::unique_ptr<JackWatch> jackWatch;
    // The end-to-end tests' view into the page; null unless they ask for it.
    std::unique_ptr<PageProbe> pageProbe;
    bool devicesLost = false;    // a server loss took the objects; Apply or OK brings them back
    bool streamStarted = false;  // a stream was started and not closed since
    double sampleRate = 44100;
    uint32_t callbacksSinceStart = 0;
    unsigned int bufferFrames = 512;  // asked for; the library writes back what it granted
    uint32_t blockPos = 0;            // frames of the current 64-frame block already played
    std::atomic<bool> exiting{false};
    std::atomic<bool> audioEnding{false};
    std::atomic<bool> audioDone{false};
    bool noIO = false;
    std::optional<uint32_t> defaultInputDev;
    std::optional<uint32_t> defaultOutputDev;
    std::string screenshotPath;
    std::vector<double*> inputPointers;
    std::vector<double*> outputPointers;
    // A block that does not fit into what is left of a device buffer renders
    // here, and its frames are played from here as the buffers come.
    std::vector<double> blockInputs;
    std::vector<double> blockOutputs;
    bool blockInScratch = false;
};

// A linear fade across one buffer of separate channels (channel c at c x
// frames): up multiplies frame j by j / frames, down by (frames - 1 - j) / frames.
void ApplyFades(double* buffer, int channels, int frames, bool down);

}  // namespace iplug
