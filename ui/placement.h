#pragma once

// Where windows and message boxes stand on the screen, and how wide a box
// is for its title: the same rules for every backend, which only measure
// and move.

#include "ui/geometry.h"

namespace ui {

// The place of a window of `size` in the middle of `area`.
Rect CentredIn(Size size, Rect area);

// `window` moved as little as needed to lie inside `area`, its top left
// corner first: a window the program makes larger stays on the screen.
Rect KeptInside(Rect window, Rect area);

// How wide a message box must be for a title bar that shows all of its
// title: `titleWidth` is the title as wide as the bar's font draws it, and
// beside it lie an icon, three buttons (some window managers draw all three
// for every window) and the bar's margins, each about a `lineHeight` of
// that font.
int BoxWidthForTitle(int titleWidth, int lineHeight);

// The window a box belongs to and sits over: `window` once it is shown;
// none while it is not, as it has no place on the screen yet, so the box
// stands in the middle of the screen.
template <typename Handle>
Handle BoxOwner(Handle window, bool windowShown) {
    return windowShown ? window : Handle{};
}

}  // namespace ui
