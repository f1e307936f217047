/*
 * Describes the two dialog templates as data and hands each one to the window layer's registry.
 * The main window lists no controls. The preferences dialog lists its controls with the resource
 * ids from the shared id header.
 */
#include "app/dialog_resources.h"

#include "app/resource_ids.h"
#include "app/wdl/dialog_resource.h"
#include "app/wdl/win32_types.h"

using wdl::ControlKind;

void registerDialogResources() {
    wdl::DialogResource main;
    main.id = res::kMainDialog;
    main.title = "Corvalune";
    main.width = 600;
    main.height = 600;
    main.scale = 1.0;
    // Unlike the preferences dialog, the main window also accepts dropped files.
    main.flags = wdl::kDialogResizable | wdl::kDialogFlipped | wdl::kDialogAcceptsFiles;
    wdl::registerDialogResource(main);

    wdl::DialogResource prefs;
    prefs.id = res::kPreferencesDialog;
    prefs.title = "Preferences";
    prefs.width = 334;
    prefs.height = 463;
    prefs.scale = 1.5;
    prefs.flags = wdl::kDialogResizable | wdl::kDialogFlipped;
    // Each entry gives kind, id, caption, then four numbers for position and size. Labels and
    // group boxes all share IDC_STATIC, so none of them can be found by its id. The bottom buttons
    // are 50 wide with 6-unit gaps: Apply runs from 54 to 104, OK from 110 to 160, and Cancel
    // starts at 166. The audio group spans y 10 to 180 and encloses Config..., which ends at 169.
    // The MIDI group spans 190 to 275, above the buttons at 285.
    prefs.controls = {
        {ControlKind::DefaultButton, IDOK, "OK", 110, 285, 50, 14},
        {ControlKind::Button, res::kApplyButton, "Apply", 54, 285, 50, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 166, 285, 50, 14},
        {ControlKind::ComboBox, res::kDriverCombo, "", 20, 35, 100, 100},
        {ControlKind::Label, IDC_STATIC, "Driver Type", 22, 25, 38, 8},
        {ControlKind::ComboBox, res::kAudioInDeviceCombo, "", 20, 65, 100, 200},
        {ControlKind::Label, IDC_STATIC, "Input Device", 20, 55, 42, 8},
        {ControlKind::ComboBox, res::kAudioOutDeviceCombo, "", 20, 95, 100, 200},
        {ControlKind::Label, IDC_STATIC, "Output Device", 20, 85, 47, 8},
        {ControlKind::ComboBox, res::kBufferSizeCombo, "", 135, 35, 65, 100},
        {ControlKind::Label, IDC_STATIC, "Buffer Size", 137, 25, 46, 8},
        {ControlKind::ComboBox, res::kSampleRateCombo, "", 135, 95, 65, 200},
        {ControlKind::Label, IDC_STATIC, "Sampling Rate", 135, 85, 47, 8},
        {ControlKind::GroupBox, IDC_STATIC, "Audio Device Settings", 5, 10, 210, 170},
        {ControlKind::Button, res::kAudioSetupButton, "Config...", 135, 155, 65, 14},
        {ControlKind::ComboBox, res::kAudioIn1Combo, "", 20, 125, 40, 200},
        {ControlKind::Label, IDC_STATIC, "Input 1 (L)", 20, 115, 33, 8},
        {ControlKind::ComboBox, res::kAudioIn2Combo, "", 65, 126, 40, 200},
        {ControlKind::Label, IDC_STATIC, "Input 2 (R)", 65, 115, 34, 8},
        {ControlKind::ComboBox, res::kAudioOut1Combo, "", 20, 155, 40, 200},
        {ControlKind::Label, IDC_STATIC, "Output 1 (L)", 20, 145, 38, 8},
        {ControlKind::ComboBox, res::kAudioOut2Combo, "", 65, 155, 40, 200},
        {ControlKind::Label, IDC_STATIC, "Output 2 (R)", 65, 145, 40, 8},
        {ControlKind::GroupBox, IDC_STATIC, "MIDI Device Settings", 5, 190, 210, 85},
        {ControlKind::ComboBox, res::kMidiOutPortCombo, "", 15, 250, 100, 200},
        {ControlKind::Label, IDC_STATIC, "Output Device", 15, 240, 47, 8},
        {ControlKind::ComboBox, res::kMidiInPortCombo, "", 15, 220, 100, 200},
        {ControlKind::Label, IDC_STATIC, "Input Device", 15, 210, 42, 8},
        {ControlKind::Label, IDC_STATIC, "Input Channel", 125, 210, 45, 8},
        {ControlKind::ComboBox, res::kMidiInChannelCombo, "", 125, 220, 50, 200},
        {ControlKind::Label, IDC_STATIC, "Output Channel", 125, 240, 50, 8},
        {ControlKind::ComboBox, res::kMidiOutChannelCombo, "", 125, 250, 50, 200},
    };
    wdl::registerDialogResource(prefs);
}
