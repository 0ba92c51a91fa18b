#pragma once

// Controls aligned to an edge of their parent, the way the forms lay them
// out.

#include "ui/controls.h"
#include "ui/geometry.h"

#include <span>

namespace ui {

enum class Align { None, Top, Bottom, Left, Right, Client };

struct Aligned {
    Control& control;
    Align align;
};

// Lays out `controls` in `area`: each side takes its strip of what is still
// free, in the order top, bottom, left, right (controls of one side in list
// order), and a control aligned to the client fills the rest. A strip keeps
// the control's height (top, bottom) or width (left, right). Unaligned
// controls keep their place. Call again whenever the area changes.
void ArrangeAligned(Rect area, std::span<const Aligned> controls);

// The part of a group box that its aligned controls share: inside its
// caption and frame.
Rect GroupBoxClientArea(Size groupBox);

}  // namespace ui
