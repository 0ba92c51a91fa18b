#pragma once

// Wildcard search of one folder, as the windows use it to find "*.wii" and
// "*.car" files.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FoundEntry {
    std::string name;  // the entry's name as UTF-8, without any folder part
    bool isFolder = false;
};

// `pattern` is a Windows-style path text whose last component is the mask
// ("*.wii", "old.car\*.car"); `*` and `?` are wildcards and names match
// without regard to case. Hidden and system entries are included; "." and
// ".." are not. Sorted by name without regard to case; names that differ
// only in case follow in byte order ("A.car" before "a.car"). Case means the
// ASCII letters, as in ResolveWindowsPath. A folder counts as one when it is
// a folder or a link to one. A folder that does not exist gives no entries.
std::vector<FoundEntry> FindEntries(std::string_view pattern);

}  // namespace platform
