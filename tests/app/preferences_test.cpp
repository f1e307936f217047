#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialog_resources.h"
#include "app/resource_ids.h"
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

Texts numbers(int first, int last) {
    Texts texts;
    for (int n = first; n <= last; ++n) texts.push_back(std::to_string(n));
    return texts;
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wdl::headless::use());
        wdl::headless::reset();
        registerDialogResources();
        host.devices = {
            {"Built-in Mic", 2, 0, {44100}},
            {"USB Box", 8, 8, {44100, 48000, 96000}},
            {"Speakers", 0, 2, {44100, 48000}},
        };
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
        host.activeState = s;
        host.probes = 0;
        fileBefore = readFile(host.iniPath);
    }
    void TearDown() override { wdl::headless::reset(); }

    HWND open() {
        return CreateDialogParam(nullptr, MAKEINTRESOURCE(res::kPreferencesDialog), nullptr,
                                 iplug::AppSettingsHost::PreferencesDlgProc, 0);
    }
    // Runs the dialog modally with the user's actions; answers how it ended.
    INT_PTR run(std::function<void(HWND)> user) {
        wdl::headless::setModalHandler(std::move(user));
        return DialogBoxParam(nullptr, MAKEINTRESOURCE(res::kPreferencesDialog), nullptr,
                              iplug::AppSettingsHost::PreferencesDlgProc, 0);
    }
    static HWND item(HWND d, int id) { return GetDlgItem(d, id); }
    static Texts texts(HWND d, int id) { return wdl::comboTexts(GetDlgItem(d, id)); }
    static LRESULT selected(HWND d, int id) { return SendDlgItemMessage(d, id, CB_GETCURSEL, 0, 0); }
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
    EXPECT_EQ(r.right, 334);
    EXPECT_EQ(r.bottom, 463);
    GetWindowRect(item(d, IDOK), &r);  // dialog units times 1.5
    EXPECT_EQ(r.left, 165);
    EXPECT_EQ(r.right - r.left, 75);
    EXPECT_EQ(r.bottom - r.top, 21);
    wdl::ControlKind kind;
    ASSERT_TRUE(wdl::controlKind(item(d, IDOK), kind));
    EXPECT_EQ(kind, wdl::ControlKind::DefaultButton);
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
    EXPECT_EQ(SendDlgItemMessage(d, res::kSampleRateCombo, CB_GETITEMDATA, 1, 0), 48000);
    EXPECT_EQ(host.dialogState, host.state);
    EXPECT_EQ(readFile(host.iniPath), fileBefore);
}

TEST_F(PreferencesTest, DevicesAreFoundByTheirLastMatchingName) {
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
    EXPECT_NE(readFile(host.iniPath).find("[midi]\nindev=off\n"), std::string::npos);
}

TEST_F(PreferencesTest, WithoutMidiObjectsTheMidiListsStayEmpty) {
    host.midiObjects = false;
    HWND d = open();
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
    host.devices[2].outputs = 8;  // let the output device offer more channels
    host.PopulateDriverSpecificControls(d);
    pick(d, res::kAudioOut1Combo, 4);  // "5"
    EXPECT_EQ(host.state.audioOutChanL, 5u);
    EXPECT_EQ(host.state.audioOutChanR, 6u);
    EXPECT_EQ(selected(d, res::kAudioOut2Combo), 5);  // shows "6"
    pick(d, res::kAudioOut2Combo, 7);                 // "8" is undone
    EXPECT_EQ(selected(d, res::kAudioOut2Combo), 5);
    EXPECT_EQ(host.state.audioOutChanR, 6u);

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

    pick(d, res::kMidiInPortCombo, 1);
    pick(d, res::kMidiOutPortCombo, 2);
    EXPECT_EQ(host.state.midiInDev, "virtual input");
    EXPECT_EQ(host.state.midiOutDev, "Port B");
    ASSERT_EQ(host.midiSelections.size(), 2u);
    EXPECT_EQ(host.midiSelections[0], std::make_pair(iplug::kInput, std::string("virtual input")));
    EXPECT_EQ(host.midiSelections[1], std::make_pair(iplug::kOutput, std::string("Port B")));

    EXPECT_EQ(host.audioChanges, 0);  // audio follows only at Apply, OK or Cancel
    EXPECT_EQ(readFile(host.iniPath), fileBefore);
    wdl::userClickButton(item(d, res::kAudioSetupButton));
    EXPECT_EQ(host.setupLaunches, 1);
    EXPECT_TRUE(wdl::headless::messageBoxes().empty());
}

// "Config..." with neither set-up program installed says what to install,
// instead of doing nothing.
TEST_F(PreferencesTest, ConfigWithoutASetupProgramNamesWhatToInstall) {
    HWND d = open();
    host.setupInstalled = false;
    wdl::userClickButton(item(d, res::kAudioSetupButton));
    ASSERT_EQ(wdl::headless::messageBoxes().size(), 1u);
    const auto& box = wdl::headless::messageBoxes().front();
    EXPECT_EQ(box.owner, d);
    EXPECT_NE(box.text.find("pavucontrol"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("qjackctl"), std::string::npos) << box.text;

    // The real launcher finds neither on an empty search path.
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    setenv("PATH", home.root.c_str(), 1);
    EXPECT_FALSE(host.AppSettingsHost::OpenAudioSetupUtility());
    setenv("PATH", saved.c_str(), 1);
}

TEST_F(PreferencesTest, OkRestartsAudioOnlyWhenSomethingDiffersFromTheRunningStream) {
    EXPECT_EQ(run([](HWND d) { wdl::userClickButton(GetDlgItem(d, IDOK)); }), IDOK);
    EXPECT_EQ(host.audioChanges, 0);

    EXPECT_EQ(run([](HWND d) {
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
    EXPECT_EQ(host.audioChanges + host.driverChanges + host.probes, 0);

    // Only the MIDI input channel changed: still a full restart.
    EXPECT_EQ(run([](HWND d) {
                  pick(d, res::kMidiInChannelCombo, 5);
                  wdl::userClickButton(GetDlgItem(d, IDCANCEL));
              }),
              IDCANCEL);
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

TEST_F(PreferencesTest, ChoosingTheDriverAgainResetsTheDevices) {
    host.state.audioDriverType = 1;  // from a file written elsewhere: no such driver
    host.state.audioOutChanL = 2;
    host.state.audioOutChanR = 3;
    HWND d = open();
    EXPECT_EQ(selected(d, res::kDriverCombo), CB_ERR);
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
    pick(d, res::kDriverCombo, 0);  // the same driver again changes nothing
    EXPECT_EQ(host.driverChanges, 1);
}

TEST(PreferencesGtk, DialogOpensAndACombosPickReachesTheSettings) {
    TempConfigHome home;
    wdl::headless::reset();
    if (!wdl::gtk::use()) GTEST_SKIP() << "no display";
    registerDialogResources();
    FakeSettingsHost host;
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
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(buffers)), 6);  // "512"
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(buffers)), nullptr), 11);
    while (gtk_events_pending()) gtk_main_iteration();

    gtk_combo_box_set_active(GTK_COMBO_BOX(buffers), 7);  // as the user would
    EXPECT_EQ(host.state.bufferSize, 1024u);
    EXPECT_EQ(SendDlgItemMessage(d, res::kBufferSizeCombo, CB_GETCURSEL, 0, 0), 7);

    DestroyWindow(d);
    while (gtk_events_pending()) gtk_main_iteration();
    EXPECT_TRUE(wdl::headless::use());
}

}  // namespace
