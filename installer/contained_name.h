#pragma once

// Names that come from downloaded files and are turned into paths below a
// folder: archive names of a package (below the game folder) and entry
// names of an archive (below the folder it is extracted into).

#include <string>
#include <string_view>
#include <vector>

namespace installer {

// True when `name` would lead out of the folder it is meant to stay in: it
// starts with "\" or "/", with a drive letter, or has a ".." component.
bool LeavesFolder(std::string_view name);

// The components of `name` between "\" and "/" separators; empty and "."
// components are dropped.
std::vector<std::string> NameComponents(std::string_view name);

}  // namespace installer
