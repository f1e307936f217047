#pragma once

#include <vector>

#include "app/wdl/dialog_resource.h"

// Dialog units are font units: a template lays its controls out for some
// font, and a desktop whose font is wider or taller (a larger default font,
// text scaling for the eyes) needs larger units, or labels run into their
// neighbours and are cut off. This finds how far each control may reach
// within its template and how much the units must grow for the texts the
// back end measured to fit there.
namespace wdl {

// The space a control may take, from its template position, in dialog
// units: rightwards until the next control beside it, downwards until the
// next control below it, both within its group box and the dialog, and never
// less than its own template rectangle. A combo box counts as closed (its
// template height is its opened list).
struct ControlRoom {
    double width = 0;
    double height = 0;
};
std::vector<ControlRoom> controlRooms(const DialogResource& dialog);

// A control's smallest size in pixels as the back end draws it; 0 x 0 asks
// for nothing (a group box's frame, a control the back end cannot measure).
struct PixelSize {
    int width = 0;
    int height = 0;
};

// What the template's scale is multiplied by, across and down (each at
// least 1), so that every control's smallest size, and a small gap, fits its
// room. sizes holds one entry per control; a group box's entry is its
// title, which must fit above the first control inside it.
struct FitFactors {
    double across = 1;
    double down = 1;
};
FitFactors fitFactors(const DialogResource& dialog, const std::vector<PixelSize>& sizes);

// Pixels kept free between a text and its neighbour: beside it, so that two
// texts in a row never read as one; below it, a line's own spacing is enough.
inline constexpr int kFitGapAcross = 6;
inline constexpr int kFitGapDown = 2;

}  // namespace wdl
