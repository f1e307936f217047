#pragma once

namespace iplug {

// A key pressed or released on the page, as the editor's key hooks see it.
struct IKeyPress {
    char utf8[5] = {};  // the key's text, cut to four bytes
    int vk = 0;         // the page's key code
    bool S = false;     // shift held
    bool C = false;     // control held
    bool A = false;     // alt held
};

}  // namespace iplug
