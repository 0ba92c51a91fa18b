#pragma once

// One directory entry of an archive being rebuilt, and the list of them.

#include "wad/name_field.h"
#include "installer/sentinel_list.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace installer {

struct ArchiveEntry {
    wad::NameField name{};
    // Where the data comes from when `replace` is set; a copy of the name
    // otherwise.
    wad::NameField source{};
    std::uint32_t size = 0;
    // Position of the data in the archive the entry was read from.
    std::uint32_t offset = 0;
    std::uint8_t replace = 0;
    // With `replace`, the pair of the rebuild whose source supplies the data:
    // `source` holds at most 127 bytes of its path.
    std::size_t pair = 0;
    std::unique_ptr<ArchiveEntry> next;
    ArchiveEntry* prev = nullptr;
};

using ArchiveEntryList = SentinelList<ArchiveEntry>;

}  // namespace installer
