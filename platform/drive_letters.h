#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The native folder that a Windows drive letter stands for. On Linux this is
// the drive link of the Wine prefix (WINEPREFIX, else ~/.wine):
// dosdevices/x:, or drive_c for C: when the link is missing.
std::optional<std::filesystem::path> DriveRoot(char letter);

}  // namespace platform
