#pragma once

// The game as shipped, kept once beside its files: each *.wad, GP4.exe and
// the save f1gstate.sav of a game folder is copied to NAME.orig, which
// nothing overwrites afterwards, so that the game can always go back to it,
// however many installs came between. Both the copy and the way back
// replace files as an install does (a complete, flushed new file renamed
// into place) and hold the folder's lock.

#include "platform/folder_lock.h"
#include "platform/message_sink.h"

#include <filesystem>
#include <vector>

namespace game {

// NAME.orig beside `file` (in another case when there is one in that case).
std::filesystem::path OriginalPathOf(const std::filesystem::path& file);

// The files of `folder` a snapshot keeps, in name order.
std::vector<std::filesystem::path> SnapshotFiles(const std::filesystem::path& folder);

// The game files of `folder` that have their NAME.orig, in name order;
// the game file itself may be missing.
std::vector<std::filesystem::path> KeptFiles(const std::filesystem::path& folder);

struct SnapshotStep {
    std::filesystem::path file;
    bool copied;  // false: NAME.orig was there already and stays as it is
};

// Copies every file of SnapshotFiles that has no NAME.orig yet, under the
// lock `lock` of its folder, after putting right what an interrupted run
// left beside it (said through `messages`).
std::vector<SnapshotStep> TakeSnapshot(const platform::FolderLock& lock, platform::MessageSink& messages);

// Puts NAME.orig's bytes back as `file` under `lock`, the lock of its
// folder, unless `file` holds them already; NAME.orig stays. Returns
// whether `file` was written. Throws platform::FileError when there is no
// NAME.orig, and DamagedArchive for an archive whose kept copy is damaged;
// `file` is then left as it is.
bool RestoreOriginal(const platform::FolderLock& lock, const std::filesystem::path& file,
                     platform::MessageSink& messages);

// True when `folder` keeps any original (a NAME.orig of one of its game
// files). Throws platform::FileError when the folder cannot be read.
bool HasSnapshot(const std::filesystem::path& folder);

}  // namespace game
