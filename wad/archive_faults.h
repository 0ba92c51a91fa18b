#pragma once

// Faults of an archive's directory, in the words of the install's check and
// of the modder's check alike.

#include "platform/file_error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wad {

// An archive whose directory does not fit its file. The text names the
// archive and, where one is at fault, the entry.
class DamagedArchive : public platform::FileError {
public:
    using FileError::FileError;
};

// How messages name an entry: entry 3 "cars\car.ct". `name` is the ANSI text of
// the name field, shown decoded with control characters escaped.
std::string EntryLabel(std::uint32_t index, std::string_view name);

std::string DirectoryPastEnd(std::uint32_t count, std::uint64_t length);
std::string NameWithoutNul(std::uint32_t index);
std::string DataPastEnd(std::uint32_t index, std::string_view name, std::uint32_t offset, std::uint32_t size,
                        std::uint64_t length);

}  // namespace wad
