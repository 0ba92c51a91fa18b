#pragma once

// What a run that writes into a folder needs of it before it starts: that a
// file can be made there, and room on its disk. A dry run asks, so that it
// says what the run itself would meet.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The bytes free for this user's new files on the disk that holds `folder`
// (statvfs on Linux, GetDiskFreeSpaceEx on Windows); none when the system
// does not tell.
std::optional<std::uint64_t> AvailableBytes(const std::filesystem::path& folder);

// Why no file can be made in `folder` ("the folder is read-only", "access
// denied", ...), found by making one that nobody sees and nothing keeps: a
// file without a name on Linux, one deleted as it is closed on Windows.
// None when a file can be made.
std::optional<std::string> WhyNoFileCanBeMade(const std::filesystem::path& folder);

}  // namespace platform
