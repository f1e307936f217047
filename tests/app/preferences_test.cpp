/*
 * Tests the Preferences dialog procedure against a fake settings host, mostly on a headless window
 * backend and in two tests on GTK. The fixture registers the dialog templates and gives the host
 * three audio devices and two MIDI port lists. It saves the settings to the ini file, marks them
 * as the running stream, and keeps the file's text so tests can show that the dialog never writes
 * it. Tests either open the dialog modelessly to inspect controls and make picks, or run it
 * modally with a handler that plays the user's clicks. Picks change host.state at once, but audio
 * restarts only at Apply, OK or Cancel.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialog_resources.h"
#include "app/resource_ids.h"
#include "app/wdl/dialog_fit.h"
#include "app/wdl/gtk_backend.h"
#include "app/wdl/headless.h"
#include "app/wdl/wdl.h"
#include "tests/app/fake_settings_host.h"

namespace {

using corvalune_test::FakeSettingsHost;
using corvalune_test::readFile;
using corvalune_test::TempConfigHome;
using AppState = iplug::AppSettingsHost::AppState;
using Texts = std::vector<std::string>;

// Numbers from first to last inclusive as text: numbers(1, 3) gives "1", "2", "3", and first above
// last gives an empty list.
Texts numbers(int first, int last) {
    Texts texts;
    for (int n = first; n <= last; ++n) texts.push_back(std::to_string(n));
    return texts;
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless backend must be in use. reset clears windows and recorded message boxes
        // left by an earlier test.
        ASSERT_TRUE(wdl::headless::use());
        wdl::headless::reset();
        // Templates are registered before any dialog is made, since the dialog is created from its
        // resource id.
        registerDialogResources();
        // Each device has a name, an input count, an output count and the sample rates it offers,
        // as the later picks show.
        host.devices = {
            {"Built-in Mic", 2, 0, {44100}},
            {"USB Box", 8, 8, {44100, 48000, 96000}},
            {"Speakers", 0, 2, {44100, 48000}},
        };
        // The devices are probed again so the host's device lists match the new entries.
        host.ProbeAudioIO();
        host.midiInputDevs = {"off", "virtual input", "Port A"};
        host.midiOutputDevs = {"off", "virtual output", "Port B"};
        ASSERT_TRUE(host.InitState());
        AppState& s = host.state;
        s.audioInDev = "USB Box";
        s.audioOutDev = "Speakers";
        s.audioSampleRate = 48000;
        s.bufferSize = 256;
        s.midiInDev = "Port A";
        s.midiOutDev = "virtual output";
        s.midiInChannel = 3;
        host.UpdateINI();
        // The running stream matches the saved state, so closing without a change needs no
        // restart.
        host.activeState = s;
        // Probe counts start at zero for each test.
        host.probes = 0;
        fileBefore = readFile(host.iniPath);
    }
    void TearDown() override { wdl::headless::reset(); }

    // Opens the dialog modelessly and returns at once, so the test can inspect and click it.
    HWND open() {
        return CreateDialogParam(nullptr, MAKEINTRESOURCE(res::kPreferencesDialog), nullptr,
                                 iplug::AppSettingsHost::PreferencesDlgProc, 0);
    }
    // Runs the dialog modally with the user's actions; answers how it ended.
    INT_PTR run(std::function<void(HWND)> user) {
        // The handler plays the user's actions once the dialog is up, and DialogBoxParam returns
        // the code the dialog ended with.
        wdl::headless::setModalHandler(std::move(user));
        return DialogBoxParam(nullptr, MAKEINTRESOURCE(res::kPreferencesDialog), nullptr,
                              iplug::AppSettingsHost::PreferencesDlgProc, 0);
    }
    static HWND item(HWND d, int id) { return GetDlgItem(d, id); }
    static Texts texts(HWND d, int id) { return wdl::comboTexts(GetDlgItem(d, id)); }
    static LRESULT selected(HWND d, int id) { return SendDlgItemMessage(d, id, CB_GETCURSEL, 0, 0); }
    // Selects as a user would, so the dialog receives the change notification; it fails the test
    // if the item cannot be selected.
    static void pick(HWND d, int id, int index) { ASSERT_TRUE(wdl::userSelectComboItem(GetDlgItem(d, id), index)); }

    TempConfigHome home;
    FakeSettingsHost host;
    std::string fileBefore;
};

TEST_F(PreferencesTest, TemplateHasTheLayoutOfTheDialog) {
    HWND d = open();
    ASSERT_NE(d, nullptr);
    char title[32];
    GetWindowText(d, title, sizeof title);
    EXPECT_STREQ(title, "Preferences");
    RECT r;
    GetClientRect(d, &r);
    // The client area is 334 by 463 pixels.
    EXPECT_EQ(r.right, 334);
    EXPECT_EQ(r.bottom, 463);
    // 110, 50 and 14 dialog units become 165, 75 and 21 pixels.
    GetWindowRect(item(d, IDOK), &r);  // dialog units times 1.5
    EXPECT_EQ(r.left, 165);
    EXPECT_EQ(r.right - r.left, 75);
    EXPECT_EQ(r.bottom - r.top, 21);
    wdl::ControlKind kind;
    ASSERT_TRUE(wdl::controlKind(item(d, IDOK), kind));
    EXPECT_EQ(kind, wdl::ControlKind::DefaultButton);
    // Every id from the driver combo through the MIDI out channel combo must be a combo box; this
    // relies on those ids being consecutive.
    for (int id = res::kDriverCombo; id <= res::kMidiOutChannelCombo; ++id) {
        ASSERT_TRUE(wdl::controlKind(item(d, id), kind)) << id;
        EXPECT_EQ(kind, wdl::ControlKind::ComboBox) << id;
    }
    char text[16];
    GetDlgItemText(d, res::kAudioSetupButton, text, sizeof text);
    EXPECT_STREQ(text, "Config...");
    GetDlgItemText(d, res::kApplyButton, text, sizeof text);
    EXPECT_STREQ(text, "Apply");
}

TEST_F(PreferencesTest, OpeningShowsTheSettingsAndTheDevices) {
    HWND d = open();
    // Input devices list only devices with inputs and output devices only those with outputs. The
    // sample rate list has the rates common to both chosen devices: {44100, 48000, 96000} and
    // {44100, 48000} give 44100 and 48000. The MIDI channel lists start with "all", so channel 3
    // sits at index 3.
    const struct {
        int id;
        Texts items;
        LRESULT selection;
    } lists[] = {
        {res::kDriverCombo, {"JACK"}, 0},
        {res::kAudioInDeviceCombo, {"Built-in Mic", "USB Box"}, 1},
        {res::kAudioOutDeviceCombo, {"USB Box", "Speakers"}, 1},
        {res::kAudioIn1Combo, numbers(1, 7), 0},  // 8 inputs: the left list stops one short
        {res::kAudioIn2Combo, numbers(1, 8), 1},
        {res::kAudioOut1Combo, {"1"}, 0},
        {res::kAudioOut2Combo, {"1", "2"}, 1},
        {res::kSampleRateCombo, {"44100", "48000"}, 1},  // rates both devices have
        {res::kBufferSizeCombo, {"32", "64", "96", "128", "192", "256", "512", "1024", "2048", "4096", "8192"}, 5},
        {res::kMidiInPortCombo, {"off", "virtual input", "Port A"}, 2},
        {res::kMidiOutPortCombo, {"off", "virtual output", "Port B"}, 1},
        {res::kMidiInChannelCombo, [] { Texts t{"all"}; for (auto& n : numbers(1, 16)) t.push_back(n); return t; }(), 3},
        {res::kMidiOutChannelCombo, [] { Texts t{"all"}; for (auto& n : numbers(1, 16)) t.push_back(n); return t; }(), 0},
    };
    for (const auto& l : lists) {
        EXPECT_EQ(texts(d, l.id), l.items) << l.id;
        EXPECT_EQ(selected(d, l.id), l.selection) << l.id;
    }
    // Each rate item carries its rate as item data.
    EXPECT_EQ(SendDlgItemMessage(d, res::kSampleRateCombo, CB_GETITEMDATA, 1, 0), 48000);
    // Opening records the state it showed, and it writes nothing to the file.
    EXPECT_EQ(host.dialogState, host.state);
    EXPECT_EQ(readFile(host.iniPath), fileBefore);
}

TEST_F(PreferencesTest, DevicesAreFoundByTheirLastMatchingName) {
    // Two devices share the name "Twin"; the later one has 4 inputs.
    host.devices = {{"Twin", 2, 2, {48000}}, {"Other", 2, 2, {48000}}, {"Twin", 4, 4, {48000}}};
    host.ProbeAudioIO();
    const struct {
        const char* name;
        LRESULT selection;
        size_t rightChannels;
    } cases[] = {{"Twin", 2, 4}, {"Other", 1, 2}, {"Gone", 0, 2}};
    for (const auto& c : cases) {
        host.state.audioInDev = c.name;
        HWND d = open();
        EXPECT_EQ(selected(d, res::kAudioInDeviceCombo), c.selection) << c.name;
        EXPECT_EQ(texts(d, res::kAudioIn2Combo).size(), c.rightChannels) << c.name;
        DestroyWindow(d);
    }
}

TEST_F(PreferencesTest, AMissingMidiPortBecomesOffAndIsWritten) {
    host.state.midiInDev = "Port gone";
    HWND d = open();
    EXPECT_EQ(host.state.midiInDev, "off");
    EXPECT_EQ(selected(d, res::kMidiInPortCombo), 0);
    // A missing port is both replaced with "off" and written to the file straight away.
    EXPECT_NE(readFile(host.iniPath).find("[midi]\nindev=off\n"), std::string::npos);
}

TEST_F(PreferencesTest, WithoutMidiObjectsTheMidiListsStayEmpty) {
    host.midiObjects = false;
    HWND d = open();
    // With no MIDI objects, filling the MIDI lists reports failure and leaves them empty, so
    // nothing can be picked and the saved port stays.
    EXPECT_FALSE(host.PopulateMidiDialogs(d));
    for (int id : {res::kMidiInPortCombo, res::kMidiOutPortCombo, res::kMidiInChannelCombo,
                   res::kMidiOutChannelCombo})
        EXPECT_TRUE(texts(d, id).empty()) << id;
    EXPECT_FALSE(wdl::userSelectComboItem(item(d, res::kMidiInPortCombo), 0));
    EXPECT_EQ(host.state.midiInDev, "Port A");
}

TEST_F(PreferencesTest, RightChannelsFollowTheLeftOnes) {
    HWND d = open();
    pick(d, res::kAudioOut1Combo, 0);
    // Lets the output device offer 8 channels, then refills the device-specific lists so the
    // dialog sees them.
    host.devices[2].outputs = 8;  // let the output device offer more channels
    host.PopulateDriverSpecificControls(d);
    // Picking a left channel sets the right to the next one: left 5 gives right 6, shown at index
    // 5.
    pick(d, res::kAudioOut1Combo, 4);  // "5"
    EXPECT_EQ(host.state.audioOutChanL, 5u);
    EXPECT_EQ(host.state.audioOutChanR, 6u);
    EXPECT_EQ(selected(d, res::kAudioOut2Combo), 5);  // shows "6"
    pick(d, res::kAudioOut2Combo, 7);                 // "8" is undone
    EXPECT_EQ(selected(d, res::kAudioOut2Combo), 5);
    EXPECT_EQ(host.state.audioOutChanR, 6u);

    // Index 2 is input channel 3, so the right channel becomes 4 at index 3; a separate pick of
    // the right channel is undone.
    pick(d, res::kAudioIn1Combo, 2);
    EXPECT_EQ(host.state.audioInChanL, 3u);
    EXPECT_EQ(host.state.audioInChanR, 4u);
    EXPECT_EQ(selected(d, res::kAudioIn2Combo), 3);
    pick(d, res::kAudioIn2Combo, 0);
    EXPECT_EQ(selected(d, res::kAudioIn2Combo), 3);
    EXPECT_EQ(host.state.audioInChanR, 4u);
}

TEST_F(PreferencesTest, PicksChangeTheSettingsAndMidiPortsOpenAtOnce) {
    HWND d = open();
    host.state.audioInChanL = 3;
    host.state.audioInChanR = 4;
    // A new input device resets the channels to 1 and 2 and rebuilds the channel and rate lists
    // from that device.
    pick(d, res::kAudioInDeviceCombo, 0);  // "Built-in Mic": 2 inputs, 44100 only
    EXPECT_EQ(host.state.audioInDev, "Built-in Mic");
    EXPECT_EQ(host.state.audioInChanL, 1u);
    EXPECT_EQ(host.state.audioInChanR, 2u);
    EXPECT_EQ(texts(d, res::kAudioIn1Combo), Texts{"1"});
    EXPECT_EQ(texts(d, res::kAudioIn2Combo), (Texts{"1", "2"}));
    EXPECT_EQ(texts(d, res::kSampleRateCombo), Texts{"44100"});
    EXPECT_EQ(selected(d, res::kSampleRateCombo), CB_ERR);  // 48000 is no longer offered
    EXPECT_EQ(host.state.audioSampleRate, 48000u);          // but stays chosen

    pick(d, res::kSampleRateCombo, 0);
    EXPECT_EQ(host.state.audioSampleRate, 44100u);
    pick(d, res::kBufferSizeCombo, 7);
    EXPECT_EQ(host.state.bufferSize, 1024u);
    pick(d, res::kAudioOutDeviceCombo, 0);
    EXPECT_EQ(host.state.audioOutDev, "USB Box");
    pick(d, res::kMidiInChannelCombo, 16);
    EXPECT_EQ(host.state.midiInChannel, 16u);
    pick(d, res::kMidiOutChannelCombo, 1);
    EXPECT_EQ(host.state.midiOutChannel, 1u);

    // MIDI port picks open the port at once, in the order picked.
    pick(d, res::kMidiInPortCombo, 1);
    pick(d, res::kMidiOutPortCombo, 2);
    EXPECT_EQ(host.state.midiInDev, "virtual input");
    EXPECT_EQ(host.state.midiOutDev, "Port B");
    ASSERT_EQ(host.midiSelections.size(), 2u);
    EXPECT_EQ(host.midiSelections[0], std::make_pair(iplug::kInput, std::string("virtual input")));
    EXPECT_EQ(host.midiSelections[1], std::make_pair(iplug::kOutput, std::string("Port B")));

    EXPECT_EQ(host.audioChanges, 0);  // audio follows only at Apply, OK or Cancel
    EXPECT_EQ(readFile(host.iniPath), fileBefore);
    // The set-up button launches the set-up program once, with no message box.
    wdl::userClickButton(item(d, res::kAudioSetupButton));
    EXPECT_EQ(host.setupLaunches, 1);
    EXPECT_TRUE(wdl::headless::messageBoxes().empty());
}

// "Config..." with neither set-up program installed says what to install,
// instead of doing nothing.
TEST_F(PreferencesTest, ConfigWithoutASetupProgramNamesWhatToInstall) {
    HWND d = open();
    // The host reports that neither set-up program is installed.
    host.setupInstalled = false;
    wdl::userClickButton(item(d, res::kAudioSetupButton));
    ASSERT_EQ(wdl::headless::messageBoxes().size(), 1u);
    const auto& box = wdl::headless::messageBoxes().front();
    // The message box belongs to the dialog and names both programs.
    EXPECT_EQ(box.owner, d);
    EXPECT_NE(box.text.find("pavucontrol"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("qjackctl"), std::string::npos) << box.text;

    // The real launcher finds neither on an empty search path.
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    setenv("PATH", home.root.c_str(), 1);
    // Calls the base-class launcher directly, so the fake's override is skipped. The test's PATH
    // is put back afterwards.
    EXPECT_FALSE(host.AppSettingsHost::OpenAudioSetupUtility());
    setenv("PATH", saved.c_str(), 1);
}

TEST_F(PreferencesTest, OkRestartsAudioOnlyWhenSomethingDiffersFromTheRunningStream) {
    EXPECT_EQ(run([](HWND d) { wdl::userClickButton(GetDlgItem(d, IDOK)); }), IDOK);
    EXPECT_EQ(host.audioChanges, 0);

    EXPECT_EQ(run([](HWND d) {
                  // Buffer index 8 is 2048 frames, which differs from the running 256 and so
                  // restarts audio once.
                  pick(d, res::kBufferSizeCombo, 8);
                  wdl::userClickButton(GetDlgItem(d, IDOK));
              }),
              IDOK);
    EXPECT_EQ(host.audioChanges, 1);
    EXPECT_EQ(host.activeState.bufferSize, 2048u);
    // Writing the file after OK is the Preferences command's business.
    EXPECT_EQ(readFile(host.iniPath), fileBefore);
}

TEST_F(PreferencesTest, ApplyRestartsAudioAndKeepsTheDialogOpen) {
    HWND d = open();
    pick(d, res::kSampleRateCombo, 0);
    // Apply restarts audio with the new rate, yet the dialog has no end result and stays open.
    wdl::userClickButton(item(d, res::kApplyButton));
    EXPECT_EQ(host.audioChanges, 1);
    EXPECT_EQ(host.activeState.audioSampleRate, 44100u);
    INT_PTR result;
    EXPECT_FALSE(wdl::dialogResult(d, result));
    EXPECT_EQ(readFile(host.iniPath), fileBefore);
}

TEST_F(PreferencesTest, CancelRestoresTheSettingsAndRestartsWhenTheyDiffer) {
    const AppState opened = host.state;
    EXPECT_EQ(run([](HWND d) { wdl::userClickButton(GetDlgItem(d, IDCANCEL)); }), IDCANCEL);
    // Cancel with nothing changed switches no driver, probes nothing and restarts nothing.
    EXPECT_EQ(host.audioChanges + host.driverChanges + host.probes, 0);

    // Only the MIDI input channel changed: still a full restart.
    EXPECT_EQ(run([](HWND d) {
                  // Index 5 is MIDI input channel 5, which differs from the 3 opened with.
                  pick(d, res::kMidiInChannelCombo, 5);
                  wdl::userClickButton(GetDlgItem(d, IDCANCEL));
              }),
              IDCANCEL);
    // The state opened with is restored, with one driver switch, one probe and one restart, and no
    // MIDI port touched.
    EXPECT_EQ(host.state, opened);
    EXPECT_EQ(host.driverChanges, 1);
    EXPECT_EQ(host.probes, 1);
    EXPECT_EQ(host.audioChanges, 1);
    EXPECT_TRUE(host.midiSelections.empty());
    EXPECT_EQ(readFile(host.iniPath), fileBefore);

    // The close box cancels too; a port opened in the dialog is put back.
    EXPECT_EQ(run([](HWND d) {
                  pick(d, res::kMidiOutPortCombo, 0);
                  wdl::userCloseWindow(d);
              }),
              IDCANCEL);
    EXPECT_EQ(host.state, opened);
    ASSERT_EQ(host.midiSelections.size(), 2u);
    EXPECT_EQ(host.midiSelections[0], std::make_pair(iplug::kOutput, std::string("off")));
    EXPECT_EQ(host.midiSelections[1], std::make_pair(iplug::kOutput, std::string("virtual output")));
}

// Devices lost with their sound server: the dialog lets go of them before
// it shows or changes anything; once the server is back, Apply restarts audio
// and shows the lists again, and OK restarts audio although no setting changed.
TEST_F(PreferencesTest, ApplyOrOkBringBackDevicesLostWithTheirServer) {
    host.midiObjects = false;  // gone with the server
    HWND d = open();
    EXPECT_GE(host.forgets, 1);
    EXPECT_TRUE(texts(d, res::kMidiInPortCombo).empty());
    wdl::userClickButton(item(d, res::kApplyButton));  // still gone: nothing to show
    EXPECT_EQ(host.audioChanges, 1);
    EXPECT_TRUE(texts(d, res::kMidiInPortCombo).empty());

    // Devices come back at the next restart, so Apply refills every list once rather than
    // appending to them.
    host.devicesComeBack = true;
    wdl::userClickButton(item(d, res::kApplyButton));
    EXPECT_EQ(host.audioChanges, 2);
    EXPECT_EQ(texts(d, res::kMidiInPortCombo), (Texts{"off", "virtual input", "Port A"}));
    EXPECT_EQ(selected(d, res::kMidiInPortCombo), 2);
    EXPECT_EQ(texts(d, res::kMidiInChannelCombo).size(), 17u);  // filled anew, not doubled
    EXPECT_EQ(texts(d, res::kDriverCombo), Texts{"JACK"});
    EXPECT_EQ(texts(d, res::kBufferSizeCombo).size(), 11u);
    DestroyWindow(d);

    // With devices lost again, OK restarts audio even though no setting changed, and the MIDI
    // objects come back.
    host.midiObjects = false;
    host.devicesComeBack = true;
    EXPECT_EQ(run([](HWND dialog) { wdl::userClickButton(GetDlgItem(dialog, IDOK)); }), IDOK);
    EXPECT_EQ(host.audioChanges, 3);
    EXPECT_TRUE(host.midiObjects);
    EXPECT_EQ(readFile(host.iniPath), fileBefore);
}

TEST_F(PreferencesTest, ChoosingTheDriverAgainResetsTheDevices) {
    // Driver type 1 is not offered, so the driver list starts with no selection.
    host.state.audioDriverType = 1;  // from a file written elsewhere: no such driver
    host.state.audioOutChanL = 2;
    host.state.audioOutChanR = 3;
    HWND d = open();
    EXPECT_EQ(selected(d, res::kDriverCombo), CB_ERR);
    // Choosing a driver switches it, probes again, and takes the first device of each list with
    // channels 1 and 2.
    pick(d, res::kDriverCombo, 0);
    EXPECT_EQ(host.state.audioDriverType, 0u);
    EXPECT_EQ(host.driverChanges, 1);
    EXPECT_EQ(host.probes, 1);
    EXPECT_EQ(host.state.audioInDev, "Built-in Mic");  // the first of each list
    EXPECT_EQ(host.state.audioOutDev, "USB Box");
    EXPECT_EQ(host.state.audioOutChanL, 1u);
    EXPECT_EQ(host.state.audioOutChanR, 2u);
    EXPECT_EQ(selected(d, res::kAudioInDeviceCombo), 0);
    // The buffer list is filled anew, not doubled.
    EXPECT_EQ(texts(d, res::kBufferSizeCombo).size(), 11u);
    // Picking the driver already chosen neither switches nor probes.
    pick(d, res::kDriverCombo, 0);  // the same driver again changes nothing
    EXPECT_EQ(host.driverChanges, 1);
}

// How far each control of the preferences may reach: to the next control in
// its row or below it, within its group box and the dialog.
TEST(DialogFit, RoomsReachToTheNeighbours) {
    registerDialogResources();
    const wdl::DialogResource& prefs = *wdl::findDialogResource(res::kPreferencesDialog);
    // There is one room per control of the template, in template order.
    const std::vector<wdl::ControlRoom> rooms = wdl::controlRooms(prefs);
    ASSERT_EQ(rooms.size(), prefs.controls.size());
    // Finds a control's room by its text and y position; an unknown control fails the test and
    // gets an empty room.
    const auto roomOf = [&](const std::string& text, int y) {
        for (size_t i = 0; i < prefs.controls.size(); ++i)
            if (prefs.controls[i].text == text && prefs.controls[i].y == y) return rooms[i];
        ADD_FAILURE() << text;
        return wdl::ControlRoom{};
    };
    // Widths and heights are in dialog units. Cancel reaches the dialog's edges at 334 / 1.5 and
    // 463 / 1.5 units, about 222.67 and 308.67.
    const struct {
        const char* text;
        int y;
        double width, height;
    } cases[] = {
        {"Output 1 (L)", 145, 45, 10},  // up to "Output 2 (R)", down to its list
        {"Output 2 (R)", 145, 70, 10},  // up to the "Config..." column
        {"Driver Type", 25, 115, 10},  // up to "Buffer Size"
        {"Cancel", 285, 222.0 + 2.0 / 3 - 166, 308.0 + 2.0 / 3 - 285},  // to the dialog's edges
        {"Audio Device Settings", 10, 210, 15},                          // the strip above its first control
    };
    for (const auto& c : cases) {
        const wdl::ControlRoom room = roomOf(c.text, c.y);
        EXPECT_NEAR(room.width, c.width, 1e-9) << c.text;
        EXPECT_NEAR(room.height, c.height, 1e-9) << c.text;
    }
    // A closed list reaches down to the label of the next row.
    EXPECT_EQ(rooms[3].height, 20);  // the driver list

    // Controls a template lays over each other keep their own rectangles.
    wdl::DialogResource crowded;
    // At scale 2 the 300-pixel width ends at 150 units, so a label at x 10 reaches 140.
    crowded.width = 300;
    crowded.height = 200;
    crowded.scale = 2.0;
    // The label starts at y 2 and the group box at y 5, so they overlap.
    crowded.controls = {{wdl::ControlKind::Label, -1, "A label", 10, 2, 40, 8},
                        {wdl::ControlKind::GroupBox, -1, "Group", 5, 5, 120, 70}};
    const std::vector<wdl::ControlRoom> crowdedRooms = wdl::controlRooms(crowded);
    EXPECT_EQ(crowdedRooms[0].width, 140);  // to the dialog's edge
    EXPECT_EQ(crowdedRooms[0].height, 8);   // not the 3 above the group box

    // Nothing measured, nothing grows. How far the units grow for the texts
    // is seen where GTK draws the dialog (PreferencesGtk below).
    const std::vector<wdl::PixelSize> unmeasured(prefs.controls.size());
    // With no sizes measured, both growth factors stay 1.
    EXPECT_EQ(wdl::fitFactors(prefs, unmeasured).across, 1.0);
    EXPECT_EQ(wdl::fitFactors(prefs, unmeasured).down, 1.0);
}

namespace {

// A widget with the area GTK allocated to it.
struct Placed {
    GtkWidget* widget;
    GtkAllocation at;
};

// Rectangles overlap only when they share interior area; touching edges do not count.
bool intersect(const GtkAllocation& a, const GtkAllocation& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The text used to name a widget in failure messages: a label's text, a button's or frame's label,
// or else its GTK type name.
std::string describe(GtkWidget* w) {
    if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
    if (GTK_IS_BUTTON(w)) return gtk_button_get_label(GTK_BUTTON(w));
    if (GTK_IS_FRAME(w)) return gtk_frame_get_label(GTK_FRAME(w));
    return G_OBJECT_TYPE_NAME(w);
}

}  // namespace

// The dialog as drawn by GTK at the desktop's font and with its text scaled
// by 1.5 (as GDK_DPI_SCALE=1.5 or a larger Xft.dpi does): no text runs into a
// neighbour or out of the window, no two texts in a row run together, and no
// group box title is covered.
TEST(PreferencesGtk, EveryTextReadsWholeAtTheDesktopFontAndWithLargerText) {
    TempConfigHome home;
    wdl::headless::reset();
    // GTK needs a display; without one the test is skipped and the backend stays headless.
    if (!wdl::gtk::use()) GTEST_SKIP() << "no display";
    registerDialogResources();
    FakeSettingsHost host;
    host.devices = {{"Dummy Card: Analog Stereo Duplex, a long device name", 8, 8, {44100, 48000}}};
    host.ProbeAudioIO();
    host.midiInputDevs = {"off", "virtual input", "a2j:Keyboard [20] (capture): Keyboard MIDI 1 with a long name"};
    host.midiOutputDevs = {"off", "virtual output"};
    ASSERT_TRUE(host.InitState());
    host.state.audioInDev = host.state.audioOutDev = host.devices[0].name;
    host.state.midiInDev = host.midiInputDevs[2];

    GtkSettings* settings = gtk_settings_get_default();
    gint desktopDpi = 0;
    g_object_get(settings, "gtk-xft-dpi", &desktopDpi, nullptr);
    // gtk-xft-dpi is in 1024ths of a dot per inch; when it is unset, 96 dpi is assumed.
    const double base = desktopDpi > 0 ? desktopDpi : 96.0 * 1024;
    int smallerWidth = 0;
    for (const double textScale : {1.0, 1.5}) {
        SCOPED_TRACE(textScale);
        g_object_set(settings, "gtk-xft-dpi", static_cast<gint>(base * textScale), nullptr);
        HWND d = CreateDialogParam(nullptr, MAKEINTRESOURCE(res::kPreferencesDialog), nullptr,
                                   iplug::AppSettingsHost::PreferencesDlgProc, 0);
        ASSERT_NE(d, nullptr);
        ShowWindow(d, SW_SHOW);
        // At most 200 pending events are handled, so the layout can be allocated without looping
        // forever.
        for (int i = 0; i < 200 && gtk_events_pending(); ++i) gtk_main_iteration();

        GtkWidget* client = wdl::gtk::clientArea(d);
        GtkAllocation area;
        gtk_widget_get_allocation(client, &area);
        std::vector<Placed> controls;
        std::vector<Placed> titles;
        // Controls are the children of the container inside the client area.
        GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(client))));
        for (GList* child = children; child != nullptr; child = child->next) {
            auto* w = static_cast<GtkWidget*>(child->data);
            Placed placed{w, {}};
            gtk_widget_get_allocation(w, &placed.at);
            EXPECT_GE(placed.at.x, area.x) << describe(w);
            EXPECT_GE(placed.at.y, area.y) << describe(w);
            EXPECT_LE(placed.at.x + placed.at.width, area.x + area.width) << describe(w);
            EXPECT_LE(placed.at.y + placed.at.height, area.y + area.height) << describe(w);
            // Group boxes are kept apart by their title widget, so a title covered by a control is
            // caught.
            if (GTK_IS_FRAME(w)) {
                GtkWidget* title = gtk_frame_get_label_widget(GTK_FRAME(w));
                ASSERT_NE(title, nullptr);
                Placed t{w, {}};
                gtk_widget_get_allocation(title, &t.at);
                titles.push_back(t);
            } else {
                controls.push_back(placed);
            }
            // Labels and buttons must get at least their natural width, or their text would be
            // cut.
            if (GTK_IS_LABEL(w) || GTK_IS_BUTTON(w)) {
                int minimum = 0;
                int natural = 0;
                gtk_widget_get_preferred_width(w, &minimum, &natural);
                EXPECT_GE(placed.at.width, natural) << describe(w);
            }
        }
        g_list_free(children);
        // The template lays out 30 controls and 2 group boxes.
        EXPECT_EQ(controls.size(), 30u);
        EXPECT_EQ(titles.size(), 2u);
        for (size_t i = 0; i < controls.size(); ++i) {
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(intersect(controls[i].at, controls[j].at))
                    << describe(controls[i].widget) << " and " << describe(controls[j].widget);
            for (const Placed& title : titles)
                EXPECT_FALSE(intersect(controls[i].at, title.at))
                    << describe(controls[i].widget) << " and " << describe(title.widget);
        }
        // Two texts in a row never read as one: a label's text ends a gap
        // before whatever stands beside it.
        for (const Placed& label : controls) {
            if (!GTK_IS_LABEL(label.widget)) continue;
            int minimum = 0;
            int natural = 0;
            gtk_widget_get_preferred_width(label.widget, &minimum, &natural);
            for (const Placed& other : controls) {
                // Another control is beside a label when it starts to the right and overlaps the
                // label vertically.
                const bool besideIt = other.at.x > label.at.x && other.at.y < label.at.y + label.at.height &&
                                      label.at.y < other.at.y + other.at.height;
                if (!besideIt) continue;
                // Less one pixel where the units' fractions round.
                EXPECT_GE(other.at.x - (label.at.x + natural), wdl::kFitGapAcross - 1)
                    << describe(label.widget) << " and " << describe(other.widget);
            }
        }
        // Larger text, larger dialog.
        RECT r;
        GetClientRect(d, &r);
        // The client width must grow from the first pass to the second.
        EXPECT_GT(r.right, smallerWidth);
        smallerWidth = r.right;
        DestroyWindow(d);
        while (gtk_events_pending()) gtk_main_iteration();
    }
    // The desktop's dpi setting is put back, then the headless backend is used again for later
    // tests.
    g_object_set(settings, "gtk-xft-dpi", desktopDpi, nullptr);
    EXPECT_TRUE(wdl::headless::use());
}

TEST(PreferencesGtk, DialogOpensAndACombosPickReachesTheSettings) {
    TempConfigHome home;
    wdl::headless::reset();
    if (!wdl::gtk::use()) GTEST_SKIP() << "no display";
    registerDialogResources();
    FakeSettingsHost host;
    // One device with both inputs and outputs, so every audio list has an entry.
    host.devices = {{"USB Box", 2, 2, {44100, 48000}}};
    host.ProbeAudioIO();
    host.midiInputDevs = {"off", "virtual input"};
    host.midiOutputDevs = {"off", "virtual output"};
    ASSERT_TRUE(host.InitState());

    HWND d = CreateDialogParam(nullptr, MAKEINTRESOURCE(res::kPreferencesDialog), nullptr,
                               iplug::AppSettingsHost::PreferencesDlgProc, 0);
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    ASSERT_NE(wdl::gtk::window(d), nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(wdl::gtk::window(d))), "Preferences");
    GtkWidget* buffers = wdl::gtk::widget(GetDlgItem(d, res::kBufferSizeCombo));
    ASSERT_TRUE(GTK_IS_COMBO_BOX_TEXT(buffers));
    // Index 6 is "512".
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(buffers)), 6);  // "512"
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(buffers)), nullptr), 11);
    while (gtk_events_pending()) gtk_main_iteration();

    // Setting the GTK combo directly goes through the dialog's own change handling, so the
    // settings and the selection index follow.
    gtk_combo_box_set_active(GTK_COMBO_BOX(buffers), 7);  // as the user would
    EXPECT_EQ(host.state.bufferSize, 1024u);
    EXPECT_EQ(SendDlgItemMessage(d, res::kBufferSizeCombo, CB_GETCURSEL, 0, 0), 7);

    DestroyWindow(d);
    while (gtk_events_pending()) gtk_main_iteration();
    EXPECT_TRUE(wdl::headless::use());
}

}  // namespace
