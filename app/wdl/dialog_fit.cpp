#include "app/wdl/dialog_fit.h"

#include <algorithm>

namespace wdl {

namespace {

bool overlaps(double a0, double a1, double b0, double b1) { return a0 < b1 && b0 < a1; }

bool inside(const ControlResource& box, const ControlResource& c) {
    return c.x >= box.x && c.x < box.x + box.width && c.y >= box.y && c.y < box.y + box.height;
}

// The right and bottom edges a control stays within: its group box's (the
// innermost one that holds its corner) or the dialog's.
ControlRoom edges(const DialogResource& dialog, const ControlResource& c) {
    ControlRoom edge{dialog.width / dialog.scale, dialog.height / dialog.scale};
    for (const ControlResource& box : dialog.controls) {
        if (box.kind != ControlKind::GroupBox || &box == &c || !inside(box, c)) continue;
        edge.width = std::min<double>(edge.width, box.x + box.width);
        edge.height = std::min<double>(edge.height, box.y + box.height);
    }
    return edge;
}

}  // namespace

std::vector<ControlRoom> controlRooms(const DialogResource& dialog) {
    const auto& controls = dialog.controls;
    std::vector<ControlRoom> rooms(controls.size());
    // Downwards first: it needs only the template widths.
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlResource& c = controls[i];
        double height = edges(dialog, c).height - c.y;
        for (size_t j = 0; j < controls.size(); ++j) {
            const ControlResource& o = controls[j];
            if (j == i || o.y <= c.y) continue;
            // A group box's title stops what lies above it; its frame holds
            // the controls inside.
            if (o.kind == ControlKind::GroupBox && inside(o, c)) continue;
            if (overlaps(c.x, c.x + c.width, o.x, o.x + o.width)) height = std::min<double>(height, o.y - c.y);
        }
        if (c.kind == ControlKind::GroupBox) {
            // A group box's own room is the strip above its first control.
            height = c.height;
            for (const ControlResource& o : controls)
                if (&o != &c && inside(c, o)) height = std::min<double>(height, o.y - c.y);
        }
        rooms[i].height = std::max(height, 0.0);
    }
    // Then across, against what shares the rows the control reaches down to.
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlResource& c = controls[i];
        double width = edges(dialog, c).width - c.x;
        if (c.kind == ControlKind::GroupBox) {
            width = c.width;
        } else {
            for (size_t j = 0; j < controls.size(); ++j) {
                const ControlResource& o = controls[j];
                if (j == i || o.kind == ControlKind::GroupBox || o.x <= c.x) continue;
                if (overlaps(c.y, c.y + rooms[i].height, o.y, o.y + rooms[j].height))
                    width = std::min<double>(width, o.x - c.x);
            }
        }
        rooms[i].width = std::max(width, 0.0);
    }
    // A template that overlaps its own controls meant them so: each keeps
    // at least its own rectangle (a combo box's height is its list's).
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlResource& c = controls[i];
        if (c.kind == ControlKind::GroupBox) continue;
        rooms[i].width = std::max<double>(rooms[i].width, c.width);
        if (c.kind != ControlKind::ComboBox) rooms[i].height = std::max<double>(rooms[i].height, c.height);
    }
    return rooms;
}

FitFactors fitFactors(const DialogResource& dialog, const std::vector<PixelSize>& sizes) {
    const std::vector<ControlRoom> rooms = controlRooms(dialog);
    double across = dialog.scale;  // pixels per dialog unit needed
    double down = dialog.scale;
    for (size_t i = 0; i < rooms.size() && i < sizes.size(); ++i) {
        if (sizes[i].width > 0 && rooms[i].width > 0)
            across = std::max(across, (sizes[i].width + kFitGapAcross) / rooms[i].width);
        if (sizes[i].height > 0 && rooms[i].height > 0)
            down = std::max(down, (sizes[i].height + kFitGapDown) / rooms[i].height);
    }
    return {across / dialog.scale, down / dialog.scale};
}

}  // namespace wdl
