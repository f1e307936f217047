#pragma once

#include <ctime>
#include <string>

#include "app/wdl/win32_types.h"

struct _cairo_surface;

// Captures what the window shows (its menu bar and client area, without the
// desktop's frame) and writes it to path as a PNG file, atomically. A page
// picture, when given, stands where the window's web view is, in place of
// the view's last frame. False when the window has no native window, nothing
// can be captured or the file cannot be written.
bool SaveWindowScreenshot(HWND window, const char* path, _cairo_surface* page = nullptr);

// Where the screenshot command saves: folder (used as it is, so it ends with
// "/") + "Corvalune_screenshot_" + the time as "%Y%m%d_%H%M%S" + ".png", at
// most 511 characters. folder null means "/tmp/".
std::string ScreenshotPath(const char* folder, const std::tm& time);
