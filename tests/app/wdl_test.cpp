/*
 * Exercises a Win32-style dialog layer, wdl, mostly through its headless back end and once through
 * GTK, and also its INI profile functions. Each WdlTest switches to headless, resets it and
 * registers two dialog resources in SetUp. Dialog procedures append every message they get to the
 * shared gLog, which tests clear before the step they check and filter with messagesOf. The
 * wdl::user* helpers stand for user actions and are expected to send notifications, while direct
 * messages and setters from code are expected to send none. IniTest points every call at test.ini
 * under a temporary config home and checks file text byte for byte.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/wdl/gtk_backend.h"
#include "app/wdl/headless.h"
#include "app/wdl/wdl.h"
#include "tests/app/fake_settings_host.h"

namespace {

using corvalune_test::permissions;
using corvalune_test::readFile;
using corvalune_test::writeFile;

// One message as a dialog procedure received it, kept so tests can check order and parameters
// afterwards.
struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Shared by every procedure below. SetUp clears it so each test starts empty, and tests clear it
// again to count only the messages a later step causes.
std::vector<Message> gLog;
// What the recording procedure does on a command: end the dialog with the
// command's id for these ids.
std::vector<int> gEndOn;

// Logs first, so every message is counted, including the command it ends on. Returning 1 for
// WM_INITDIALOG and WM_COMMAND marks them handled. Ending on a command id listed in gEndOn is how
// the modal tests get IDOK or IDCANCEL as the DialogBoxParam result.
INT_PTR recordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    gLog.push_back({message, wParam, lParam});
    if (message == WM_INITDIALOG) return 1;
    if (message == WM_COMMAND) {
        for (int id : gEndOn)
            if (LOWORD(wParam) == id) EndDialog(dialog, id);
        return 1;
    }
    // Sets the size bounds the sizing test relies on: a user resize to 100x50 comes back as
    // 200x100, and 5000x5000 comes back as 800x600.
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {200, 100};
        info->ptMaxTrackSize = {800, 600};
        return 0;
    }
    return 0;
}

// Never calls EndDialog and logs nothing, so nothing ends a modal run that uses it; the test
// expects DialogBoxParam to answer -1.
INT_PTR ignoringProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

// Copies in arrival order, so index 0 is the first such message since gLog was last cleared.
std::vector<Message> messagesOf(UINT message) {
    std::vector<Message> found;
    for (const Message& m : gLog)
        if (m.message == message) found.push_back(m);
    return found;
}

// Resource ids handed to registerDialogResource and then to MAKEINTRESOURCE; an id that was never
// registered, such as 12345, makes dialog creation fail.
constexpr int kTestDialog = 900;
constexpr int kOwnedDialog = 901;
// Control ids for the test dialog, kept apart from IDOK, IDCANCEL and IDC_STATIC.
enum { kCombo = 10, kButton = 11, kCheck = 12, kEdit = 13, kLabelled = 14 };

class WdlTest : public ::testing::Test {
protected:
    // Each test starts from headless state with an empty log and no end ids. Control rectangles
    // are multiplied by the scale of 2.0, while the client area stays at the template width and
    // height, 300x200.
    void SetUp() override {
        ASSERT_TRUE(wdl::headless::use());
        wdl::headless::reset();
        gLog.clear();
        gEndOn.clear();
        wdl::DialogResource r;
        r.id = kTestDialog;
        r.title = "Test";
        r.width = 300;
        r.height = 200;
        r.scale = 2.0;
        r.flags = wdl::kDialogResizable;
        r.controls = {
            {wdl::ControlKind::DefaultButton, IDOK, "OK", 10, 80, 30, 10},
            {wdl::ControlKind::Button, IDCANCEL, "Cancel", 50, 80, 30, 10},
            {wdl::ControlKind::ComboBox, kCombo, "", 10, 10, 60, 100},
            {wdl::ControlKind::Button, kButton, "Press", 80, 10, 30, 10},
            {wdl::ControlKind::CheckBox, kCheck, "Tick", 80, 30, 30, 10},
            {wdl::ControlKind::Edit, kEdit, "start", 10, 50, 60, 10},
            {wdl::ControlKind::Label, IDC_STATIC, "A label", 10, 2, 40, 8},
            {wdl::ControlKind::GroupBox, kLabelled, "Group", 5, 5, 120, 70},
        };
        // The same resource is reused for kOwnedDialog with its controls cleared, so the owned
        // dialog keeps the title, size and flags but has no children.
        wdl::registerDialogResource(r);
        r.id = kOwnedDialog;
        r.controls.clear();
        wdl::registerDialogResource(r);
    }
    void TearDown() override { wdl::headless::reset(); }

    // Modeless creation with no owner; param reaches WM_INITDIALOG as lParam.
    HWND open(LPARAM param = 0) {
        return CreateDialogParam(nullptr, MAKEINTRESOURCE(kTestDialog), nullptr, recordingProc, param);
    }
};

TEST_F(WdlTest, DialogIsBuiltFromItsTemplateAndInitialised) {
    HWND d = open(1234);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(messagesOf(WM_INITDIALOG).size(), 1u);
    EXPECT_EQ(messagesOf(WM_INITDIALOG)[0].lParam, 1234);
    EXPECT_FALSE(IsWindowVisible(d));  // the procedure shows it

    char text[64];
    GetWindowText(d, text, sizeof text);
    EXPECT_STREQ(text, "Test");
    RECT client;
    GetClientRect(d, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);

    struct Expect {
        int id;
        wdl::ControlKind kind;
        const char* text;
        RECT rect;
    };
    // Each expected rectangle is the template rectangle times the scale. OK at 10,80, sized 30x10,
    // gives left 20, top 160, right (10+30)*2=80 and bottom (80+10)*2=180. Cancel and kButton are
    // not checked here.
    const Expect controls[] = {
        {IDOK, wdl::ControlKind::DefaultButton, "OK", {20, 160, 80, 180}},
        {kCombo, wdl::ControlKind::ComboBox, "", {20, 20, 140, 220}},
        {kCheck, wdl::ControlKind::CheckBox, "Tick", {160, 60, 220, 80}},
        {kEdit, wdl::ControlKind::Edit, "start", {20, 100, 140, 120}},
        {IDC_STATIC, wdl::ControlKind::Label, "A label", {20, 4, 100, 20}},
        {kLabelled, wdl::ControlKind::GroupBox, "Group", {10, 10, 250, 150}},
    };
    for (const Expect& e : controls) {
        SCOPED_TRACE(e.id);
        HWND c = GetDlgItem(d, e.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(GetParent(c), d);
        EXPECT_EQ(GetDlgCtrlID(c), e.id);
        wdl::ControlKind kind;
        ASSERT_TRUE(wdl::controlKind(c, kind));
        EXPECT_EQ(kind, e.kind);
        GetDlgItemText(d, e.id, text, sizeof text);
        EXPECT_STREQ(text, e.text);
        RECT r;
        GetWindowRect(c, &r);
        EXPECT_EQ(r.left, e.rect.left);
        EXPECT_EQ(r.top, e.rect.top);
        EXPECT_EQ(r.right, e.rect.right);
        EXPECT_EQ(r.bottom, e.rect.bottom);
    }
    // 999 names no control, and 12345 names no registered resource.
    EXPECT_EQ(GetDlgItem(d, 999), nullptr);
    EXPECT_EQ(CreateDialogParam(nullptr, MAKEINTRESOURCE(12345), nullptr, recordingProc, 0), nullptr);

    // After destruction WM_DESTROY has been logged once, messages sent to the dead handle return
    // 0, and a second DestroyWindow fails.
    ASSERT_TRUE(DestroyWindow(d));
    EXPECT_EQ(messagesOf(WM_DESTROY).size(), 1u);
    EXPECT_FALSE(IsWindow(d));
    EXPECT_EQ(SendMessage(d, WM_COMMAND, IDOK, 0), 0);
    EXPECT_FALSE(DestroyWindow(d));
}

TEST_F(WdlTest, ComboBoxAnswersItsMessagesAsWin32Does) {
    HWND d = open();
    HWND c = GetDlgItem(d, kCombo);
    // Passes the string pointer as lParam, as the CB_ string messages expect.
    auto send = [&](UINT m, WPARAM w, const char* s) { return SendMessage(c, m, w, reinterpret_cast<LPARAM>(s)); };
    EXPECT_EQ(send(CB_ADDSTRING, 0, "alpha"), 0);
    EXPECT_EQ(send(CB_ADDSTRING, 0, "beta"), 1);
    EXPECT_EQ(send(CB_ADDSTRING, 0, "Alpha"), 2);
    EXPECT_EQ(send(CB_INSERTSTRING, 1, "gamma"), 1);  // alpha gamma beta Alpha
    // A wParam of -1 appends, so the new item lands at index 4.
    EXPECT_EQ(send(CB_INSERTSTRING, static_cast<WPARAM>(-1), "alpha"), 4);
    EXPECT_EQ(wdl::comboTexts(c), (std::vector<std::string>{"alpha", "gamma", "beta", "Alpha", "alpha"}));
    // Adding items from code selects nothing.
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);

    // Exact, case-sensitive search starting after wParam and wrapping round.
    const struct {
        WPARAM start;
        const char* text;
        LRESULT found;
    } searches[] = {
        {static_cast<WPARAM>(-1), "alpha", 0}, {0, "alpha", 4}, {4, "alpha", 0}, {static_cast<WPARAM>(-1), "Alpha", 3},
        {static_cast<WPARAM>(-1), "alph", CB_ERR}, {static_cast<WPARAM>(-1), "ALPHA", CB_ERR}, {99, "beta", 2},
    };
    // With the items alpha gamma beta Alpha alpha: a start of 0 begins the search at index 1 and
    // finds 4; a start of 4 wraps round to 0; a start of 99, past the end, still finds beta at 2.
    // A prefix or a different case is no match.
    for (const auto& s : searches) EXPECT_EQ(send(CB_FINDSTRINGEXACT, s.start, s.text), s.found) << s.text;

    // Selecting copies the item text into the combo's window text, so GetWindowText returns 4 for
    // beta.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
    char text[16];
    EXPECT_EQ(GetWindowText(c, text, sizeof text), 4);
    EXPECT_STREQ(text, "beta");
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 7, 0), CB_ERR);  // out of range clears the selection
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(GetWindowTextLength(c), 0);

    // Length of gamma without the terminator, which is why item needs 6 bytes to hold it.
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 1, 0), 5);
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 5, 0), CB_ERR);
    char item[6];
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item)), 5);
    EXPECT_STREQ(item, "gamma");
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(item)), CB_ERR);

    // Item data defaults to 0 and travels with its item, so it moves when earlier items are
    // removed.
    EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 2, 48000), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 2, 0), 48000);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 9, 1), CB_ERR);

    // The selection is Alpha at 3. Deleting gamma at 1 returns the remaining count of 4, shifts
    // Alpha to 2 and moves beta's data, 48000, to index 1.
    SendMessage(c, CB_SETCURSEL, 3, 0);
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 1, 0), 4);  // the selection moves with its item
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 1, 0), 48000);
    EXPECT_EQ(SendMessage(c, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_TRUE(gLog.size() == 2) << "changes made by code notify nobody";  // init and size limits
}

TEST_F(WdlTest, UserActionsNotifyTheDialogCodeChangesDoNot) {
    HWND d = open();
    HWND combo = GetDlgItem(d, kCombo);
    // Everything before the user helpers is done by code, and the check below expects no
    // WM_COMMAND from it.
    for (const char* s : {"a", "b", "c"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    CheckDlgButton(d, kCheck, BST_CHECKED);
    SetDlgItemText(d, kEdit, "typed by code");
    EXPECT_TRUE(messagesOf(WM_COMMAND).empty());

    // Index 3 is past the three items, so that call fails and sends nothing. The disabled button
    // and the combo call made on a button fail the same way, which leaves four commands.
    ASSERT_TRUE(wdl::userSelectComboItem(combo, 2));
    EXPECT_FALSE(wdl::userSelectComboItem(combo, 3));
    ASSERT_TRUE(wdl::userClickButton(GetDlgItem(d, kCheck)));
    ASSERT_TRUE(wdl::userClickButton(GetDlgItem(d, kButton)));
    ASSERT_TRUE(wdl::userSetEditText(GetDlgItem(d, kEdit), "typed"));
    EnableWindow(GetDlgItem(d, kButton), 0);
    EXPECT_FALSE(wdl::userClickButton(GetDlgItem(d, kButton)));
    EXPECT_FALSE(wdl::userSelectComboItem(GetDlgItem(d, kButton), 0));

    const auto commands = messagesOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 4u);
    const struct {
        int id;
        WORD code;
    } expected[] = {{kCombo, CBN_SELCHANGE}, {kCheck, BN_CLICKED}, {kButton, BN_CLICKED}, {kEdit, EN_CHANGE}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(LOWORD(commands[i].wParam), expected[i].id);
        EXPECT_EQ(HIWORD(commands[i].wParam), expected[i].code);
        // lParam carries the control's handle; wParam has the control id in its low word and the
        // notification code in its high word.
        EXPECT_EQ(commands[i].lParam, reinterpret_cast<LPARAM>(GetDlgItem(d, expected[i].id)));
    }
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_UNCHECKED);  // the click toggled it off
    char text[16];
    GetDlgItemText(d, kEdit, text, sizeof text);
    EXPECT_STREQ(text, "typed");
    // A 3-byte buffer holds two characters and the terminator.
    GetDlgItemText(d, kEdit, text, 3);  // cut to the buffer
    EXPECT_STREQ(text, "ty");
}

TEST_F(WdlTest, ModalDialogsRunUntilEndDialogAndAreDestroyed) {
    HWND seen = nullptr;
    gEndOn = {IDOK, IDCANCEL};
    // The handler stands in for the user while the modal dialog is shown. Clicking OK reaches
    // recordingProc, which ends the dialog because IDOK is in gEndOn, and the dialog is expected
    // to be destroyed before DialogBoxParam returns.
    wdl::headless::setModalHandler([&](HWND d) {
        seen = d;
        EXPECT_TRUE(IsWindowVisible(d));
        wdl::userClickButton(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(kTestDialog), nullptr, recordingProc, 0), IDOK);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(messagesOf(WM_DESTROY).size(), 1u);

    // Left alone, the user closes the box: the close request becomes Cancel.
    wdl::headless::setModalHandler(nullptr);
    gLog.clear();
    // With no handler, the close request is expected as WM_CLOSE followed by a single IDCANCEL
    // command, which gEndOn turns into the result.
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(kTestDialog), nullptr, recordingProc, 0), IDCANCEL);
    ASSERT_EQ(messagesOf(WM_CLOSE).size(), 1u);
    ASSERT_EQ(messagesOf(WM_COMMAND).size(), 1u);
    EXPECT_EQ(LOWORD(messagesOf(WM_COMMAND)[0].wParam), IDCANCEL);

    // A dialog that never ends is destroyed and answers -1.
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(kTestDialog), nullptr, ignoringProc, 0), -1);
    // No dialog remains after the three modal runs, including the one that was forced to end.
    EXPECT_TRUE(wdl::dialogs().empty());

    // A modeless dialog keeps its result and stays until destroyed.
    HWND d = open();
    ShowWindow(d, SW_SHOW);
    EndDialog(d, 42);
    INT_PTR result = 0;
    ASSERT_TRUE(wdl::dialogResult(d, result));
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(IsWindow(d));
    EXPECT_FALSE(IsWindowVisible(d));
}

TEST_F(WdlTest, DestroyingAnOwnerDestroysWhatItOwnsAndItsTimers) {
    HWND owner = open();
    // Passing owner as the parent makes GetParent return it; the owned dialog has no controls.
    HWND owned = CreateDialogParam(nullptr, MAKEINTRESOURCE(kOwnedDialog), owner, recordingProc, 0);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(GetParent(owned), owner);
    SetTimer(owner, 1, 10, nullptr);
    gLog.clear();
    // Two WM_DESTROY messages are expected, one for the owner and one for the owned dialog. The
    // owner's timer 1 is gone too: advancing time logs nothing, and KillTimer finds no timer to
    // remove.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_EQ(messagesOf(WM_DESTROY).size(), 2u);
    gLog.clear();
    wdl::headless::advanceTime(100);
    EXPECT_TRUE(gLog.empty());
    EXPECT_FALSE(KillTimer(owner, 1));
}

// Counts only the WM_TIMER calls of the free timer; it is reset just before that timer is set.
int gTicks = 0;
void countingTimer(HWND, UINT message, UINT_PTR, DWORD) { gTicks += message == WM_TIMER ? 1 : 0; }

// Kills timer 7 on its first tick, before logging, so a timer removed from inside its own handler
// is tested.
INT_PTR timerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == 7) KillTimer(dialog, 7);
    return recordingProc(dialog, message, wParam, lParam);
}

TEST_F(WdlTest, TimersFireInTimeOrderUntilKilled) {
    HWND d = CreateDialogParam(nullptr, MAKEINTRESOURCE(kTestDialog), nullptr, timerProc, 0);
    EXPECT_EQ(SetTimer(d, 3, 100, nullptr), 3u);
    EXPECT_EQ(SetTimer(d, 7, 30, nullptr), 7u);
    gTicks = 0;
    // A null window with id 0 asks for a free timer. The returned id is nonzero and is the only
    // handle later calls can pass to KillTimer.
    const UINT_PTR free = SetTimer(nullptr, 0, 50, countingTimer);
    EXPECT_NE(free, 0u);
    EXPECT_EQ(SetTimer(GetDlgItem(d, kCombo), 1, 10, nullptr), 0u);  // controls have no timers
    gLog.clear();
    // Over 250 ms the 50 ms free timer fires at 50, 100, 150, 200 and 250, which gives 5 ticks.
    wdl::headless::advanceTime(250);
    std::vector<WPARAM> fired;
    for (const Message& m : messagesOf(WM_TIMER)) fired.push_back(m.wParam);
    // 7 fires at 30 ms and kills itself; 3 fires at 100 and 200 ms.
    EXPECT_EQ(fired, (std::vector<WPARAM>{7, 3, 3}));
    EXPECT_EQ(gTicks, 5);
    EXPECT_EQ(wdl::headless::now(), 250u);
    // GetTickCount follows the headless clock, not real time.
    EXPECT_EQ(GetTickCount(), 250u);

    // After the restart, timer 3 is due 1000 ms later, so 999 ms fire nothing and one more
    // millisecond fires it once. The killed free timer leaves gTicks at 5.
    SetTimer(d, 3, 1000, nullptr);  // a restart replaces the period
    KillTimer(nullptr, free);
    gLog.clear();
    wdl::headless::advanceTime(999);
    EXPECT_TRUE(messagesOf(WM_TIMER).empty());
    wdl::headless::advanceTime(1);
    EXPECT_EQ(messagesOf(WM_TIMER).size(), 1u);
    EXPECT_EQ(gTicks, 5);
}

TEST_F(WdlTest, MessageBoxesTakeScriptedAnswers) {
    HWND d = open();
    // A scripted answer is used by the next box only. Later boxes get IDOK for MB_OK and IDYES for
    // MB_YESNO.
    wdl::headless::pushMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(d, "Open it?", "Saved", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Hello", "Title", MB_OK), IDOK);
    EXPECT_EQ(MessageBox(nullptr, "Sure?", "Title", MB_YESNO), IDYES);
    // Every box is logged with its owner, text, caption and type, whether it was scripted or not.
    const auto& log = wdl::headless::messageBoxes();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].owner, d);
    EXPECT_EQ(log[0].text, "Open it?");
    EXPECT_EQ(log[0].caption, "Saved");
    EXPECT_EQ(log[0].type, MB_YESNO);
    EXPECT_EQ(log[1].owner, nullptr);
}

INT_PTR gHookCode = 0;
INT_PTR gHookParm = 0;
// Stands in for the application entry: records the code and the first parameter and returns 0.
INT_PTR recordingApp(int code, INT_PTR parm1, INT_PTR) {
    gHookCode = code;
    gHookParm = parm1;
    return 0;
}

TEST_F(WdlTest, MenusCopyEditAndDeliverCommands) {
    HMENU app = CreateMenu();
    HMENU first = CreatePopupMenu();
    AppendMenu(first, MF_STRING, 40005, "About");
    AppendMenu(first, MF_SEPARATOR, 0, nullptr);
    AppendMenu(first, MF_STRING, 40006, "Preferences...");
    AppendMenu(first, MF_SEPARATOR, 0, nullptr);
    AppendMenu(first, MF_STRING, 40007, "Quit");
    HMENU second = CreatePopupMenu();
    AppendMenu(second, MF_STRING, 40029, "Screenshot");
    AppendMenu(second, MF_STRING | MF_GRAYED, 40008, "Help");
    // A popup is attached by passing its handle as the item id together with MF_POPUP.
    AppendMenu(app, MF_POPUP, reinterpret_cast<UINT_PTR>(first), "&App");
    AppendMenu(app, MF_POPUP, reinterpret_cast<UINT_PTR>(second), "&Window");
    wdl::setCurrentMenu(app);

    // The copy has its own submenus, so the edits below leave first with all five items.
    HMENU copy = wdl::duplicateMenu(wdl::currentMenu());
    HMENU copyFirst = GetSubMenu(copy, 0);
    ASSERT_NE(copyFirst, first);
    // MF_BYCOMMAND searches submenus, and deleting 40006 a second time fails. The copy of first is
    // left with About, separator, separator, so index 2 is a separator.
    EXPECT_TRUE(DeleteMenu(copy, 40007, MF_BYCOMMAND));  // found in the submenu
    EXPECT_TRUE(DeleteMenu(copy, 40006, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(copy, 40006, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(copyFirst), 3);
    EXPECT_TRUE(wdl::menuItemIsSeparator(copyFirst, 2));
    EXPECT_EQ(GetMenuItemID(copyFirst, 0), 40005u);
    // A popup entry has no command id and answers -1 as a UINT.
    EXPECT_EQ(GetMenuItemID(copy, 0), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemCount(first), 5);  // the original is untouched
    EXPECT_TRUE(wdl::setMenuItemShortcut(copy, 40029, MF_BYCOMMAND, 'S', FCONTROL | FSHIFT));
    int key = 0;
    unsigned modifiers = 0;
    ASSERT_TRUE(wdl::menuItemShortcut(copy, 40029, MF_BYCOMMAND, key, modifiers));
    EXPECT_EQ(key, 'S');
    // 12 is FCONTROL (8) plus FSHIFT (4).
    EXPECT_EQ(modifiers, 12u);
    char text[32];
    GetMenuString(copy, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Window");

    HWND d = open();
    RECT before;
    GetWindowRect(d, &before);
    // Attaching a menu grows the window by kMenuBarHeight and leaves the client height at 200.
    SetMenu(d, copy);
    RECT window;
    RECT client;
    GetWindowRect(d, &window);
    GetClientRect(d, &client);
    EXPECT_EQ(window.bottom - window.top, before.bottom - before.top + wdl::headless::kMenuBarHeight);
    EXPECT_EQ(client.bottom, 200);  // the client area keeps its size

    gLog.clear();
    // Only enabled items present in the attached copy deliver a command; the id arrives as wParam
    // with a high word of 0.
    EXPECT_TRUE(wdl::userChooseMenuCommand(d, 40005));
    EXPECT_FALSE(wdl::userChooseMenuCommand(d, 40008));  // grayed
    EXPECT_FALSE(wdl::userChooseMenuCommand(d, 40007));  // deleted from this copy
    ASSERT_EQ(messagesOf(WM_COMMAND).size(), 1u);
    EXPECT_EQ(messagesOf(WM_COMMAND)[0].wParam, 40005u);

    // With an application entry, commands go there instead.
    wdl::setAppMainProc(recordingApp);
    gLog.clear();
    EXPECT_TRUE(wdl::userChooseMenuCommand(d, 40029));
    wdl::setAppMainProc(nullptr);
    EXPECT_EQ(gHookCode, wdl::kAppMainCommand);
    EXPECT_EQ(gHookParm, 40029);
    EXPECT_TRUE(messagesOf(WM_COMMAND).empty());

    DestroyWindow(d);
    DestroyMenu(copy);
    wdl::setCurrentMenu(nullptr);
    DestroyMenu(app);
}

TEST_F(WdlTest, SizingReportsTheClientAreaAndKeepsTheUserWithinBounds) {
    HWND d = open();
    gLog.clear();
    // Position 100,50 and size 640x480 reach the procedure as one WM_SIZE with SIZE_RESTORED, with
    // the client width and height packed into lParam.
    SetWindowPos(d, nullptr, 100, 50, 640, 480, SWP_NOZORDER);
    ASSERT_EQ(messagesOf(WM_SIZE).size(), 1u);
    EXPECT_EQ(messagesOf(WM_SIZE)[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(messagesOf(WM_SIZE)[0].lParam), 640);
    EXPECT_EQ(HIWORD(messagesOf(WM_SIZE)[0].lParam), 480);
    RECT r;
    GetWindowRect(d, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    SetWindowPos(d, nullptr, 0, 0, 0, 0, SWP_NOSIZE);  // a move alone sends no size
    EXPECT_EQ(messagesOf(WM_SIZE).size(), 1u);

    const struct {
        int width, height;
        WPARAM kind;
        int expectWidth, expectHeight;
    } cases[] = {
        {100, 50, SIZE_RESTORED, 200, 100},
        {5000, 5000, SIZE_RESTORED, 800, 600},
        {500, 400, SIZE_RESTORED, 500, 400},
        {1900, 1000, SIZE_MAXIMIZED, 1900, 1000},
    };
    // userResizeWindow is expected to clamp restored sizes to the procedure's WM_GETMINMAXINFO
    // bounds of 200x100 to 800x600, while the maximised 1900x1000 case passes through unchanged.
    for (const auto& c : cases) {
        gLog.clear();
        ASSERT_TRUE(wdl::userResizeWindow(d, c.width, c.height, c.kind));
        ASSERT_EQ(messagesOf(WM_SIZE).size(), 1u);
        EXPECT_EQ(messagesOf(WM_SIZE)[0].wParam, c.kind);
        RECT client;
        GetClientRect(d, &client);
        EXPECT_EQ(client.right, c.expectWidth);
        EXPECT_EQ(client.bottom, c.expectHeight);
    }
    // The screen size is headless state and is read back through GetSystemMetrics.
    wdl::headless::setScreenSize(2560, 1440);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 2560);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1440);
}

// The GTK back end under a display: the nested loops of modal dialogs and
// message boxes keep timers firing, menus deliver commands, sizes reach the
// procedure.
HWND gModal = nullptr;
// Runs inside the modal loop. It kills its own timer first so it fires once, then ends the dialog
// that modalProc recorded, with the result 77.
void endModalSoon(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndDialog(gModal, 77);
}
// Looks among the GTK top-level windows for the message box and answers it with IDNO. The timer is
// killed only once a box is found, so it keeps polling every 20 ms until the box appears.
void answerMessageBox(HWND, UINT, UINT_PTR id, DWORD) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_MESSAGE_DIALOG(w->data)) {
            KillTimer(nullptr, id);
            gtk_dialog_response(GTK_DIALOG(w->data), IDNO);
        }
    g_list_free(windows);
}
// Records the modal dialog's handle for endModalSoon, since DialogBoxParam returns only after the
// dialog has ended.
INT_PTR modalProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) gModal = dialog;
    return recordingProc(dialog, message, wParam, lParam);
}

TEST_F(WdlTest, GtkBackEndRunsNestedLoopsMenusAndSizes) {
    // The test is skipped when there is no display; once use() succeeds, the remaining calls go to
    // the GTK back end.
    if (!wdl::gtk::use()) GTEST_SKIP() << "no display";
    HWND d = open();
    ASSERT_NE(wdl::gtk::window(d), nullptr);
    ASSERT_NE(wdl::gtk::clientArea(d), nullptr);
    HMENU menu = CreateMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 40029, "Screenshot");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Window");
    wdl::setMenuItemShortcut(menu, 40029, MF_BYCOMMAND, 'S', FCONTROL | FSHIFT);
    SetMenu(d, menu);
    ShowWindow(d, SW_SHOW);
    SetWindowPos(d, nullptr, 10, 10, 500, 400, SWP_NOZORDER);
    // Processes at most 50 pending GTK events, so the show, the menu and the size take effect
    // before measuring.
    for (int i = 0; i < 50 && gtk_events_pending(); ++i) gtk_main_iteration();
    RECT client;
    GetClientRect(d, &client);
    RECT window;
    GetWindowRect(d, &window);
    EXPECT_GT(window.bottom - window.top - client.bottom, 0);  // the menu bar
    // Unlike headless, the requested 500x400 is the whole window here, and the menu bar's height
    // comes out of the client area.
    EXPECT_EQ(window.right - window.left, 500);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(window.bottom - window.top, 400);

    gLog.clear();
    wdl::userChooseMenuCommand(d, 40029);
    ASSERT_EQ(messagesOf(WM_COMMAND).size(), 1u);
    EXPECT_EQ(messagesOf(WM_COMMAND)[0].wParam, 40029u);

    // These free timers must fire inside the nested loops of DialogBoxParam and MessageBox, or
    // those calls would not return.
    SetTimer(nullptr, 0, 20, endModalSoon);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(kOwnedDialog), d, modalProc, 0), 77);
    SetTimer(nullptr, 0, 20, answerMessageBox);
    EXPECT_EQ(MessageBox(d, "Open it?", "Saved", MB_YESNO), IDNO);

    DestroyWindow(d);
    DestroyMenu(menu);
    while (gtk_events_pending()) gtk_main_iteration();
    // Switching back to headless is expected to succeed after using GTK.
    EXPECT_TRUE(wdl::headless::use());
}

// INI files -----------------------------------------------------------------

class IniTest : public ::testing::Test {
protected:
    // Lies under the temporary config home held by home.
    std::string path() const { return home.root + "/test.ini"; }
    // Reads with a 128-byte buffer and the default none, so a missing key shows up as the string
    // none.
    std::string get(const char* section, const char* key, const char* fallback = "none") const {
        char buffer[128];
        GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, path().c_str());
        return buffer;
    }
    corvalune_test::TempConfigHome home;
};

TEST_F(IniTest, MissingFileSectionOrKeyGivesTheDefault) {
    char buffer[16];
    // Trailing blanks are dropped from the default, which leaves 8 characters.
    EXPECT_EQ(GetPrivateProfileString("audio", "sr", "fallback  ", buffer, sizeof buffer, path().c_str()), 8u);
    EXPECT_STREQ(buffer, "fallback");  // trailing blanks of the default go
    EXPECT_EQ(GetPrivateProfileInt("audio", "sr", 44100, path().c_str()), 44100u);
    writeFile(path(), "[audio]\nsr=48000\n");
    EXPECT_EQ(get("midi", "sr"), "none");
    EXPECT_EQ(get("audio", "buffer"), "none");
    // With a null default and a 4-byte buffer, 48000 is cut to three characters plus a terminator,
    // and 3 is returned.
    EXPECT_EQ(GetPrivateProfileString("audio", "sr", nullptr, buffer, 4, path().c_str()), 3u);
    EXPECT_STREQ(buffer, "480");  // cut to the buffer
}

TEST_F(IniTest, WritesMakeSectionsSeparatedByBlankLinesAndReplaceInPlace) {
    const std::string file = path();
    // Writes create the file and its sections. A new key is added at the end of its section, a new
    // section follows a blank line, and a key written again in another case replaces its value
    // where it stands.
    ASSERT_TRUE(WritePrivateProfileString("audio", "driver", "0", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("audio", "indev", "Mic", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("midi", "indev", "off", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("audio", "sr", "44100", file.c_str()));  // into the first section
    ASSERT_TRUE(WritePrivateProfileString("AUDIO", "Driver", "1", file.c_str()));  // names ignore case
    EXPECT_EQ(readFile(file), "[audio]\ndriver=1\nindev=Mic\nsr=44100\n\n[midi]\nindev=off\n");

    // A null value removes one key; a null key removes the whole section, including the blank line
    // before it.
    ASSERT_TRUE(WritePrivateProfileString("audio", "indev", nullptr, file.c_str()));  // delete a key
    ASSERT_TRUE(WritePrivateProfileString("midi", nullptr, nullptr, file.c_str()));   // delete a section
    EXPECT_EQ(readFile(file), "[audio]\ndriver=1\nsr=44100\n");

    // Comments and unknown lines survive a rewrite; a line break cannot get
    // into the file.
    writeFile(file, "; kept\n[audio]\r\nsr = 48000 \r\n# odd line\n\n[other]\nx=1\n");
    // Only the text before the first line break is written, so no new section or key appears. CRLF
    // endings in the file become LF, the spaced sr line is kept as written, and the new key goes
    // after the section's last line, before the blank one.
    ASSERT_TRUE(WritePrivateProfileString("audio", "indev", "A\n[midi]\nindev=evil", file.c_str()));
    EXPECT_EQ(readFile(file), "; kept\n[audio]\nsr = 48000 \n# odd line\nindev=A\n\n[other]\nx=1\n");
    EXPECT_EQ(get("midi", "indev"), "none");

    // Writing fails when the folder does not exist.
    EXPECT_FALSE(WritePrivateProfileString("audio", "sr", "1", (home.root + "/no/such/folder.ini").c_str()));
}

TEST_F(IniTest, ReadingTrimsBlanksQuotesAndCase) {
    // Section names and keys match after trimming blanks and ignoring case. One pair of matching
    // quotes is stripped, and a lone quote is kept.
    writeFile(path(), "[ Audio ]\n  InDev =  Built-in Input  \nq1=\"quoted \"\nq2='x'\nq3=\"half\nempty=\n"
                      "[audio]\nlater=1\n");
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"indev", "Built-in Input"}, {" INDEV ", "Built-in Input"}, {"q1", "quoted "}, {"q2", "x"},
        {"q3", "\"half"}, {"empty", ""}, {"later", "none"},  // only the first matching section counts
    };
    for (const auto& c : cases) EXPECT_EQ(get("audio", c.key), c.value) << c.key;
}

TEST_F(IniTest, IntegersReadTheLeadingDecimalNumber) {
    // Only a leading decimal number counts: +7 gives 7, -1 wraps to UINT_MAX, 12abc gives 12 and a
    // word gives 0. An empty value falls back to the default 33, just like a missing key.
    writeFile(path(), "[a]\nplain=512\nsigned=+7\nnegative=-1\ntrailing=12abc\nword=abc\nempty=\nspaced=  96  \n");
    const struct {
        const char* key;
        UINT value;
    } cases[] = {
        {"plain", 512}, {"signed", 7}, {"negative", UINT_MAX}, {"trailing", 12},
        {"word", 0}, {"empty", 33}, {"missing", 33}, {"spaced", 96},
    };
    for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileInt("a", c.key, 33, path().c_str()), c.value) << c.key;
}

TEST_F(IniTest, ListsSectionsAndKeysAndKeepsPermissions) {
    writeFile(path(), "[audio]\nsr=1\nbuffer=2\n\n[midi]\nindev=x\n");
    char list[32];
    // A null section and key list the section names, each ending in a null, with one extra null at
    // the end. The count leaves out that final null: 5+1+4+1=11.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, path().c_str()), 11u);
    EXPECT_EQ(std::string(list, 12), std::string("audio\0midi\0\0", 12));
    // A section with a null key lists its keys the same way: 2+1+6+1=10.
    EXPECT_EQ(GetPrivateProfileString("audio", nullptr, "", list, sizeof list, path().c_str()), 10u);
    EXPECT_EQ(std::string(list, 11), std::string("sr\0buffer\0\0", 11));
    // With 6 bytes the list is cut to sr and b and still ends in two nulls; 4 is returned.
    EXPECT_EQ(GetPrivateProfileString("audio", nullptr, "", list, 6, path().c_str()), 4u);  // cut
    EXPECT_EQ(std::string(list, 6), std::string("sr\0b\0\0", 6));

    // A rewrite is expected to keep the file's mode of 0600.
    chmod(path().c_str(), 0600);
    ASSERT_TRUE(WritePrivateProfileString("audio", "sr", "2", path().c_str()));
    EXPECT_EQ(permissions(path()), 0600u);
}

}  // namespace
