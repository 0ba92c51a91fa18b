/*
 * Converts between outer and client sizes by adding or subtracting one fixed allowance, so the two
 * directions are exact inverses for the same border.
 */
#include "ui/window_size.h"

namespace ui {

Size BorderAllowance(WindowBorder border) {
    return border == WindowBorder::ToolWindow ? Size{8, 27} : Size{8, 34};
}

Size OuterSize(const Window& window, WindowBorder border) {
    const Size client = window.ClientSize();
    const Size allowance = BorderAllowance(border);
    return {client.width + allowance.width, client.height + allowance.height};
}

void SetOuterSize(Window& window, WindowBorder border, Size outer) {
    const Size allowance = BorderAllowance(border);
    // The outer size must be at least the allowance.
    window.SetClientSize({outer.width - allowance.width, outer.height - allowance.height});
}

}  // namespace ui
