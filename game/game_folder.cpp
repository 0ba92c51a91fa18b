#include "game/game_folder.h"

#include "platform/code_page.h"
#include "platform/file_commit.h"

namespace game {

GameFolder GameFolder::FromText(std::string_view text) {
    std::string folderText(text);
    if (folderText.empty() || (folderText.back() != '\\' && folderText.back() != '/')) folderText += '\\';
    return GameFolder(folderText, platform::ResolveWindowsPath(folderText));
}

GameFolder GameFolder::Holding(std::string_view fileText, GameFile& file) {
    // Found as the install finds the game's files: a drive letter maps, and
    // names match without regard to case.
    const auto path = platform::ExpandPath(platform::ResolveWindowsPath(fileText));
    GameFolder folder(platform::Utf8FromPath(path.parent_path()) + "\\", path.parent_path());
    file = folder.File(platform::Utf8FromPath(path.filename()));
    file.text = std::string(fileText);
    return folder;
}

GameFile GameFolder::File(std::string_view name) const {
    GameFile file;
    file.text = text_ + std::string(name);
    file.path = names_.ResolveBelow(path_, name);
    file.backup = platform::BackupPathOf(file.path, names_);
    return file;
}

}  // namespace game
