#pragma once

// How an install lays a package target's pairs over the entries of its
// archive. The install and its dry run both take their entries from here,
// so that what the dry run says is what the install does.

#include "installer/archive_entry.h"
#include "installer/package_file.h"

#include <cstdint>
#include <functional>

namespace installer {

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

// Pair k's entry name as the archive stores it: lower-cased.
wad::NameField StoredEntryName(const PackageTarget& target, std::uint32_t k);

// Merges the pairs of `target` into `entries` in pair order. Each pair's
// entry name, lower-cased, is looked for from the head of the list, whose
// sentinel's empty name takes part: the first entry of that name takes the
// pair's source and size, else a new entry goes to the tail and is counted
// in `entryCount`. An empty name therefore changes nothing, and of two pairs
// with one name the later wins. `sourceSize(k)` measures pair k's source
// first; `merged(k, what)` is told what the pair did once it is done.
void MergePairs(const PackageTarget& target, ArchiveEntryList& entries, std::uint32_t& entryCount,
                const std::function<std::uint32_t(std::uint32_t k)>& sourceSize,
                const std::function<void(std::uint32_t k, const MergedPair& what)>& merged);

}  // namespace installer
