/*
 * Works out window positions and a message box's width by integer arithmetic alone, without
 * touching a window.
 */
#include "ui/placement.h"

#include <algorithm>

namespace ui {

Rect CentredIn(Size size, Rect area) {
    return {area.left + (area.width - size.width) / 2, area.top + (area.height - size.height) / 2, size.width,
            size.height};
}

Rect KeptInside(Rect window, Rect area) {
    // The outer max has the last word, so a window too wide for the area keeps its left edge
    // visible: left 50, width 1200 in 0 to 1000 gives min(50, -200) = -200, then 0.
    window.left = std::max(std::min(window.left, area.Right() - window.width), area.left);
    window.top = std::max(std::min(window.top, area.Bottom() - window.height), area.top);
    return window;
}

int BoxWidthForTitle(int titleWidth, int lineHeight) { return titleWidth + 6 * lineHeight + 40; }

}  // namespace ui
