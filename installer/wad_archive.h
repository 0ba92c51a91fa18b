#pragma once

// Reading and writing the game's WAD archive: a 32-bit entry count, a
// directory of 136-byte entries (128-byte name, absolute data offset, data
// size) and the data. Archives come from downloads and old installs, so
// every count, offset and size is checked against the file's length before
// it is used.

#include "installer/archive_entry.h"
#include "installer/name_field.h"
#include "platform/binary_file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace installer {

constexpr std::uint64_t kCountFieldSize = 4;
constexpr std::uint64_t kDirectoryEntrySize = 136;

// One directory entry as it is stored.
struct DirectoryRecord {
    std::span<const char, kNameFieldSize> name;  // the whole field
    std::uint32_t offset;
    std::uint32_t size;
};

// Reads `count` directory entries from the current position of `archive`, a
// block at a time, and hands each to `visit` with its index. The caller has
// checked that they lie inside the file.
void ReadDirectoryRecords(platform::BinaryFile& archive, std::uint32_t count,
                          const std::function<void(std::uint32_t index, const DirectoryRecord& record)>& visit);

// Reads the count and the directory from the start of `archive` and hands
// each entry to `visit`, when given, with its index. Returns the count. Throws
// DamagedArchive when the directory runs past the end of the file, a name
// field holds no NUL, or an entry's data passes the end.
std::uint32_t ReadCheckedDirectory(
    platform::BinaryFile& archive,
    const std::function<void(std::uint32_t index, const DirectoryRecord& record)>& visit = {});

// Reads the directory as ReadCheckedDirectory does and appends one entry per
// directory entry, names lower-cased, `replace` 0. Returns the count.
std::uint32_t ReadDirectory(platform::BinaryFile& archive, ArchiveEntryList& entries);

// Throws a FileError on `path` when the archive of `entries` (`count` of
// them), laid out as WriteDirectory lays it out, would pass the 4 GiB that
// its offsets can address.
void CheckArchiveFits(const std::filesystem::path& path, const ArchiveEntryList& entries, std::uint32_t count);

// Writes the count and the directory of `entries` at the current position of
// `out` (normally its start), giving the data offsets packed in list order
// from the end of the directory. The caller writes the data next: each
// entry's `size` bytes, in list order, with nothing between them. Throws
// when the data would pass the 4 GiB that the offsets can address, before
// anything is written (CheckArchiveFits).
void WriteDirectory(platform::BinaryFile& out, const ArchiveEntryList& entries, std::uint32_t count);

}  // namespace installer
