#pragma once

// Texts that game and mod files carry are single-byte Windows-1252 text.

#include <QString>

#include <string_view>

namespace ui {

// Each byte becomes one character; the five bytes Windows-1252 leaves free
// keep their own value, as Windows' conversion does.
QString FromAnsi(std::string_view text);

}  // namespace ui
