#pragma once

// The game a command works on: the folder or executable named on the
// command line, else the one the game's registry entry records, taken as
// the windows take it. A folder taken from the registry is said on
// stderr, so that standard output stays the command's own.

#include "game/game_folder.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>

namespace cli {

// The `value` of `option` when it was given, else the registered folder as
// the installer window takes it. Throws a usage error when there is neither,
// and, before anything else is tried, a FileError that says so when the
// folder is not there or is a file.
std::string GameFolderFor(const CLI::Option& option, const std::string& value);

// The `value` of `option` (--exe) when it was given, else GP4.exe of the
// registered folder as the patcher window finds it (only when GP4.exe lies
// there). Throws a usage error when there is neither.
std::string GameExeFor(const CLI::Option& option, const std::string& value);

// The game folder `game` names (a folder text as --game or a path box
// gives it), as the installer's window keeps it: the folder text and a
// "\". A relative folder counts from where gp4mod was started, and is
// named in full in messages.
game::GameFolder GameFolderNamed(const std::string& game);

// Said once by a run that changed the game in `folder` when it has no kept
// originals: how to keep them, on stderr. An install asks before it keeps
// the archives it changes.
void SuggestSnapshot(const game::GameFolder& folder, bool always = false);
void SuggestSnapshot(const std::filesystem::path& folder);

}  // namespace cli
