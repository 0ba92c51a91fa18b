#pragma once

// Checking and renewing the checksum of a save (f1gstate.sav) on its own,
// for modders who edit saves by hand.

#include "patcher/save_checksum.h"

#include <filesystem>

namespace patcher {

// The checksum the save holds in its last four bytes.
SaveChecksumValue StoredSaveChecksum(const std::filesystem::path& save);

// The checksum of everything but the last four bytes, as the patch run
// computes it. Nothing is written.
SaveChecksumValue ComputeSaveChecksum(const std::filesystem::path& save);

// Renews the checksum the way the patch run does, but through a copy
// beside the save that is complete and flushed before it takes the save's
// name, under the lock of its folder; what an interrupted run left in the
// folder is put right first and said through `messages`. A file shorter
// than a game save, or plainly something else (a Windows executable, a WAD
// archive, a copy kept as NAME.bak, .orig or .new), is refused
// (platform::FileError) and left alone.
// Returns the new checksum.
SaveChecksumValue FixSaveChecksum(const std::filesystem::path& save, platform::MessageSink& messages);

}  // namespace patcher
