#pragma once

// The game folder a run works on, resolved once at the edge (from the path
// box, --game, the registry, or a game file named on its own) and passed
// on: it knows where each of its files is and where that file's backup is,
// spelt as the disk spells them, and reads each of its folders' names once.

#include "platform/file_system.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

// A file of the game folder as a run names it.
struct GameFile {
    std::string text;              // the game folder's text and the name, as messages compose it
    std::filesystem::path path;    // the file
    std::filesystem::path backup;  // NAME.bak beside it
};

class GameFolder {
public:
    // The folder a path box or --game names, Windows-style or native: a
    // drive letter maps, names match without regard to case. `text` may end
    // in "\" or not.
    static GameFolder FromText(std::string_view text);

    // The folder that holds the game file `fileText` names (a restore, a
    // save fix), and that file. A relative path counts from the working
    // folder.
    static GameFolder Holding(std::string_view fileText, GameFile& file);

    // The folder's text, ending in "\", as the install composes paths.
    const std::string& Text() const { return text_; }
    const std::filesystem::path& Path() const { return path_; }

    // The file `name` names below the folder ("cars.wad", "data\cars.wad",
    // UTF-8 text), with its backup.
    GameFile File(std::string_view name) const;

    // The folder's names, for a run that asks what it holds; read once.
    platform::PathResolver& Names() const { return names_; }

private:
    GameFolder(std::string text, std::filesystem::path path) : text_(std::move(text)), path_(std::move(path)) {}

    std::string text_;
    std::filesystem::path path_;
    mutable platform::PathResolver names_;
};

}  // namespace game
