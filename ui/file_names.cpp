/*
 * Turns the raw bytes of a file name into UTF-8 for display. The name is tested as a whole: one
 * that passes is copied unchanged, as an empty or pure ASCII name is, and one that fails goes
 * through the ANSI conversion.
 */
#include "ui/file_names.h"

#include "platform/text_encoding.h"

namespace ui {

namespace {

// Well-formed UTF-8: no stray or overlong sequence, no surrogate, nothing
// above U+10FFFF.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end fails before its bytes are read: a last byte E9 asks for 3
        // bytes where 1 is left.
        if (i + length > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        // The lead byte alone lets some bad forms through: E0 80 80 gives 0, below 0x800, ED A0 80
        // gives the surrogate D800, and F4 90 80 80 gives 0x110000.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string ShownFileName(std::string_view nativeName) {
    return IsUtf8(nativeName) ? std::string(nativeName) : platform::AnsiToUtf8(nativeName);
}

}  // namespace ui
