#pragma once

// Controls aligned to an edge of their parent, the way the forms lay them
// out. A control's side is its dynamic property "align", as the form files
// set it: "alTop", "alBottom", "alLeft", "alRight" or "alClient". A control
// without it keeps the place it was given.

class QWidget;

namespace ui {

enum class Align { None, Top, Bottom, Left, Right, Client };

void SetAlign(QWidget& control, Align align);

// Lays out the aligned direct children of `parent` in its client area (for a
// group box, inside its caption and frame). Each side takes its strip of what
// is still free, in the order top, bottom, left, right; a control aligned to
// the client fills the rest. Call again whenever the parent's size changes.
void ArrangeAligned(QWidget& parent);

}  // namespace ui
