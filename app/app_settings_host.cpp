/*
 * Keeps a pointer to the most recently constructed settings host, which Current returns, and
 * provides the static helpers that compare saved settings, list buffer sizes and start the
 * desktop's audio set-up program.
 */
#include "app/app_settings_host.h"

#include "app/audio_setup_utility.h"

namespace iplug {

namespace {
AppSettingsHost* gCurrent = nullptr;
}

AppSettingsHost::AppSettingsHost() { gCurrent = this; }

AppSettingsHost::~AppSettingsHost() {
    // Only the current host clears the pointer. If an older host is destroyed after a newer one
    // was made, the newer one stays current. Once the current host is gone, Current returns null.
    if (gCurrent == this) gCurrent = nullptr;
}

AppSettingsHost* AppSettingsHost::Current() { return gCurrent; }

// Unlike AppState's defaulted ==, this and the MIDI comparison each check one group of fields, so
// a MIDI-only change still compares equal here.
bool AppSettingsHost::AudioSettingsInStateAreEqual(const AppState& a, const AppState& b) {
    return a.audioDriverType == b.audioDriverType && a.audioInDev == b.audioInDev && a.audioOutDev == b.audioOutDev &&
           a.audioSampleRate == b.audioSampleRate && a.bufferSize == b.bufferSize &&
           a.audioInChanL == b.audioInChanL && a.audioInChanR == b.audioInChanR &&
           a.audioOutChanL == b.audioOutChanL && a.audioOutChanR == b.audioOutChanR;
}

bool AppSettingsHost::MIDISettingsInStateAreEqual(const AppState& a, const AppState& b) {
    return a.midiInDev == b.midiInDev && a.midiOutDev == b.midiOutDev && a.midiInChannel == b.midiInChannel &&
           a.midiOutChannel == b.midiOutChannel;
}

const std::vector<const char*>& AppSettingsHost::bufferSizeChoices() {
    static const std::vector<const char*> choices = {"32",  "64",   "96",   "128",  "192", "256",
                                                     "512", "1024", "2048", "4096", "8192"};
    return choices;
}

bool AppSettingsHost::OpenAudioSetupUtility() { return launchAudioSetupUtility(); }

}  // namespace iplug
