#pragma once

// The fixed numbers of the application's dialogs, menu commands, controls and
// timers.
namespace res {

// Dialog templates.
inline constexpr int kMainDialog = 40001;
inline constexpr int kPreferencesDialog = 40002;

// Menu commands of the main window.
inline constexpr int kCmdAbout = 40005;
inline constexpr int kCmdPreferences = 40006;
inline constexpr int kCmdQuit = 40007;
inline constexpr int kCmdHelp = 40008;
inline constexpr int kCmdScreenshot = 40029;

// Controls of the preferences dialog (OK is IDOK and Cancel IDCANCEL).
inline constexpr int kDriverCombo = 40009;
inline constexpr int kAudioInDeviceCombo = 40010;
inline constexpr int kAudioOutDeviceCombo = 40011;
inline constexpr int kBufferSizeCombo = 40012;
inline constexpr int kSampleRateCombo = 40013;
inline constexpr int kAudioIn1Combo = 40014;
inline constexpr int kAudioIn2Combo = 40015;
inline constexpr int kAudioOut2Combo = 40016;
inline constexpr int kAudioOut1Combo = 40017;
inline constexpr int kMidiInPortCombo = 40018;
inline constexpr int kMidiOutPortCombo = 40019;
inline constexpr int kMidiInChannelCombo = 40020;
inline constexpr int kMidiOutChannelCombo = 40021;
inline constexpr int kAudioSetupButton = 40022;
inline constexpr int kApplyButton = 40024;

// The main window's timer of the screenshot mode.
inline constexpr int kScreenshotTimer = 1001;

}  // namespace res
