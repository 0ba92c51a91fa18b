#pragma once

// The one file that wad create or package create writes, replaced as a game
// file is: under the lock of its folder, after what an interrupted run left
// beside it has been put right, by a complete, flushed new file renamed
// into place. The output may well be a game archive.

#include "platform/replace_file.h"

#include <filesystem>
#include <string_view>

namespace cli {

// Writes `target` through `write`; `doing` tells, in the folder's lock file,
// what the run does ("packing an archive"). What was put right is said on
// standard output.
void WriteOutputFile(const std::filesystem::path& target, std::string_view doing,
                     const platform::ContentWriter& write);

}  // namespace cli
