#pragma once

// The game as shipped, kept once beside its files: each *.wad, GP4.exe and
// the save f1gstate.sav of a game folder is copied to NAME.orig, which
// nothing overwrites afterwards, so that the game can always go back to it,
// however many installs came between. Both the copy and the way back
// replace files as an install does (a complete, flushed new file renamed
// into place) and hold the folder's lock. The save is the player's own: the
// way back to all of the kept files puts back only what the tools write in
// it, the teams' tyre codes.

#include "game/game_folder.h"
#include "platform/message_sink.h"

#include <filesystem>
#include <vector>

namespace game {

// NAME.orig beside `file` (in another case when there is one in that case),
// as `names` finds it.
std::filesystem::path OriginalPathOf(const std::filesystem::path& file, platform::PathResolver& names);
std::filesystem::path OriginalPathOf(const std::filesystem::path& file);

// The files of `folder` a snapshot keeps, in name order.
std::vector<std::filesystem::path> SnapshotFiles(const std::filesystem::path& folder);

// The game files of `folder` that have their NAME.orig, in name order;
// the game file itself may be missing.
std::vector<std::filesystem::path> KeptFiles(const std::filesystem::path& folder);

// True when `folder` keeps any original (a NAME.orig of one of its game
// files), as its names read once tell.
bool HasSnapshot(const GameFolder& folder);

struct SnapshotStep {
    std::filesystem::path file;
    bool copied;  // false: NAME.orig was there already and stays as it is
};

// Copies every file of SnapshotFiles that has no NAME.orig yet, under the
// lock of the folder, after putting right what interrupted runs left there
// (said through `messages`).
std::vector<SnapshotStep> TakeSnapshot(const GameFolder& folder, platform::MessageSink& messages);

// How a file went back to its kept original.
enum class Restored {
    AsKeptAlready,  // it held the kept bytes (for the save: tyre codes) already; nothing written
    Whole,          // the kept bytes were put back whole
    WholeKeepingCurrent,  // the kept save was put back whole, the save as it was kept as its backup
    TyreCodes,      // the save kept the player's progress; only the kept tyre codes went back in, checksum renewed
    SaveLeftAlone,  // the save, or its kept copy, is too short for a game save: left as it is
};

struct RestoreStep {
    std::filesystem::path file;
    Restored how;
};

// Puts NAME.orig's bytes back as `file` under the lock of its folder,
// unless `file` holds them already; NAME.orig stays. The save goes back
// whole, and the save as it was is kept as its backup f1gstate.sav.bak
// first. Throws platform::FileError when there is no NAME.orig, and
// DamagedArchive for an archive whose kept copy is damaged; `file` is then
// left as it is.
RestoreStep RestoreOriginal(const GameFolder& folder, const GameFile& file, platform::MessageSink& messages);

// Puts every kept original of `folder` back, all in one change: each
// file's kept bytes, but of the save only the teams' tyre codes (its
// checksum renewed), so that the player's progress stays. Throws
// platform::FileError when nothing is kept; on any failure every file is as
// it was.
std::vector<RestoreStep> RestoreAllOriginals(const GameFolder& folder, platform::MessageSink& messages);

}  // namespace game
