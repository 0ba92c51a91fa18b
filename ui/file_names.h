#pragma once

#include <string>
#include <string_view>

namespace ui {

// A name found on disk as a window lists it. A name that is not UTF-8 text
// (unpacked byte for byte from a Windows archive, say) is shown as the
// Windows-1252 text it was written in.
std::string ShownFileName(std::string_view nativeName);

}  // namespace ui
