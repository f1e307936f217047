#pragma once

#include <string>
#include <vector>

// Dialog templates: what a dialog window is built from. The program registers
// its templates once before it creates windows; the window layer looks them up
// by number.
namespace wdl {

enum class ControlKind { DefaultButton, Button, CheckBox, ComboBox, Label, GroupBox, Edit };

// Position and size in dialog units; the dialog's scale turns them into
// pixels. A combo box's height is the height of its opened list.
struct ControlResource {
    ControlKind kind = ControlKind::Label;
    int id = -1;  // -1 for controls nobody addresses
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Window-type flags of a dialog template.
inline constexpr unsigned kDialogResizable = 2;
inline constexpr unsigned kDialogFlipped = 4;  // y grows downwards; always so here
inline constexpr unsigned kDialogAcceptsFiles = 16;

struct DialogResource {
    int id = 0;
    std::string title;
    int width = 0;  // client area in pixels
    int height = 0;
    double scale = 1.0;
    unsigned flags = 0;
    std::vector<ControlResource> controls;
};

// Adds or replaces the template with the same id.
void registerDialogResource(DialogResource resource);
// Null when no template has that id. The pointer stays valid until the same
// id is registered again.
const DialogResource* findDialogResource(int id);

}  // namespace wdl
