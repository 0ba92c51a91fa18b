#include "ui/placement.h"

namespace ui {

Rect CentredIn(Size size, Rect area) {
    return {area.left + (area.width - size.width) / 2, area.top + (area.height - size.height) / 2, size.width,
            size.height};
}

int BoxWidthForTitle(int titleWidth, int lineHeight) { return titleWidth + 6 * lineHeight + 40; }

}  // namespace ui
