#pragma once

#include <RtAudio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/iplug/iplug_constants.h"
#include "app/wdl/win32_types.h"

namespace iplug {

// The settings side of the standalone application host: the settings record,
// the settings file "settings.ini" and the preferences dialog. The host
// derives from it and supplies the audio and MIDI side through the virtual
// functions below; tests supply a fake. Everything runs on the main thread.
class AppSettingsHost {
public:
    // The device choices. Texts compare byte for byte.
    struct AppState {
        std::string audioInDev = "Built-in Input";
        std::string audioOutDev = "Built-in Output";
        std::string midiInDev = "off";   // "off", "virtual input" or a port name
        std::string midiOutDev = "off";  // "off", "virtual output" or a port name
        uint32_t audioDriverType = 0;    // 0 is the only driver
        uint32_t audioSampleRate = 44100;
        uint32_t bufferSize = 512;
        uint32_t midiInChannel = 0;  // 0 = all, 1-16
        uint32_t midiOutChannel = 0;
        uint32_t audioInChanL = 1;  // 1-based
        uint32_t audioInChanR = 2;
        uint32_t audioOutChanL = 1;
        uint32_t audioOutChanR = 2;

        bool operator==(const AppState&) const = default;
    };

    // Driver, devices, rate, buffer size and the four audio channels.
    static bool AudioSettingsInStateAreEqual(const AppState& a, const AppState& b);
    // MIDI ports and channels.
    static bool MIDISettingsInStateAreEqual(const AppState& a, const AppState& b);

    // The eleven buffer sizes the dialog offers, in order.
    static const std::vector<const char*>& bufferSizeChoices();

    // A new host becomes the current one, the one the preferences dialog
    // works for.
    AppSettingsHost();
    virtual ~AppSettingsHost();
    AppSettingsHost(const AppSettingsHost&) = delete;
    AppSettingsHost& operator=(const AppSettingsHost&) = delete;
    static AppSettingsHost* Current();

    // "$XDG_CONFIG_HOME/Corvalune/" (by default "$HOME/.config/Corvalune/");
    // empty when no home folder is known.
    static std::string SettingsFolder();

    // Finds or creates the settings folder (with its missing parents, under
    // the umask), reads "settings.ini" into state when it exists and writes
    // it back complete. False when the folder cannot be made.
    bool InitState();
    // Writes the thirteen keys of state to iniPath.
    void UpdateINI();

    // The preferences dialog (template 40002); it ends with IDOK or IDCANCEL.
    static INT_PTR PreferencesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    bool PopulatePreferencesDialog(HWND dialog);
    void PopulateAudioDialogs(HWND dialog);
    void PopulateDriverSpecificControls(HWND dialog);
    void PopulateAudioInputList(HWND dialog, const RtAudio::DeviceInfo& info);
    void PopulateAudioOutputList(HWND dialog, const RtAudio::DeviceInfo& info);
    void PopulateSampleRateList(HWND dialog, const RtAudio::DeviceInfo& in, const RtAudio::DeviceInfo& out);
    bool PopulateMidiDialogs(HWND dialog);

    // The audio and MIDI side. ----------------------------------------------

    // Replaces the audio object for state.audioDriverType.
    virtual bool TryToChangeAudioDriverType() = 0;
    // Refills audioInputDevs and audioOutputDevs.
    virtual void ProbeAudioIO() = 0;
    // Resolves the devices of state and (re)starts audio.
    virtual bool TryToChangeAudio() = 0;
    // The name of driver type 0 as the dialog lists it.
    virtual std::string GetAudioDriverName() const = 0;
    // A device's display name and its information (channel counts, rates);
    // neither throws: a device that cannot be read gives an empty information.
    virtual std::string GetAudioDeviceName(uint32_t id) const = 0;
    virtual RtAudio::DeviceInfo GetAudioDeviceInfo(uint32_t id) const = 0;
    // Closes the direction's port and opens the named one.
    virtual bool SelectMIDIDevice(ERoute direction, const char* name) = 0;
    // Both MIDI objects exist.
    virtual bool HasMidiObjects() const = 0;
    // The dialog asks these before it shows or changes anything: the first
    // lets go of devices whose sound server has gone, the second (Apply, OK)
    // brings them back when it runs again and answers whether it did.
    virtual void ForgetLostDevices() {}
    virtual bool RestoreLostDevices() { return false; }
    // The devices went with a lost sound server and are not back yet: the
    // dialog shows the saved choices, greyed, and keeps them as they are.
    virtual bool DevicesLost() const { return false; }
    // The "Config..." button: starts the desktop's audio set-up program;
    // false when none could be started.
    virtual bool OpenAudioSetupUtility();
    // What "Config..." says when it finds no set-up program to start.
    static constexpr const char* kNoSetupUtilityText =
        "No audio set-up program was found.\n\nInstall pavucontrol (for PulseAudio or PipeWire) or qjackctl (for "
        "JACK), for example with \"sudo apt install pavucontrol\".";

    AppState state;        // the current settings
    AppState dialogState;  // taken when the preferences dialog opens
    AppState activeState;  // taken when a stream last started
    std::string iniPath;
    std::vector<uint32_t> audioInputDevs;   // device ids with inputs, in the audio library's order
    std::vector<uint32_t> audioOutputDevs;  // device ids with outputs
    std::vector<std::string> midiInputDevs;   // "off", "virtual input", then the ports
    std::vector<std::string> midiOutputDevs;  // "off", "virtual output", then the ports
};

}  // namespace iplug
