/*
 * Moves names into and out of fixed-size fields; LowerCasedName chains the other functions, so its
 * result is cut exactly as a stored field is.
 */
#include "wad/name_field.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <cstring>

namespace wad {

std::string_view FieldText(std::span<const char> field) {
    const void* nul = std::memchr(field.data(), 0, field.size());
    std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field.data()) : field.size();
    // The view points into the caller's field and must not outlive it.
    return {field.data(), length};
}

NameField MakeNameField(std::string_view text) {
    NameField field{};
    // The last byte is never written, so the zero fill terminates even a 200-byte text.
    std::copy_n(text.begin(), std::min(text.size(), kNameFieldSize - 1), field.begin());
    return field;
}

void LowerCaseName(std::span<char> name) {
    for (char& c : name) {
        if (c == 0) break;
        c = platform::LowerAscii(c);
    }
}

std::string LowerCasedName(std::string_view text) {
    NameField field = MakeNameField(text);
    LowerCaseName(field);
    return std::string(FieldText(field));
}

}  // namespace wad
