#pragma once

#include "app/wdl/win32_types.h"

// Where the main window goes on the screen's work area (the screen less its
// panels): never larger than the work area, and never partly off it, so that
// neither a small screen nor a large saved size can put the panel or its
// Size menu out of reach.
// The work area the main window's rectangle may take: the screen's work area
// less the frame (title bar, borders) the desktop draws around that
// rectangle, as the window manager gives it, or a margin where it does not.
RECT MainWindowArea(HWND window);

// How much wider and taller the window is than its client area (its menu
// bar and border): x is the width, y the height.
POINT WindowFrame(HWND window);

// The scale (at most 1) at which a client area of width x height, inside a
// frame of frameWidth x frameHeight, fits the work area; the page scales
// itself with its window, so shrinking both sides alike keeps it whole.
double FitScale(const RECT& workArea, int frameWidth, int frameHeight, int width, int height);

// The window rectangle of that size centred on the work area.
RECT CentredWindow(const RECT& workArea, int windowWidth, int windowHeight);

// The window moved (not resized) as little as needed to lie on the work area.
RECT KeptOnWorkArea(const RECT& workArea, const RECT& window);
