#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_entry.h"
#include "app/app_host.h"
#include "app/command_line.h"
#include "app/corvalune_plugin.h"
#include "app/dialog_resources.h"
#include "app/iplug/folders.h"
#include "app/main_menu.h"
#include "app/resource_ids.h"
#include "app/wdl/wdl.h"
#include "app/wdl/gtk_backend.h"
#include "app/wdl/headless.h"
#include "app/window_fit.h"
#include "app/window_screenshot.h"
#include "tests/app/fake_settings_host.h"
#include "tests/app/recorded_plugin.h"

using corvalune_test::readFile;
using corvalune_test::TempConfigHome;
using iplug::IPlugAPPHost;

namespace {

void resetOptions() {
    gScreenshotPath.clear();
    gNoIO = false;
}

TEST(CommandLine, OptionsAsMainReadsThem) {
    struct Case {
        std::vector<const char*> args;
        std::string screenshot;
        bool noIO;
    };
    const Case cases[] = {
        {{}, "", false},
        {{"--no-io"}, "", true},
        {{"--screenshot", "/some/file.png"}, "/some/file.png", false},
        {{"--screenshot"}, "", false},                               // no path: ignored
        {{"--screenshot", "a", "--screenshot", "b"}, "b", false},    // the last one wins
        {{"--screenshot", "--no-io"}, "--no-io", false},             // the next argument is the path
        {{"-psn_0_1234", "--no-io", "--screenshot", "x.png", "extra"}, "x.png", true},
        {{"--NO-IO", "--no-io=1", "screenshot"}, "", false},
    };
    for (const Case& c : cases) {
        resetOptions();
        std::vector<char*> argv = {const_cast<char*>("corvalune")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        ReadCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
        EXPECT_EQ(gScreenshotPath, c.screenshot) << ::testing::PrintToString(c.args);
        EXPECT_EQ(gNoIO, c.noIO) << ::testing::PrintToString(c.args);
    }
    resetOptions();
}

TEST(ScreenshotCommand, PathFromTheFolderAndTheLocalTime) {
    std::tm t{};
    t.tm_year = 2027 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 3;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(ScreenshotPath("/var/tmp/", t), "/var/tmp/Corvalune_screenshot_20270303_140509.png");
    EXPECT_EQ(ScreenshotPath(nullptr, t), "/tmp/Corvalune_screenshot_20270303_140509.png");
    EXPECT_EQ(ScreenshotPath("/no/slash", t), "/no/slashCorvalune_screenshot_20270303_140509.png");
    EXPECT_EQ(ScreenshotPath(std::string(600, 'd').c_str(), t).size(), 511u);
}

TEST(WindowMenu, TrimmedCopyOfTheApplicationMenu) {
    HMENU main = BuildMainInterfaceMenu();
    HMENU menu = BuildWindowMenu(main);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);  // the application menu and Help
    HMENU app = GetSubMenu(menu, 0);
    std::vector<UINT> commands;
    for (int i = 0; i < GetMenuItemCount(app); ++i)
        if (!wdl::menuItemIsSeparator(app, i)) commands.push_back(GetMenuItemID(app, i));
    EXPECT_EQ(commands, (std::vector<UINT>{40005, 40006, 40029, 40007}));
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 1), 0), 40008u);
    int key = 0;
    unsigned modifiers = 0;
    ASSERT_TRUE(wdl::menuItemShortcut(menu, 40029, MF_BYCOMMAND, key, modifiers));
    EXPECT_EQ(key, 'S');
    EXPECT_EQ(modifiers, 12u);
    // The shipped menu stays as it was.
    EXPECT_EQ(GetMenuItemCount(main), 4);
    EXPECT_EQ(BuildWindowMenu(nullptr), nullptr);
    DestroyMenu(menu);
    DestroyMenu(main);
}

// The application started as the window layer starts it, on the headless back end.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        wdl::headless::reset();
        registerDialogResources();
        mainMenu = BuildMainInterfaceMenu();
        wdl::setCurrentMenu(mainMenu);
        wdl::setAppMainProc(SWELLAppMain);
        resetOptions();
    }
    void TearDown() override {
        SWELLAppMain(wdl::kAppMainDestroy, 0, 0);
        IPlugAPPHost::sInstance.reset();
        wdl::setAppMainProc(nullptr);
        wdl::headless::reset();
        DestroyMenu(mainMenu);
        resetOptions();
    }
    void start() {
        SWELLAppMain(wdl::kAppMainLoad, 0, 0);
        SWELLAppMain(wdl::kAppMainLaunched, 0, 0);
    }
    IPlugAPPHost& host() { return *IPlugAPPHost::sInstance; }
    RECT client() {
        RECT r;
        GetClientRect(gHWND, &r);
        return r;
    }
    const wdl::headless::MessageBoxRecord& lastBox() { return wdl::headless::messageBoxes().back(); }

    TempConfigHome config;
    TempDataHome data;
    HMENU mainMenu = nullptr;
};

TEST_F(StartupTest, NoIoStartOpensTheCentredMainWindowWithoutDevices) {
    gNoIO = true;
    start();
    ASSERT_NE(IPlugAPPHost::sInstance, nullptr);
    EXPECT_TRUE(host().noIO);
    EXPECT_EQ(host().audio, nullptr);
    EXPECT_EQ(host().midiInPort, nullptr);
    EXPECT_EQ(host().midiOutPort, nullptr);
    EXPECT_EQ(host().plug->GetSampleRate(), 48000.0);
    EXPECT_TRUE(std::filesystem::exists(config.iniFile()));  // the settings were read and written

    ASSERT_NE(gHWND, nullptr);
    EXPECT_TRUE(IsWindowVisible(gHWND));
    char title[64];
    GetWindowText(gHWND, title, sizeof title);
    EXPECT_STREQ(title, "Corvalune");
    // The client area is the editor, centred on the 1920 x 1080 screen; the
    // menu bar sits above it.
    EXPECT_EQ(client().right, 1540);
    EXPECT_EQ(client().bottom, 968);
    RECT window;
    GetWindowRect(gHWND, &window);
    EXPECT_EQ(window.left, 1920 / 2 - 1540 / 2);
    EXPECT_EQ(window.top, 1080 / 2 - 968 / 2);
    EXPECT_EQ(window.bottom - window.top, 968 + wdl::headless::kMenuBarHeight);
    ASSERT_NE(GetMenu(gHWND), nullptr);
    EXPECT_EQ(wdl::defaultModalWindowMenu(), GetMenu(gHWND));
    EXPECT_TRUE(wdl::headless::messageBoxes().empty());
}

TEST_F(StartupTest, TheWindowKeepsItsLimitsAndThePageFollowsItsSize) {
    gNoIO = true;
    start();
    iplug::IPlugAPP& plug = *host().plug;
    struct Case {
        int width, height;
        WPARAM kind;
        int expectWidth, expectHeight;
    };
    const Case cases[] = {
        {100, 100, SIZE_RESTORED, 513, 322},      {5000, 5000, SIZE_RESTORED, 4620, 2904},
        {1200, 800, SIZE_RESTORED, 1200, 800},    {1800, 1000, SIZE_MAXIMIZED, 1800, 1000},
        {0, 0, SIZE_MINIMIZED, 1800, 1000},  // a minimised window leaves the page alone
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(wdl::userResizeWindow(gHWND, c.width, c.height, c.kind));
        EXPECT_EQ(plug.GetEditorWidth(), c.expectWidth) << c.width;
        EXPECT_EQ(plug.GetEditorHeight(), c.expectHeight) << c.height;
    }

    // The page asks for a size: the window grows around it, its corner stays.
    wdl::userResizeWindow(gHWND, 1540, 968);
    RECT before;
    GetWindowRect(gHWND, &before);
    EXPECT_TRUE(plug.EditorResize(1000, 700));
    EXPECT_EQ(client().right, 1000);
    EXPECT_EQ(client().bottom, 700);
    RECT after;
    GetWindowRect(gHWND, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom - after.top, 700 + wdl::headless::kMenuBarHeight);
    EXPECT_FALSE(plug.EditorResize(1000, 700));
}

// A laptop's screen is smaller than the panel: the window opens scaled down
// to its work area, and a size the page asks for later (a large one saved on
// another screen) never puts it, or its menus, off the screen. The frame the
// window manager draws around it (a title bar and borders, as openbox draws
// them) stays inside the work area too, beside a panel or not; where the
// window manager does not say how thick its frame is, a margin is kept.
TEST_F(StartupTest, TheWindowFitsTheScreenItOpensOn) {
    struct Screen {
        int width, height, panel;
    };
    constexpr RECT kOpenboxFrame{1, 20, 1, 5};
    for (const bool frameSaid : {true, false}) {
        for (const Screen screen : {Screen{1366, 768, 0}, Screen{1440, 900, 0}, Screen{1366, 768, 40},
                                    Screen{1440, 900, 40}, Screen{1920, 1080, 0}}) {
            SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height << " panel " << screen.panel
                                            << (frameSaid ? " frame said" : " frame unknown"));
            wdl::headless::setScreenSize(screen.width, screen.height);
            const RECT work{0, 0, screen.width, screen.height - screen.panel};
            wdl::headless::setWorkArea(work);
            // What the desktop draws; unknown to the application when not said.
            const RECT frame = kOpenboxFrame;
            if (frameSaid) wdl::headless::setFrameExtents(frame);
            gNoIO = true;
            start();
            iplug::IPlugAPP& plug = *host().plug;
            const auto onScreen = [&] {
                RECT w;
                GetWindowRect(gHWND, &w);
                EXPECT_GE(w.left - frame.left, work.left);
                EXPECT_GE(w.top - frame.top, work.top);
                EXPECT_LE(w.right + frame.right, work.right);
                EXPECT_LE(w.bottom + frame.bottom, work.bottom);
                // The panel keeps its proportions, and the page is told the size it got.
                EXPECT_NEAR(static_cast<double>(client().right) / client().bottom, 1540.0 / 968.0, 0.01);
                EXPECT_EQ(plug.GetEditorWidth(), client().right);
                EXPECT_EQ(plug.GetEditorHeight(), client().bottom);
            };
            onScreen();
            if (screen.width == 1920) {
                EXPECT_EQ(client().right, 1540);  // room enough: the designed size
            } else if (frameSaid) {
                // A frame said is all that is kept off the work area's height.
                RECT w;
                GetWindowRect(gHWND, &w);
                EXPECT_EQ(w.bottom - w.top + frame.top + frame.bottom, work.bottom - work.top);
            }
            plug.EditorResize(3080, 1936);
            onScreen();
            plug.EditorResize(770, 484);
            EXPECT_EQ(client().right, 770);
            onScreen();
            SWELLAppMain(wdl::kAppMainDestroy, 0, 0);
            IPlugAPPHost::sInstance.reset();
            wdl::headless::reset();
        }
    }
    wdl::headless::setScreenSize(1920, 1080);
}

TEST(WindowFit, ScaleCentreAndPlace) {
    const RECT work{0, 32, 1366, 768};
    EXPECT_DOUBLE_EQ(FitScale(work, 0, 20, 1540, 968), 716.0 / 968.0);
    EXPECT_DOUBLE_EQ(FitScale(RECT{0, 0, 1920, 1080}, 0, 20, 1540, 968), 1.0);
    EXPECT_DOUBLE_EQ(FitScale(work, 0, 20, 0, 968), 1.0);  // nothing to fit
    const RECT centred = CentredWindow(RECT{0, 0, 1920, 1080}, 1540, 988);
    EXPECT_EQ(centred.left, 190);
    EXPECT_EQ(centred.top, 46);
    const RECT kept = KeptOnWorkArea(work, RECT{1000, 700, 1500, 1000});
    EXPECT_EQ(kept.left, 866);
    EXPECT_EQ(kept.top, 468);
    const RECT tooLarge = KeptOnWorkArea(work, RECT{-50, -50, 2950, 1950});
    EXPECT_EQ(tooLarge.left, 0);  // the corner with the title and the menus stays on the screen
    EXPECT_EQ(tooLarge.top, 32);
}

TEST_F(StartupTest, MenuCommandsOfTheMainWindow) {
    gNoIO = true;
    start();
    // About before the page is live: the fallback alert.
    ASSERT_TRUE(wdl::userChooseMenuCommand(gHWND, res::kCmdAbout));
    EXPECT_EQ(lastBox().caption, "Corvalune");
    EXPECT_EQ(lastBox().type, MB_OK);
    EXPECT_TRUE(std::regex_search(lastBox().text, std::regex("\nBuilt on [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}$")))
        << lastBox().text;
    // With the page live, the page shows its own box.
    dynamic_cast<Corvalune&>(*host().plug).instance.pageLive = true;
    const size_t boxes = wdl::headless::messageBoxes().size();
    SWELLAppMain(wdl::kAppMainCommand, res::kCmdAbout, 0);
    EXPECT_EQ(wdl::headless::messageBoxes().size(), boxes);

    SWELLAppMain(wdl::kAppMainCommand, res::kCmdHelp, 0);
    EXPECT_EQ(lastBox().text, "See the manual");
    EXPECT_EQ(lastBox().caption, "Corvalune");
    SWELLAppMain(wdl::kAppMainCommand, 0x10000 | 0, 0);  // no command in the low 16 bits
    EXPECT_EQ(wdl::headless::messageBoxes().size(), boxes + 1);

    // No native window to capture here: the failure is shown.
    SWELLAppMain(wdl::kAppMainCommand, res::kCmdScreenshot, 0);
    EXPECT_EQ(lastBox().text, "Failed to save screenshot");
    EXPECT_EQ(lastBox().caption, "Error");
    EXPECT_EQ(lastBox().owner, gHWND);

    // Preferences ended with OK write the settings file; Cancel does not.
    host().state.midiInChannel = 5;
    wdl::headless::setModalHandler([](HWND d) { SendMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); });
    SWELLAppMain(wdl::kAppMainCommand, res::kCmdPreferences, 0);
    EXPECT_EQ(readFile(config.iniFile()).find("inchan=5"), std::string::npos);
    host().state.midiInChannel = 5;
    wdl::headless::setModalHandler([](HWND d) { SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); });
    SWELLAppMain(wdl::kAppMainCommand, res::kCmdPreferences, 0);
    EXPECT_NE(readFile(config.iniFile()).find("inchan=5"), std::string::npos);
    wdl::headless::setModalHandler(nullptr);

    // Quit ends it all: window, host.
    ASSERT_TRUE(wdl::userChooseMenuCommand(gHWND, res::kCmdQuit));
    EXPECT_EQ(gHWND, nullptr);
    EXPECT_EQ(IPlugAPPHost::sInstance, nullptr);
}

TEST_F(StartupTest, ClosingOrTerminatingDestroysWindowAndHost) {
    gNoIO = true;
    for (const bool byClose : {true, false}) {
        start();
        ASSERT_NE(gHWND, nullptr);
        if (byClose)
            wdl::userCloseWindow(gHWND);
        else
            SWELLAppMain(wdl::kAppMainDestroy, 0, 0);
        EXPECT_EQ(gHWND, nullptr);
        EXPECT_EQ(IPlugAPPHost::sInstance, nullptr);
        EXPECT_TRUE(wdl::dialogs().empty());
    }
}

TEST_F(StartupTest, ScreenshotModeCapturesAfterHalfASecondAndEnds) {
    gScreenshotPath = config.root + "/shot.png";
    start();
    EXPECT_EQ(host().screenshotPath, gScreenshotPath);
    EXPECT_TRUE(host().noIO);
    EXPECT_EQ(host().audio, nullptr);
    wdl::headless::advanceTime(499);
    ASSERT_NE(gHWND, nullptr);
    wdl::headless::advanceTime(1);
    EXPECT_EQ(gHWND, nullptr);
    EXPECT_EQ(IPlugAPPHost::sInstance, nullptr);
    // Nothing to capture without a native window, and nothing is shown.
    EXPECT_FALSE(std::filesystem::exists(gScreenshotPath));
    EXPECT_TRUE(wdl::headless::messageBoxes().empty());
}

// The page takes Return and Escape; in a dialog of controls they are OK and
// Cancel, except that a focused button presses itself on Return.
TEST(AppKeys, ReturnAndEscapeGoToThePageOrToTheDialog) {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    GtkWidget* view = g_object_ref_sink(webkit_web_view_new());
    GtkWidget* button = g_object_ref_sink(gtk_button_new());
    GtkWidget* entry = g_object_ref_sink(gtk_entry_new());
    GtkWidget* list = g_object_ref_sink(gtk_combo_box_text_new());
    const auto key = [&](GtkWidget* view, guint keyval, guint state, GdkEventType type = GDK_KEY_PRESS) {
        GdkEvent* event = gdk_event_new(type);
        event->key.keyval = keyval;
        event->key.state = state;
        const INT_PTR answer = SWELLAppMain(wdl::kAppMainKeyDown, reinterpret_cast<INT_PTR>(view),
                                            reinterpret_cast<INT_PTR>(&event->key));
        gdk_event_free(event);
        return answer;
    };
    EXPECT_EQ(key(view, GDK_KEY_Return, 0), 1);
    EXPECT_EQ(key(view, GDK_KEY_Escape, 0), 1);
    EXPECT_EQ(key(view, GDK_KEY_KP_Enter, 0), 0);  // not Return
    EXPECT_EQ(key(view, GDK_KEY_Return, GDK_CONTROL_MASK), 0);
    EXPECT_EQ(key(view, GDK_KEY_Escape, GDK_SHIFT_MASK), 0);
    EXPECT_EQ(key(view, GDK_KEY_a, 0), 0);
    EXPECT_EQ(key(view, GDK_KEY_Return, 0, GDK_KEY_RELEASE), 0);
    EXPECT_EQ(key(button, GDK_KEY_Return, 0), 1);
    EXPECT_EQ(key(button, GDK_KEY_Escape, 0), 0);  // Cancel
    EXPECT_EQ(key(list, GDK_KEY_Return, 0), 0);    // OK, not the list's popup
    EXPECT_EQ(key(list, GDK_KEY_Escape, 0), 0);
    // What has the focus in a list box is the button inside it.
    struct Search {
        static void in(GtkWidget* widget, gpointer found) {
            if (GTK_IS_BUTTON(widget)) *static_cast<GtkWidget**>(found) = widget;
            else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), in, found);
        }
    };
    GtkWidget* listButton = nullptr;
    gtk_container_forall(GTK_CONTAINER(list), Search::in, &listButton);
    ASSERT_NE(listButton, nullptr);
    EXPECT_EQ(key(listButton, GDK_KEY_Return, 0), 0);
    EXPECT_EQ(key(entry, GDK_KEY_Return, 0), 0);
    EXPECT_EQ(key(nullptr, GDK_KEY_Return, 0), 0);
    g_object_unref(view);
    g_object_unref(button);
    g_object_unref(entry);
    g_object_unref(list);
}

// Width and height of a PNG file; 0 x 0 when it is none.
std::pair<int, int> pngSize(const std::string& path) {
    const std::string bytes = readFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    const auto word = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {word(16), word(20)};
}

TEST(WindowScreenshot, CapturesTheWholeWindowIntoAPng) {
    wdl::headless::reset();
    EXPECT_FALSE(SaveWindowScreenshot(nullptr, "/tmp/x.png"));
    if (!wdl::gtk::use()) GTEST_SKIP() << "no display";
    TempConfigHome folder;
    registerDialogResources();
    corvalune_test::FakeSettingsHost settings;
    HWND d = CreateDialogParam(nullptr, MAKEINTRESOURCE(res::kPreferencesDialog), nullptr,
                               iplug::AppSettingsHost::PreferencesDlgProc, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(SaveWindowScreenshot(d, "/tmp/never.png"));  // not on screen yet
    ShowWindow(d, SW_SHOW);
    for (int i = 0; i < 50 && gtk_events_pending(); ++i) gtk_main_iteration();

    const std::string path = folder.root + "/prefs.png";
    ASSERT_TRUE(SaveWindowScreenshot(d, path.c_str()));
    GtkWidget* native = wdl::gtk::window(d);
    EXPECT_EQ(pngSize(path), std::make_pair(gtk_widget_get_allocated_width(native),
                                            gtk_widget_get_allocated_height(native)));
    // The dialog's units follow the desktop's font: at least the template's size.
    RECT client;
    GetClientRect(d, &client);
    EXPECT_EQ(pngSize(path), std::make_pair(static_cast<int>(client.right), static_cast<int>(client.bottom)));
    EXPECT_GE(client.right, 334);
    EXPECT_GE(client.bottom, 463);
    // Written through a temporary file that is moved into place.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.root)) ++files;
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(SaveWindowScreenshot(d, (folder.root + "/missing/prefs.png").c_str()));
    EXPECT_FALSE(SaveWindowScreenshot(d, nullptr));

    // A page picture stands where the web view is, and only there.
    GtkWidget* view = webkit_web_view_new();
    gtk_widget_set_margin_start(view, 40);
    gtk_widget_set_margin_top(view, 30);
    gtk_widget_set_size_request(view, 100, 60);
    gtk_widget_set_halign(view, GTK_ALIGN_START);
    gtk_widget_set_valign(view, GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(wdl::gtk::clientArea(d)), view);
    gtk_widget_show(view);
    for (int i = 0; i < 50 && gtk_events_pending(); ++i) gtk_main_iteration();
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 60);
    cairo_t* paint = cairo_create(page);
    cairo_set_source_rgb(paint, 1, 0, 0);
    cairo_paint(paint);
    cairo_destroy(paint);
    const std::string withPage = folder.root + "/page.png";
    ASSERT_TRUE(SaveWindowScreenshot(d, withPage.c_str(), page));
    cairo_surface_destroy(page);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(view, native, 0, 0, &x, &y));
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(withPage.c_str(), nullptr);
    ASSERT_NE(picture, nullptr);
    const auto red = [&](int px, int py) {
        const guchar* p = gdk_pixbuf_get_pixels(picture) + py * gdk_pixbuf_get_rowstride(picture) +
                          px * gdk_pixbuf_get_n_channels(picture);
        return p[0] == 255 && p[1] == 0 && p[2] == 0;
    };
    EXPECT_TRUE(red(x, y));
    EXPECT_TRUE(red(x + 99, y + 59));
    EXPECT_FALSE(red(x - 1, y));
    EXPECT_FALSE(red(x + 100, y + 59));
    EXPECT_FALSE(red(x, y + 60));
    g_object_unref(picture);

    DestroyWindow(d);
    while (gtk_events_pending()) gtk_main_iteration();
    EXPECT_TRUE(wdl::headless::use());
}

// Runs the program in screenshot mode with the test's own folders and checks
// what a player would see: no devices, the window with the page drawn, the
// picture, and the end by itself.
void expectScreenshotOfThePage(const std::filesystem::path& program) {
    TempConfigHome config;
    TempDataHome data;
    const std::string shot = config.root + "/page.png";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(program.c_str(), program.c_str(), "--screenshot", shot.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the program did not end by itself";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The editor's 1540 x 968 below the menu bar.
    const auto [width, height] = pngSize(shot);
    EXPECT_EQ(width, 1540);
    EXPECT_GT(height, 968);
    EXPECT_LE(height, 968 + 60);
    // The page's own dark background fills the client area: the page was
    // loaded and drawn (an empty web view is white).
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(shot.c_str(), nullptr);
    ASSERT_NE(picture, nullptr);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const auto luma = [&](int x, int y) {
        const guchar* p = pixels + y * stride + x * channels;
        return (p[0] + p[1] + p[2]) / 3;
    };
    EXPECT_LT(luma(width / 10, height - 20), 80);
    EXPECT_LT(luma(20, height / 2), 80);
    EXPECT_GT(luma(width - 5, 3), 150);  // the menu bar
    // The panel itself, not its loading screen: the keyboard's white keys
    // along the bottom (a sample may fall on the line between two keys).
    int whiteKeys = 0;
    for (const double at : {0.4, 0.55, 0.7, 0.85}) whiteKeys += luma(static_cast<int>(width * at), height - 40) > 150;
    EXPECT_GE(whiteKeys, 3);
    g_object_unref(picture);
    // It kept to the folders it was given.
    EXPECT_TRUE(std::filesystem::exists(config.iniFile()));
}

TEST(Program, ScreenshotModeWritesThePageAndQuits) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) GTEST_SKIP() << "cannot find the test binary";
    const std::filesystem::path program = std::filesystem::path(self).parent_path().parent_path() / "app" / "corvalune";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "no program at " << program;
    expectScreenshotOfThePage(program);
}

// Installed as a user installs it: the program, its resources, the desktop
// entry and the icon land under the prefix, and the installed program, with
// no resources beside it, finds them there and draws its page.
TEST(Program, InstalledIntoAPrefixStartsWithItsPageAndResources) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    TempConfigHome scratch;
    const std::string prefix = scratch.root + "/prefix with space";
    const std::string command = std::string("'") + CORVALUNE_CMAKE_COMMAND + "' --install '" + CORVALUNE_BUILD_DIR +
                                "' --prefix '" + prefix + "' >'" + scratch.root + "/install.log' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(scratch.root + "/install.log");
    const std::filesystem::path root(prefix);
    // Factory samples lie at the top of the resources, where "Factory/" names point.
    for (const char* file : {"bin/corvalune", "share/corvalune/web/index.html", "share/corvalune/manual/index.html",
                             "share/corvalune/manual/sources.png", "share/corvalune/Grand Piano C4.wav",
                             "share/applications/corvalune.desktop", "share/icons/hicolor/scalable/apps/corvalune.svg"})
        EXPECT_TRUE(std::filesystem::is_regular_file(root / file)) << file;
    EXPECT_FALSE(std::filesystem::exists(root / "bin/resources"));
    // Laid out as beside the program in the build tree, factory samples and all.
    const std::filesystem::path built = std::filesystem::path(CORVALUNE_BUILD_DIR) / "app/resources";
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(built)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_TRUE(std::filesystem::is_regular_file(root / "share/corvalune" / entry.path().lexically_relative(built)))
            << entry.path();
    }
    EXPECT_GT(files, 1u);
    EXPECT_EQ(iplug::ResourcesBeside((root / "bin/corvalune").string()), (root / "share/corvalune").string());
    const std::string entry = readFile((root / "share/applications/corvalune.desktop").string());
    EXPECT_NE(entry.find("\nExec=corvalune\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=corvalune\n"), std::string::npos) << entry;
    // Desktops skip an entry their validator rejects.
    const std::string validate = "desktop-file-validate '" + (root / "share/applications/corvalune.desktop").string() +
                                 "' >'" + scratch.root + "/validate.log' 2>&1";
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        ADD_FAILURE() << "desktop-file-validate is missing (desktop-file-utils; scripts/setup.sh installs it)";
    else
        EXPECT_EQ(std::system(validate.c_str()), 0) << readFile(scratch.root + "/validate.log");
    EXPECT_NE(readFile((root / "share/icons/hicolor/scalable/apps/corvalune.svg").string()).find("<svg"),
              std::string::npos);
    expectScreenshotOfThePage(root / "bin/corvalune");
}

// The resources beside the program win (the build tree); without them, the
// installed place; with neither, the folder beside it is still the answer.
TEST(Program, ResourcesBesideTheProgramOrWhereItIsInstalled) {
    TempConfigHome scratch;
    const std::filesystem::path root(scratch.root);
    std::filesystem::create_directories(root / "bin");
    const std::string program = (root / "bin/corvalune").string();
    EXPECT_EQ(iplug::ResourcesBeside(program), (root / "bin/resources").string());
    std::filesystem::create_directories(root / "share/corvalune");
    EXPECT_EQ(iplug::ResourcesBeside(program), (root / "share/corvalune").string());
    std::filesystem::create_directories(root / "bin/resources");
    EXPECT_EQ(iplug::ResourcesBeside(program), (root / "bin/resources").string());
}

}  // namespace
