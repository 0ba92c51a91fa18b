#pragma once

// Sizes and rectangles in pixels, as the forms give them: a control's place
// is its left and top edge inside its parent's client area, and its size.

namespace ui {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    Size GetSize() const { return {width, height}; }
    bool operator==(const Rect&) const = default;
};

}  // namespace ui
