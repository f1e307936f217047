#pragma once

#include <string>
#include <vector>

#include "app/wdl/win32_types.h"

// A menu: its items in order. Internal to the window layer.
struct HMENU__ {
    struct Item {
        UINT flags = MF_STRING;  // MF_SEPARATOR, MF_GRAYED, MF_CHECKED
        UINT id = 0;
        std::string text;
        HMENU submenu = nullptr;  // owned
        int key = 0;              // shortcut key, 0 for none
        unsigned modifiers = 0;   // FCONTROL, FSHIFT, FALT
    };
    bool popup = false;
    std::vector<Item> items;
};
