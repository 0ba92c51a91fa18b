#pragma once

// Texts of game and mod files are single-byte Windows-1252 text; the tools
// hand text on as UTF-8.

#include <string>
#include <string_view>

namespace platform {

// The character a Windows-1252 byte stands for; the five bytes the code
// page leaves free keep their own value, as Windows' conversion does.
char32_t AnsiCodePoint(unsigned char byte);

// Appends `code` (at most U+10FFFF) to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// Windows-1252 text as UTF-8; each byte becomes one character.
std::string AnsiToUtf8(std::string_view text);

}  // namespace platform
