#pragma once

// Window sizes as the forms count them: Width and Height of the whole
// window, border included. A window is sized by its client area, so the
// border is the forms' own allowance per kind of border, not what the
// system happens to draw: the client area and every control keep the
// forms' pixels.

#include "ui/control_factory.h"
#include "ui/controls.h"
#include "ui/geometry.h"

namespace ui {

// A tool window's border and title bar: 593 x 164 outside is 585 x 137
// inside. An ordinary border: 401 x 324 outside is 393 x 290 inside.
Size BorderAllowance(WindowBorder border);

Size OuterSize(const Window& window, WindowBorder border);
void SetOuterSize(Window& window, WindowBorder border, Size outer);

}  // namespace ui
