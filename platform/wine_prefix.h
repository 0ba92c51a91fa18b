#pragma once

// Where the Wine prefix lies that stands in for the Windows system on Linux.

#include <filesystem>
#include <optional>

namespace platform {

// The folder named by WINEPREFIX, else ~/.wine; none when neither is set.
// The folder itself may not exist.
std::optional<std::filesystem::path> WinePrefixFolder();

}  // namespace platform
