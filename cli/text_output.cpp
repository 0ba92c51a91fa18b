#include "cli/text_output.h"

#include <array>
#include <cstdio>
#include <iostream>

namespace cli {

namespace {

// Code points of the bytes 0x80 to 0x9F; the five bytes Windows-1252 leaves
// free keep their own value, as Windows' conversion does.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string AnsiToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const char32_t point = CodePoint(static_cast<unsigned char>(c));
        if (point < 0x20 || point == 0x7F || (point >= 0x80 && point <= 0x9F)) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            AppendUtf8(out, point);
        }
    }
    return out;
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    std::string out;
    char digits[3];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(bytes[i]));
        out += digits;
    }
    return out;
}

void AddJsonFlag(CLI::App& command, bool& json) {
    command.add_flag("--json", json, "print the same as one JSON document, for scripts");
}

// Game texts come converted, but a file name typed by the user may hold
// bytes that are not UTF-8; they are shown as U+FFFD instead of failing.
void PrintJson(const Json& document) {
    std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace cli
