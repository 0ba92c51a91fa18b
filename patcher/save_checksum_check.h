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

// Refuses (platform::FileError) a file to renew the checksum of that is
// shorter than a game save or plainly something else: a Windows executable,
// a WAD archive, a copy kept as NAME.bak, .orig or .new.
void RequireSaveToFix(const std::filesystem::path& save);

// Renews the checksum the way the patch run does, but through a copy
// beside the save that is complete and flushed before it takes the save's
// name. The caller holds the lock of its folder and has put right what
// interrupted runs left there (game::FixSaveChecksum). A file that
// RequireSaveToFix refuses is refused and left alone. Returns the new
// checksum.
SaveChecksumValue FixSaveChecksum(const std::filesystem::path& save);

}  // namespace patcher
