#pragma once

// A modder's view of a WAD archive: its directory with the names as stored
// (the install run lower-cases them), and a check of the whole directory
// against the file that reports every fault instead of the first.

#include "platform/binary_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace installer {

struct StoredEntry {
    std::string name;  // the bytes before the name field's NUL, case kept
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// The directory of `archive`, in directory order. A damaged archive is
// refused with the DamagedArchive of ReadCheckedDirectory.
std::vector<StoredEntry> ReadStoredDirectory(platform::BinaryFile& archive);

struct ArchiveFindings {
    std::uint64_t length = 0;
    std::uint32_t count = 0;  // as the header gives it
    // What is wrong, one UTF-8 text per fault; empty for a sound archive.
    std::vector<std::string> problems;
};

// Checks the directory against the file: a directory that runs past the
// end, name fields without a NUL, two entries of one name apart from ASCII
// case, data that passes the end of the file or lies in the directory, and
// entries whose data overlap.
ArchiveFindings CheckArchive(platform::BinaryFile& archive);

}  // namespace installer
