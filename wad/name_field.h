#pragma once

// The 128-byte, NUL-terminated name fields of archives and packages.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace wad {

constexpr std::size_t kNameFieldSize = 128;

using NameField = std::array<char, kNameFieldSize>;

// The text of a name field: the bytes before its first NUL (all of them when
// it has none).
std::string_view FieldText(std::span<const char> field);

// Copies `text` into a zero-filled field; at most 127 bytes are kept.
NameField MakeNameField(std::string_view text);

// Lower-cases the letters A to Z of the name in place, up to its first NUL.
// Every other byte stays as it is, whatever the locale.
void LowerCaseName(std::span<char> name);

// The text of a name as installs store it: in a field (at most 127 bytes, up
// to a NUL), lower-cased.
std::string LowerCasedName(std::string_view text);

}  // namespace wad
