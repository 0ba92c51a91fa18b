#pragma once

// A game file is never rewritten in place. Its new content goes into a file
// beside it, and only a complete, flushed file is renamed over the old one,
// the way git replaces a ref: at every instant the path holds the whole old
// or the whole new file. Several files that change together, and a file
// whose old content becomes its backup, go through a FileCommit.

#include "platform/binary_file.h"
#include "platform/file_commit.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class FolderLock;

// Writes the new content of `target` through `write` into NAME.new, a file
// made for it (never one that is there already, never through a link),
// flushes it to the disk and renames it over `target`. On any failure
// NAME.new is gone and `target` is as it was; a FileError then names
// `target` (not NAME.new), gives the reason and says the file is unchanged.
void ReplaceFile(const std::filesystem::path& target, const ContentWriter& write);

// For a run that holds the lock of `target`'s folder: undoes the changes cut
// off there (RecoverCommits), then puts right what an interrupted
// replacement left beside `target` and its backup NAME.bak
// (RecoverLeftovers, with `check` for a file that would become the backup).
std::vector<std::string> RecoverInterruptedReplacement(const FolderLock& lock, const std::filesystem::path& target,
                                                       const BackupCheck& check = {});

}  // namespace platform
