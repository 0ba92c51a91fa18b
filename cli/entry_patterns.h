#pragma once

// ENTRY patterns of wad list and wad extract: names apart from ASCII case,
// "\" or "/" between components, "*" and "?" within one. A pattern is taken
// as wad list shows names (control characters as \xNN) and, when that
// finds nothing, as the archive holds them.

#include "installer/wad_check.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cli {

struct ChosenEntries {
    std::vector<std::size_t> indices;  // in directory order
    // For each pattern that chose no entry, why, naming `archiveName`.
    std::vector<std::string> faults;
};

// The entries of the archive `archiveName` that `patterns` choose; every
// entry when there is none.
ChosenEntries ChooseEntries(const std::vector<std::string>& patterns,
                            const std::vector<installer::StoredEntry>& entries, const std::string& archiveName);

// The help text of an ENTRY argument, for `what` ("to write").
std::string EntryPatternHelp(const std::string& what);

}  // namespace cli
