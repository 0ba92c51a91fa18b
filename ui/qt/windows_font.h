#pragma once

namespace ui::qt {

// The forms name Windows' "MS Sans Serif"; where it is missing, Qt is told
// the nearest narrow sans fonts to use in its place. Call once at start, in
// the programs and in their tests alike.
void SubstituteWindowsFonts();

}  // namespace ui::qt
