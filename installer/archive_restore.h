#pragma once

// Undoing an install: the archive as it was before, which the install kept
// beside it with ".bak" appended, goes back in the archive's place.

#include "platform/message_sink.h"

#include <filesystem>

namespace installer {

// The backup an install leaves for `archive`.
std::filesystem::path BackupPathOf(const std::filesystem::path& archive);

// Puts a copy of the backup of `archive` in its place, under the lock of
// its folder, after putting right what an interrupted run left beside it
// (said through `messages`): the copy is complete and flushed before it
// takes the archive's name, so the archive is whole at every instant. The
// backup stays, so the same install can be undone again. Throws
// platform::FileError when there is no backup, and DamagedArchive when the
// backup's directory does not fit it; the archive is then left as it is.
void RestoreArchive(const std::filesystem::path& archive, platform::MessageSink& messages);

}  // namespace installer
