#pragma once

// How an install lays pairs of source file and entry name over the entries
// of an archive. The install and its dry run both take their entries from
// here, so that what the dry run says is what the install does.

#include "installer/archive_entry.h"
#include "installer/package_file.h"
#include "wad/name_field.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace installer {

// One pair of a rebuild: an entry name, and the file whose whole content
// becomes that entry's data.
struct EntryPair {
    wad::NameField entryName{};  // lower-cased, as the archive stores it
    std::string sourceText;      // the source as the package names it (ANSI text)
    std::filesystem::path source;  // the source file, in full
};

// Pair k of `target`; a relative source counts from `sourceFolder` (the
// package's; empty: the working folder).
EntryPair PairOf(const PackageTarget& target, std::uint32_t k, const std::filesystem::path& sourceFolder);

enum class PairChange {
    Replaced,
    Added,
    Nothing,  // an empty entry name, which replaces and adds nothing
    Unknown,  // the archive cannot be read, so a dry run cannot tell
};

struct MergedPair {
    PairChange change;
    std::uint32_t oldSize;  // the size of the entry replaced; 0 otherwise
};

// Merges `pairs` into `entries` in their order. Each pair's entry name is
// looked for from the head of the list, whose sentinel's empty name takes
// part: the first entry of that name takes the pair's source and size, else
// a new entry goes to the tail and is counted in `entryCount`. An empty name
// therefore changes nothing, and of two pairs with one name the later wins.
// `sourceSize(k)` measures pair k's source first; `merged(k, what)` is told
// what the pair did once it is done.
void MergePairs(const std::vector<EntryPair>& pairs, ArchiveEntryList& entries, std::uint32_t& entryCount,
                const std::function<std::uint32_t(std::size_t k)>& sourceSize,
                const std::function<void(std::size_t k, const MergedPair& what)>& merged);

}  // namespace installer
