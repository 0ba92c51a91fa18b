#pragma once

// Texts that game and mod files carry are single-byte Windows-1252 text;
// names of this system's files and folders, and error texts that hold them,
// are in the system's own 8-bit encoding.

#include <QString>

#include <string>
#include <string_view>

namespace ui {

// Each byte becomes one character; the five bytes Windows-1252 leaves free
// keep their own value, as Windows' conversion does.
QString FromAnsi(std::string_view text);

QString FromSystemText(const std::string& text);
std::string ToSystemText(const QString& text);

}  // namespace ui
