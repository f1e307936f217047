/*
 * Fills the preferences dialog's combo boxes from the host's settings and device lists, and writes
 * each change in them back into those settings. PopulatePreferencesDialog fills the driver list,
 * then PopulateAudioDialogs (the device-specific lists, then buffer sizes), then
 * PopulateMidiDialogs. PopulateDriverSpecificControls picks the input and output devices by saved
 * name and passes their device info on to the channel and sample rate fills. While devices are
 * lost, the device lists show only the saved choices and are disabled. PreferencesDlgProc edits
 * host->state directly as selections change, and keeps a copy taken at WM_INITDIALOG so that
 * Cancel can restore and reapply it.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_settings_host.h"
#include "app/resource_ids.h"
#include "app/wdl/message_box.h"
#include "app/wdl/window.h"

namespace iplug {

namespace {

// Decimal text used both to fill lists and to look items up by text, so both sides always use the
// same format; 16 bytes hold the digits and sign of any 32-bit int.
std::string intText(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    return text;
}

void addItem(HWND list, const std::string& text) {
    SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// An index of -1 clears the selection, so select(list, find(...)) leaves nothing selected when the
// text is missing.
void select(HWND list, LRESULT index) { SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

// -1 when the list holds no item with exactly that text.
LRESULT find(HWND list, const std::string& text) {
    return SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
}

// -1 when nothing is selected; every caller below treats a negative value as "no choice".
int selection(HWND list) { return static_cast<int>(SendMessage(list, CB_GETCURSEL, 0, 0)); }

// Read with the length the list reports for the item plus one byte.
std::string itemText(HWND list, int index) {
    // CB_GETLBTEXTLEN reports a negative error for a bad index. The extra byte takes the
    // terminating NUL that CB_GETLBTEXT writes, and the resize then drops it.
    const LRESULT length = SendMessage(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// Lists are numbered from 1, so each saved channel is selected at index channel - 1. Example:
// count 4 gives left 1..3 and right 1..4; a saved pair 3/4 selects left index 2 and right index 3.
void fillChannels(HWND left, HWND right, unsigned count, uint32_t leftChannel, uint32_t rightChannel) {
    SendMessage(left, CB_RESETCONTENT, 0, 0);
    SendMessage(right, CB_RESETCONTENT, 0, 0);
    // The left list stops one short: the right channel is always left + 1.
    for (unsigned channel = 1; channel < count; ++channel) {
        addItem(left, intText(channel));
        addItem(right, intText(channel));
    }
    addItem(right, intText(count));
    select(left, static_cast<LRESULT>(leftChannel) - 1);
    select(right, static_cast<LRESULT>(rightChannel) - 1);
}

// Appends without clearing; PopulateMidiDialogs clears the lists first. A saved port that is no
// longer listed, or an empty port list, sets the setting to "off", saves it with UpdateINI, and
// selects the first item.
void fillPorts(AppSettingsHost& host, HWND list, const std::vector<std::string>& ports, std::string& chosen) {
    for (const std::string& port : ports) addItem(list, port);
    LRESULT index = find(list, chosen);
    if (index < 0) {
        chosen = "off";
        host.UpdateINI();
        index = 0;
    }
    select(list, index);
}

// Item 0 is "all" and items 1 to 16 are the channels, so a channel value is its own index: 0
// selects "all" and 5 selects "5". The dialog procedure stores the index back the same way.
void fillChannelChoices(HWND list, uint32_t channel) {
    addItem(list, "all");
    for (uint32_t c = 1; c <= 16; ++c) addItem(list, intText(c));
    select(list, static_cast<LRESULT>(channel));
}

// The smallest channel count used while devices are lost, so the lists always reach at least 1 and
// 2.
constexpr uint32_t kStereo = 2;

// A list that shows the one saved choice, as it stands while its device is
// away.
void showSaved(HWND list, const std::string& saved) {
    // An empty saved value leaves the list empty, with no selection.
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    if (saved.empty()) return;
    addItem(list, saved);
    select(list, 0);
}

// What cannot be changed while the devices are away; the buffer size and the
// MIDI channels need no device and stay open.
constexpr int kDeviceControls[] = {res::kAudioInDeviceCombo, res::kAudioOutDeviceCombo, res::kAudioIn1Combo,
                                   res::kAudioIn2Combo,      res::kAudioOut1Combo,      res::kAudioOut2Combo,
                                   res::kSampleRateCombo,    res::kMidiInPortCombo,     res::kMidiOutPortCombo};

}  // namespace

bool AppSettingsHost::PopulatePreferencesDialog(HWND dialog) {
    // Each device control is enabled or disabled as a group, so this runs on every fill, including
    // the refill after Apply.
    for (int id : kDeviceControls) EnableWindow(GetDlgItem(dialog, id), !DevicesLost());
    HWND drivers = GetDlgItem(dialog, res::kDriverCombo);
    // Cleared first: the dialog fills itself again when Apply brings lost
    // devices back.
    SendMessage(drivers, CB_RESETCONTENT, 0, 0);
    addItem(drivers, GetAudioDriverName());
    select(drivers, static_cast<LRESULT>(state.audioDriverType));
    PopulateAudioDialogs(dialog);
    return PopulateMidiDialogs(dialog);
}

void AppSettingsHost::PopulateAudioDialogs(HWND dialog) {
    PopulateDriverSpecificControls(dialog);
    HWND list = GetDlgItem(dialog, res::kBufferSizeCombo);
    // Cleared first so that a repeated fill (after a driver change) cannot
    // leave items whose index lies past the choices.
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (const char* choice : bufferSizeChoices()) addItem(list, choice);
    // A buffer size missing from the choices leaves the list with no selection.
    select(list, find(list, intText(state.bufferSize)));
}

void AppSettingsHost::PopulateDriverSpecificControls(HWND dialog) {
    HWND inputs = GetDlgItem(dialog, res::kAudioInDeviceCombo);
    HWND outputs = GetDlgItem(dialog, res::kAudioOutDeviceCombo);
    // No device is queried while devices are lost; each list shows only what the settings hold.
    if (DevicesLost()) {
        showSaved(inputs, state.audioInDev);
        showSaved(outputs, state.audioOutDev);
        // Lists long enough to show the saved pairs.
        fillChannels(GetDlgItem(dialog, res::kAudioIn1Combo), GetDlgItem(dialog, res::kAudioIn2Combo),
                     std::max(state.audioInChanR, kStereo), state.audioInChanL, state.audioInChanR);
        // Example: a saved output pair of 3/4 gives max(4, 2) = 4, so both saved channels can be
        // selected.
        fillChannels(GetDlgItem(dialog, res::kAudioOut1Combo), GetDlgItem(dialog, res::kAudioOut2Combo),
                     std::max(state.audioOutChanR, kStereo), state.audioOutChanL, state.audioOutChanR);
        HWND rates = GetDlgItem(dialog, res::kSampleRateCombo);
        showSaved(rates, intText(state.audioSampleRate));
        // The rate is stored as item data as well as text, because the dialog procedure reads the
        // rate from the item data.
        SendMessage(rates, CB_SETITEMDATA, 0, static_cast<LPARAM>(state.audioSampleRate));
        return;
    }
    SendMessage(inputs, CB_RESETCONTENT, 0, 0);
    SendMessage(outputs, CB_RESETCONTENT, 0, 0);
    // Index 0 is the fallback: if the saved name is not found, the first device is selected and
    // its info fills the channel lists.
    size_t inIndex = 0;
    for (size_t i = 0; i < audioInputDevs.size(); ++i) {
        const std::string name = GetAudioDeviceName(audioInputDevs[i]);
        addItem(inputs, name);
        if (name == state.audioInDev) inIndex = i;
    }
    size_t outIndex = 0;
    for (size_t i = 0; i < audioOutputDevs.size(); ++i) {
        const std::string name = GetAudioDeviceName(audioOutputDevs[i]);
        addItem(outputs, name);
        if (name == state.audioOutDev) outIndex = i;
    }
    select(inputs, static_cast<LRESULT>(inIndex));
    select(outputs, static_cast<LRESULT>(outIndex));
    // Stays default-constructed when a side has no devices; its empty rate list then yields an
    // empty rate list below.
    RtAudio::DeviceInfo inInfo;
    RtAudio::DeviceInfo outInfo;
    if (!audioInputDevs.empty()) {
        inInfo = GetAudioDeviceInfo(audioInputDevs[inIndex]);
        PopulateAudioInputList(dialog, inInfo);
    }
    if (!audioOutputDevs.empty()) {
        outInfo = GetAudioDeviceInfo(audioOutputDevs[outIndex]);
        PopulateAudioOutputList(dialog, outInfo);
    }
    PopulateSampleRateList(dialog, inInfo, outInfo);
}

void AppSettingsHost::PopulateAudioInputList(HWND dialog, const RtAudio::DeviceInfo& info) {
    fillChannels(GetDlgItem(dialog, res::kAudioIn1Combo), GetDlgItem(dialog, res::kAudioIn2Combo),
                 info.inputChannels, state.audioInChanL, state.audioInChanR);
}

void AppSettingsHost::PopulateAudioOutputList(HWND dialog, const RtAudio::DeviceInfo& info) {
    fillChannels(GetDlgItem(dialog, res::kAudioOut1Combo), GetDlgItem(dialog, res::kAudioOut2Combo),
                 info.outputChannels, state.audioOutChanL, state.audioOutChanR);
}

void AppSettingsHost::PopulateSampleRateList(HWND dialog, const RtAudio::DeviceInfo& in,
                                             const RtAudio::DeviceInfo& out) {
    HWND list = GetDlgItem(dialog, res::kSampleRateCombo);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    // Only rates that both devices list are offered. Each item's data holds the numeric rate, and
    // the saved rate is selected by text, or nothing is selected if it is missing.
    for (unsigned inRate : in.sampleRates)
        for (unsigned outRate : out.sampleRates)
            if (inRate == outRate) {
                const LRESULT index = SendMessage(list, CB_ADDSTRING, 0,
                                                  reinterpret_cast<LPARAM>(intText(inRate).c_str()));
                SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(inRate));
            }
    select(list, find(list, intText(state.audioSampleRate)));
}

bool AppSettingsHost::PopulateMidiDialogs(HWND dialog) {
    // All four lists are cleared first; fillPorts only appends, and a lost or MIDI-less host must
    // not keep old items.
    for (int id : {res::kMidiInPortCombo, res::kMidiOutPortCombo, res::kMidiInChannelCombo, res::kMidiOutChannelCombo})
        SendMessage(GetDlgItem(dialog, id), CB_RESETCONTENT, 0, 0);
    if (DevicesLost()) {
        showSaved(GetDlgItem(dialog, res::kMidiInPortCombo), state.midiInDev);
        showSaved(GetDlgItem(dialog, res::kMidiOutPortCombo), state.midiOutDev);
        fillChannelChoices(GetDlgItem(dialog, res::kMidiInChannelCombo), state.midiInChannel);
        fillChannelChoices(GetDlgItem(dialog, res::kMidiOutChannelCombo), state.midiOutChannel);
        return true;
    }
    // Without MIDI objects the lists stay empty, and false passes up through
    // PopulatePreferencesDialog.
    if (!HasMidiObjects()) return false;
    fillPorts(*this, GetDlgItem(dialog, res::kMidiInPortCombo), midiInputDevs, state.midiInDev);
    fillPorts(*this, GetDlgItem(dialog, res::kMidiOutPortCombo), midiOutputDevs, state.midiOutDev);
    fillChannelChoices(GetDlgItem(dialog, res::kMidiInChannelCombo), state.midiInChannel);
    fillChannelChoices(GetDlgItem(dialog, res::kMidiOutChannelCombo), state.midiOutChannel);
    return true;
}

INT_PTR AppSettingsHost::PreferencesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    AppSettingsHost* host = Current();
    if (host == nullptr) return 0;
    AppState& s = host->state;
    // Nothing here may reach the objects of a sound server that has gone.
    if (message == WM_INITDIALOG || message == WM_COMMAND) host->ForgetLostDevices();
    if (message == WM_INITDIALOG) {
        host->PopulatePreferencesDialog(dialog);
        // The snapshot is taken after the fill because fillPorts may already have replaced a
        // missing port with "off".
        host->dialogState = s;
        return 1;
    }
    if (message != WM_COMMAND) return 0;

    const int id = LOWORD(wParam);
    const bool changed = HIWORD(wParam) == CBN_SELCHANGE;
    HWND control = GetDlgItem(dialog, id);
    switch (id) {
        case IDOK:
            // Audio is reapplied only if lost devices came back or the edited state differs from
            // the active one.
            if (host->RestoreLostDevices() || !(host->activeState == s)) host->TryToChangeAudio();
            EndDialog(dialog, IDOK);
            break;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            // The dialog closes first. The saved copy is reapplied only if audio or MIDI settings
            // changed: driver type, then a fresh probe, then the audio settings.
            if (!AudioSettingsInStateAreEqual(s, host->dialogState) ||
                !MIDISettingsInStateAreEqual(s, host->dialogState)) {
                const AppState chosen = s;
                s = host->dialogState;
                host->TryToChangeAudioDriverType();
                host->ProbeAudioIO();
                host->TryToChangeAudio();
                // Ports picked in the dialog open at once: put the earlier
                // ones back so that what is open matches the settings again.
                if (chosen.midiInDev != s.midiInDev) {
                    const std::string port = s.midiInDev;
                    host->SelectMIDIDevice(kInput, port.c_str());
                }
                if (chosen.midiOutDev != s.midiOutDev) {
                    const std::string port = s.midiOutDev;
                    host->SelectMIDIDevice(kOutput, port.c_str());
                }
            }
            break;
        case res::kApplyButton: {
            // Unlike OK, Apply reapplies audio every time and keeps the dialog open.
            const bool restored = host->RestoreLostDevices();
            host->TryToChangeAudio();
            // The lists show what is there now.
            if (restored) host->PopulatePreferencesDialog(dialog);
            break;
        }
        case res::kDriverCombo: {
            // A new driver means a new device set. The device names fall back to the first devices
            // it reports, the output pair returns to 1/2, and every audio list is refilled.
            const int v = changed ? selection(control) : -1;
            if (v < 0 || static_cast<uint32_t>(v) == s.audioDriverType) break;
            s.audioDriverType = static_cast<uint32_t>(v);
            host->TryToChangeAudioDriverType();
            host->ProbeAudioIO();
            if (!host->audioInputDevs.empty()) s.audioInDev = host->GetAudioDeviceName(host->audioInputDevs.front());
            if (!host->audioOutputDevs.empty())
                s.audioOutDev = host->GetAudioDeviceName(host->audioOutputDevs.front());
            s.audioOutChanL = 1;
            s.audioOutChanR = 2;
            host->PopulateAudioDialogs(dialog);
            break;
        }
        case res::kAudioInDeviceCombo: {
            const int i = changed ? selection(control) : -1;
            if (i < 0) break;
            // The device is stored by its shown name. The channel pair returns to 1/2 because the
            // old pair may lie past the new device's channels, and the channel and rate lists are
            // refilled for it.
            s.audioInDev = itemText(control, i);
            s.audioInChanL = 1;
            s.audioInChanR = 2;
            host->PopulateDriverSpecificControls(dialog);
            break;
        }
        case res::kAudioOutDeviceCombo: {
            const int i = changed ? selection(control) : -1;
            if (i < 0) break;
            s.audioOutDev = itemText(control, i);
            s.audioOutChanL = 1;
            s.audioOutChanR = 2;
            host->PopulateDriverSpecificControls(dialog);
            break;
        }
        case res::kBufferSizeCombo: {
            const int i = changed ? selection(control) : -1;
            // The size is parsed from the choice text, because the list items hold text only; the
            // bound check keeps the index within the choices.
            if (i >= 0 && i < static_cast<int>(bufferSizeChoices().size()))
                s.bufferSize = static_cast<uint32_t>(std::atoi(bufferSizeChoices()[static_cast<size_t>(i)]));
            break;
        }
        case res::kSampleRateCombo: {
            const int i = changed ? selection(control) : -1;
            if (i >= 0)
                s.audioSampleRate = static_cast<uint32_t>(SendMessage(control, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            break;
        }
        case res::kAudioIn1Combo: {
            const int k = changed ? selection(control) : -1;
            if (k < 0) break;
            // Selecting left channel index k picks the pair k+1 and k+2. For example, k = 2 gives
            // 3/4, and the right list is moved to index 3.
            s.audioInChanL = static_cast<uint32_t>(k) + 1;
            s.audioInChanR = static_cast<uint32_t>(k) + 2;
            select(GetDlgItem(dialog, res::kAudioIn2Combo), static_cast<LRESULT>(s.audioInChanR) - 1);
            break;
        }
        case res::kAudioIn2Combo:
            // The right channel cannot be picked on its own; any change snaps back to left + 1.
            if (changed) select(control, static_cast<LRESULT>(s.audioInChanR) - 1);
            break;
        case res::kAudioOut1Combo: {
            const int k = changed ? selection(control) : -1;
            if (k < 0) break;
            s.audioOutChanL = static_cast<uint32_t>(k) + 1;
            s.audioOutChanR = static_cast<uint32_t>(k) + 2;
            select(GetDlgItem(dialog, res::kAudioOut2Combo), static_cast<LRESULT>(s.audioOutChanR) - 1);
            break;
        }
        case res::kAudioOut2Combo:
            if (changed) select(control, static_cast<LRESULT>(s.audioOutChanR) - 1);
            break;
        case res::kMidiInPortCombo: {
            const int i = changed ? selection(control) : -1;
            if (i < 0) break;
            // A chosen port opens at once, which is why Cancel has to reopen the earlier port.
            s.midiInDev = itemText(control, i);
            const std::string port = s.midiInDev;
            host->SelectMIDIDevice(kInput, port.c_str());
            break;
        }
        case res::kMidiOutPortCombo: {
            const int i = changed ? selection(control) : -1;
            if (i < 0) break;
            s.midiOutDev = itemText(control, i);
            const std::string port = s.midiOutDev;
            host->SelectMIDIDevice(kOutput, port.c_str());
            break;
        }
        case res::kMidiInChannelCombo: {
            const int i = changed ? selection(control) : -1;
            // The index is the channel value: 0 means all.
            if (i >= 0) s.midiInChannel = static_cast<uint32_t>(i);
            break;
        }
        case res::kMidiOutChannelCombo: {
            const int i = changed ? selection(control) : -1;
            if (i >= 0) s.midiOutChannel = static_cast<uint32_t>(i);
            break;
        }
        case res::kAudioSetupButton:
            // A button that silently does nothing leaves the user guessing.
            if (HIWORD(wParam) == BN_CLICKED && !host->OpenAudioSetupUtility())
                MessageBox(dialog, kNoSetupUtilityText, "Config...", MB_OK);
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace iplug
