#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/app_host.h"
#include "app/resource_ids.h"
#include "app/wdl/app_main.h"
#include "app/wdl/gtk_backend.h"
#include "app/wdl/message_box.h"
#include "app/wdl/system_metrics.h"
#include "app/wdl/timer.h"
#include "app/wdl/window.h"
#include "app/window_fit.h"
#include "app/window_screenshot.h"
#include "instance/platform.h"

// The main window: the page fills it; its procedure handles sizing, the menu
// commands, the screenshot mode and the end of the application.

namespace iplug {

namespace {

constexpr UINT kScreenshotDelayMs = 500;
// A page not yet drawn when the screenshot mode's timer fires is waited for,
// this long at most, so that the picture shows the panel and not an empty view.
constexpr DWORD kScreenshotPageWaitMs = 20000;
// The page builds itself from the synthesizer's answer after it has loaded,
// and draws that a frame or two later: until it says so, the view still shows
// its loading screen. Asked this often while waiting.
constexpr UINT kScreenshotPollMs = 100;
// How long the page's own picture of itself is waited for.
constexpr UINT kScreenshotPictureWaitMs = 10000;
constexpr char kPageDrawn[] = "!!(window.corvApp && window.corvApp.drawn === true)";
constexpr const char kMakerNotice[] = "Corvalune, a synthesizer by Halvorn";

DWORD gScreenshotTimerStart = 0;
bool gPageDrawn = false;
bool gPictureAsked = false;

void saveScreenshotFromMenu(HWND window) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string path = ScreenshotPath(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp/", local);
    if (SaveWindowScreenshot(gHWND, path.c_str())) {
        char text[512];
        std::snprintf(text, sizeof text, "Screenshot saved to:\n%s\n\nOpen it?", path.c_str());
        if (MessageBox(window, text, "Screenshot Saved", MB_YESNO) == IDYES) platform::openFile(path);
    } else {
        MessageBox(window, "Failed to save screenshot", "Error", MB_OK);
    }
}

void initialise(HWND window, IPlugAPPHost* host) {
    gHWND = window;
    if (host == nullptr) {
        ShowWindow(window, SW_SHOW);
        return;
    }
    host->OpenWindow(window);

    const POINT frame = WindowFrame(window);
    const int frameWidth = frame.x;
    const int frameHeight = frame.y;
    // A screen smaller than the panel gets the panel scaled down to fit it.
    const RECT area = MainWindowArea(window);
    const double scale = FitScale(area, frameWidth, frameHeight, host->plug->GetEditorWidth(), host->plug->GetEditorHeight());
    const int width = static_cast<int>(std::lround(host->plug->GetEditorWidth() * scale));
    const int height = static_cast<int>(std::lround(host->plug->GetEditorHeight() * scale));
    RECT screen{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &screen, 0);
    const RECT placed = KeptOnWorkArea(area, CentredWindow(screen, width + frameWidth, height + frameHeight));
    SetWindowPos(window, nullptr, placed.left, placed.top, width + frameWidth, height + frameHeight, SWP_NOZORDER);
    ShowWindow(window, SW_SHOW);

    if (!host->screenshotPath.empty()) {
        gScreenshotTimerStart = GetTickCount();
        gPageDrawn = false;
        gPictureAsked = false;
        SetTimer(window, res::kScreenshotTimer, kScreenshotDelayMs, nullptr);
    }
}

void destroyed(IPlugAPPHost* host) {
    if (host) host->CloseWindow();
    gHWND = nullptr;
    // Out of sInstance first, so that nothing reaches a host being deleted.
    std::unique_ptr<IPlugAPPHost> leaving = std::move(IPlugAPPHost::sInstance);
    leaving.reset();
    wdl::terminateApplication();
}

void finishScreenshot(HWND window, cairo_surface_t* page) {
    KillTimer(window, res::kScreenshotTimer);
    if (IPlugAPPHost* host = IPlugAPPHost::sInstance.get())
        SaveWindowScreenshot(gHWND, host->screenshotPath.c_str(), page);
    DestroyWindow(window);
}

void screenshotTimer(HWND window, IPlugAPPHost* host) {
    const bool pageWaiting = host && host->plug->HasWebView() && !gPageDrawn;
    if (pageWaiting && GetTickCount() - gScreenshotTimerStart < kScreenshotPageWaitMs) {
        SetTimer(window, res::kScreenshotTimer, kScreenshotPollMs, nullptr);
        host->plug->AskPage(kPageDrawn, [](bool drawn) { gPageDrawn = gPageDrawn || drawn; });
        return;
    }
    // The page's own process draws it for the picture: on a busy machine the
    // frame the window last got can still be the loading screen. A picture
    // that never comes (the page's process ended and the page loads again)
    // leaves the window as it is when the timer fires once more.
    if (gPageDrawn && !gPictureAsked) {
        gPictureAsked = true;
        SetTimer(window, res::kScreenshotTimer, kScreenshotPictureWaitMs, nullptr);
        host->plug->PicturePage([window](cairo_surface_t* page) { finishScreenshot(window, page); });
        return;
    }
    finishScreenshot(window, nullptr);
}

void command(HWND window, IPlugAPPHost* host, int id) {
    switch (id) {
        case res::kCmdAbout:
            if (host && host->plug->OnAboutRequested()) break;
            MessageBox(window, (std::string(kMakerNotice) + "\nBuilt on " + __DATE__).c_str(), "Corvalune", MB_OK);
            break;
        case res::kCmdPreferences:
            if (DialogBox(nullptr, MAKEINTRESOURCE(res::kPreferencesDialog), window,
                          AppSettingsHost::PreferencesDlgProc) == IDOK &&
                IPlugAPPHost::sInstance)
                IPlugAPPHost::sInstance->UpdateINI();
            break;
        case res::kCmdQuit:
            DestroyWindow(window);
            break;
        case res::kCmdHelp:
            if (host && host->plug->OnHelpRequested()) break;
            MessageBox(window, "See the manual", "Corvalune", MB_OK);
            break;
        case res::kCmdScreenshot:
            saveScreenshotFromMenu(window);
            break;
        default:
            break;
    }
}

}  // namespace

INT_PTR IPlugAPPHost::MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    IPlugAPPHost* host = sInstance.get();
    switch (message) {
        case WM_INITDIALOG:
            initialise(window, host);
            return 1;
        case WM_SIZE:
            if (wParam != SIZE_RESTORED && wParam != SIZE_MAXIMIZED) return 0;
            if (host && host->plug->GetConfig().plugHostResize)
                host->plug->OnParentWindowResize(LOWORD(static_cast<uintptr_t>(lParam)),
                                                 HIWORD(static_cast<uintptr_t>(lParam)));
            return 1;
        case WM_GETMINMAXINFO: {
            if (host == nullptr) return 1;
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            const Config& config = host->plug->GetConfig();
            info->ptMinTrackSize = {config.plugMinWidth, config.plugMinHeight};
            info->ptMaxTrackSize = {config.plugMaxWidth, config.plugMaxHeight};
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(window);
            return 1;
        case WM_DESTROY:
            destroyed(host);
            return 0;
        case WM_TIMER:
            if (wParam == static_cast<WPARAM>(res::kScreenshotTimer)) screenshotTimer(window, host);
            return 0;
        case WM_COMMAND:
            command(window, host, LOWORD(wParam));
            return 0;
        default:
            return 0;
    }
}

void IPlugAPPHost::OpenWindow(HWND window) {
    // The editor is a native view; the headless window layer has nowhere to
    // put one.
    GtkWidget* client = wdl::gtk::clientArea(window);
    if (client == nullptr) return;
    auto* view = static_cast<GtkWidget*>(plug->OpenWindow(nullptr));
    if (view == nullptr) return;
    gtk_widget_set_hexpand(view, TRUE);
    gtk_widget_set_vexpand(view, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(client), view);
    pageProbe = PageProbe::FromEnvironment(*plug);
}

void IPlugAPPHost::CloseWindow() {
    pageProbe.reset();
    plug->CloseWindow();
}

}  // namespace iplug
