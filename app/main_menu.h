#pragma once

#include "app/wdl/win32_types.h"

// The application's main menu as the program ships it: the application menu
// (About, Preferences, Screenshot, Quit), a File menu with Preferences and
// Quit again, a Debug menu and Help. The window layer keeps it as the
// current menu; the main window shows a trimmed copy of it.
HMENU BuildMainInterfaceMenu();

// The main window's menu, made from the application's main menu: a deep copy
// without the File menu (its Preferences and Quit live in the application
// menu), with Control+Shift+S on the screenshot command, and without the
// commands 40025 to 40028 (and their menu once it is empty). The caller owns it.
HMENU BuildWindowMenu(HMENU mainMenu);
