#include "app/window_fit.h"

#include <algorithm>

#include "app/wdl/system_metrics.h"
#include "app/wdl/window.h"

namespace {

// A desktop's frame (title bar and borders) is not part of the window
// rectangle the window layer knows. Where the window manager does not say
// how thick it is, this much room is kept for it.
constexpr int kTitleBarAllowance = 32;
constexpr int kBorderAllowance = 8;
constexpr RECT kFrameAllowance{kBorderAllowance, kTitleBarAllowance, kBorderAllowance, kBorderAllowance};

}  // namespace

POINT WindowFrame(HWND window) {
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    return POINT{(outer.right - outer.left) - (client.right - client.left), (outer.bottom - outer.top) - (client.bottom - client.top)};
}

RECT MainWindowArea(HWND window) {
    RECT area{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    RECT frame{};
    if (!wdl::frameExtents(window, frame)) frame = kFrameAllowance;
    area.left = std::min(area.left + std::max(0, frame.left), area.right);
    area.top = std::min(area.top + std::max(0, frame.top), area.bottom);
    area.right = std::max(area.right - std::max(0, frame.right), area.left);
    area.bottom = std::max(area.bottom - std::max(0, frame.bottom), area.top);
    return area;
}

double FitScale(const RECT& workArea, int frameWidth, int frameHeight, int width, int height) {
    const int roomWidth = workArea.right - workArea.left - frameWidth;
    const int roomHeight = workArea.bottom - workArea.top - frameHeight;
    if (width <= 0 || height <= 0 || roomWidth <= 0 || roomHeight <= 0) return 1.0;
    return std::min({1.0, static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height});
}

RECT CentredWindow(const RECT& workArea, int windowWidth, int windowHeight) {
    // Each half cut on its own, as the window has always been centred.
    const int x = workArea.left + (workArea.right - workArea.left) / 2 - windowWidth / 2;
    const int y = workArea.top + (workArea.bottom - workArea.top) / 2 - windowHeight / 2;
    return KeptOnWorkArea(workArea, RECT{x, y, x + windowWidth, y + windowHeight});
}

RECT KeptOnWorkArea(const RECT& workArea, const RECT& window) {
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // The top-left corner wins when the window is larger than the area: the
    // title bar and the menus stay within reach.
    const int x = std::max(workArea.left, std::min(window.left, workArea.right - width));
    const int y = std::max(workArea.top, std::min(window.top, workArea.bottom - height));
    return RECT{x, y, x + width, y + height};
}
