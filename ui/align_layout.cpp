/*
 * Lays controls along the edges of a rectangle by using it up: each control in turn gets a strip
 * of what is free, and Place cuts that strip off before the next one is served. The area is passed
 * by value, so the caller's rectangle stays as it was.
 */
#include "ui/align_layout.h"

namespace ui {

namespace {

constexpr Align kOrder[] = {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client};

// Gives `control` its strip of `free` and takes the strip out of it.
void Place(Control& control, Align align, Rect& free) {
    const Rect old = control.Bounds();
    switch (align) {
    case Align::Top:
        control.SetBounds({free.left, free.top, free.width, old.height});
        free.top += old.height;
        free.height -= old.height;
        break;
    case Align::Bottom:
        // With 100 pixels free from top 0 and a height of 20, the strip starts at 80.
        control.SetBounds({free.left, free.Bottom() - old.height, free.width, old.height});
        free.height -= old.height;
        break;
    case Align::Left:
        control.SetBounds({free.left, free.top, old.width, free.height});
        free.left += old.width;
        free.width -= old.width;
        break;
    case Align::Right:
        control.SetBounds({free.Right() - old.width, free.top, old.width, free.height});
        free.width -= old.width;
        break;
    // Nothing is cut off here, so two client controls would cover the same area.
    case Align::Client: control.SetBounds(free); break;
    case Align::None: break;
    }
}

}  // namespace

void ArrangeAligned(Rect area, std::span<const Aligned> controls) {
    for (Align side : kOrder)
        for (const Aligned& aligned : controls)
            if (aligned.align == side) Place(aligned.control, side, area);
}

// A box of 100 by 50 gives 96 by 33.
Rect GroupBoxClientArea(Size groupBox) { return {2, 15, groupBox.width - 4, groupBox.height - 17}; }

}  // namespace ui
