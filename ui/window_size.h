#pragma once

// Window sizes as the forms count them: Width and Height of the whole window,
// border included. Qt sizes a window by its client area, and under the
// offscreen platform there is no frame at all, so the border is a fixed
// allowance per kind of border rather than what the window manager draws.

#include <QSize>

class QWidget;

namespace ui {

struct Border {
    int width;
    int height;
};

// A tool window's border and title bar: 593 x 164 outside is 585 x 137 inside.
inline constexpr Border kToolWindowBorder{8, 27};
// An ordinary sizeable border.
inline constexpr Border kSizeableBorder{8, 34};

QSize OuterSize(const QWidget& window, Border border);
// Resizes the window to an outer size; the user may resize it afterwards.
void SetOuterSize(QWidget& window, Border border, QSize outer);
// Fixes the window at an outer size: the user cannot resize it.
void PinOuterSize(QWidget& window, Border border, QSize outer);

}  // namespace ui
