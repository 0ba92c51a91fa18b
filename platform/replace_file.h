#pragma once

// A game file is never rewritten in place. Its new content goes into a file
// beside it, and only a complete, flushed file is renamed over the old one,
// the way git replaces a ref: at every instant the path holds the whole old
// or the whole new file.

#include "platform/binary_file.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class FolderLock;

// The name a file's new content has while it is written: NAME.new.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);

// Where a replacement keeps what `target` held: NAME.bak, or the file of
// that name in another case when there is one.
std::filesystem::path BackupPathOf(const std::filesystem::path& target);

// Writes the whole new content of the file at the current position of `out`.
using ContentWriter = std::function<void(BinaryFile& out)>;

// Writes the new content of `target` through `write` into NAME.new, a file
// made for it (never one that is there already, never through a link),
// flushes it to the disk and renames it over `target`. On any failure
// NAME.new is gone and `target` is as it was; a FileError then names
// `target` (not NAME.new), gives the reason and says the file is unchanged.
void ReplaceFile(const std::filesystem::path& target, const ContentWriter& write);

// As ReplaceFile, and what `target` held is kept as `backup` (normally
// BackupPathOf), which it replaces. The old file takes a second name,
// BACKUP.new, before the new one takes its place, and becomes the backup
// only after that: a failure leaves `target` and the old backup as they
// were, and a crash at any point leaves what
// RecoverInterruptedReplacement puts right.
void ReplaceFileKeepingBackup(const std::filesystem::path& target, const std::filesystem::path& backup,
                              const ContentWriter& write);

// Puts right what an interrupted replacement of `target` left, under the
// lock of its folder (only then is every such file a leftover, not the work
// of a run still going). NAME.new is removed: the replacement never got to
// its rename, so `target` is as it was, and NAME.bak.new, if there, is a
// second name or copy of it, removed too. A NAME.bak.new without NAME.new
// that is a second name of `target` is removed as well. Any other holds what
// `target` held before a replacement that was already renamed into place:
// it becomes the backup. Both names are matched without regard
// to case, as the run that left them may have spelt the target otherwise.
// Returns one text for the user per thing done; none when there was
// nothing to do.
std::vector<std::string> RecoverInterruptedReplacement(const FolderLock& lock, const std::filesystem::path& target);

}  // namespace platform
