#pragma once

// Walking the directory of a WAD archive. Archives come from downloads and
// old installs, so no walk reads past the file's end, and the checked walk
// tests every count, offset and size against the file's length before a
// caller uses it.

#include "platform/binary_file.h"
#include "wad/wad_layout.h"

#include <cstdint>
#include <functional>
#include <span>

namespace wad {

// One directory entry as it is stored.
struct DirectoryRecord {
    std::span<const char, kNameFieldSize> name;  // the whole field
    std::uint32_t offset;
    std::uint32_t size;
};

using RecordVisitor = std::function<void(std::uint32_t index, const DirectoryRecord& record)>;

// Reads `count` directory entries from the current position of `archive`, a
// block at a time, and hands each to `visit` with its index. The caller has
// checked that they lie inside the file.
void ReadDirectoryRecords(platform::BinaryFile& archive, std::uint32_t count, const RecordVisitor& visit);

// Reads the count at the start of `archive` and hands its directory entries
// to `visit` in order until it returns false or the directory ends. Entries
// are read a block at a time, but only as far as the file holds them: an
// entry the file ends within throws platform::FileError ("read past the end
// of the file") once the walk reaches it. Nothing else is checked. Returns
// the count.
std::uint32_t WalkDirectory(platform::BinaryFile& archive,
                            const std::function<bool(std::uint32_t index, const DirectoryRecord& record)>& visit);

// Reads the count and the directory from the start of `archive` and hands
// each entry to `visit`, when given, with its index. Returns the count.
// Throws DamagedArchive when the directory runs past the end of the file, a
// name field holds no NUL, or an entry's data passes the end.
std::uint32_t ReadCheckedDirectory(platform::BinaryFile& archive, const RecordVisitor& visit = {});

}  // namespace wad
