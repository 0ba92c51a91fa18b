#pragma once

// The byte layout of the game's WAD archives: a 32-bit little-endian entry
// count, then a directory of 136-byte entries (a 128-byte name field, the
// absolute offset of the entry's data and its size), then the data. There
// is no magic number, no version and no checksum.

#include "wad/name_field.h"

#include <cstdint>

namespace wad {

constexpr std::uint64_t kCountFieldSize = 4;
constexpr std::uint64_t kDirectoryEntrySize = 136;
// Within a directory entry, after the name field.
constexpr std::uint64_t kOffsetFieldAt = kNameFieldSize;
constexpr std::uint64_t kSizeFieldAt = kNameFieldSize + 4;

// Where the directory of `count` entries ends and the data area begins.
constexpr std::uint64_t DirectoryEnd(std::uint64_t count) { return kCountFieldSize + kDirectoryEntrySize * count; }

}  // namespace wad
