#pragma once

// The archive being rebuilt as a list of entries: read from an archive's
// checked directory, written back as a directory laid out for packed data.

#include "installer/archive_entry.h"
#include "platform/binary_file.h"
#include "wad/directory.h"

#include <cstdint>
#include <filesystem>

namespace installer {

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
