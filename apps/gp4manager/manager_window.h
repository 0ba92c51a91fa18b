#pragma once

// The gp4manager window: lists every run the record of a game folder
// holds, a package install or a settings run, in the order they ran, shows
// what the run picked changed and what overrode it, and takes a run out of
// the game. Written once over the controls and the desktop that a backend
// hands it.

#include "apps/gp4manager/game_record.h"
#include "game/game_folder.h"
#include "game/installed.h"
#include "game/snapshot.h"
#include "ui/control_factory.h"
#include "ui/controls.h"
#include "ui/desktop.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gp4manager {

// The path box's text for a game folder named at start: whole, a relative
// one from `workingFolder`, so that the box names the folder wherever the
// program started.
std::string NamedFolderText(const std::filesystem::path& workingFolder, const std::string& named);

// The game folder a path box's text names, a relative one from
// `workingFolder`.
game::GameFolder FolderOfText(const std::filesystem::path& workingFolder, const std::string& text);

class ManagerWindow {
public:
    // Makes the window as designed and reads the record of the game folder
    // that `gameFolder` names (a relative one counts from `workingFolder`),
    // or, when none is named, of the game's registered folder.
    ManagerWindow(ui::ControlFactory& factory, ui::Desktop& desktop, std::filesystem::path workingFolder,
                  std::optional<std::string> gameFolder, GameRecord& record);
    ManagerWindow(const ManagerWindow&) = delete;
    ManagerWindow& operator=(const ManagerWindow&) = delete;

private:
    // What the window shows of the folder in the path box.
    enum class Showing {
        NoFolder,      // no folder named, or none there
        Archives,      // no record: the folder's archives, as shipped or changed
        Runs,          // the record's runs
        CannotTell,    // the record cannot be trusted or read: nothing that writes is offered
    };

    // The path box's first text: the folder named, shown whole, or the
    // registered one. Its record is read ahead while the controls are made.
    std::string FolderToStartOn(std::optional<std::string> gameFolder);
    void StartUp();
    void GamePathChanged();
    void BrowseClicked();
    void RowPicked(int row);
    void UninstallClicked();

    // Reads the folder of the path box again and shows what it holds.
    void ReadFolder();
    void ShowNoFolder(const std::string& text);
    void ShowArchives(std::vector<game::ArchiveLook> looks);
    void ShowRuns();
    void ShowCannotTell(const std::string& why);
    // Lays the window out for the state line's texts and the list's rows.
    void Lay(Showing showing, const std::vector<std::string>& stateLines, const std::vector<ui::ColumnListBox::Row>& rows);

    ui::Desktop& desktop_;
    GameRecord& record_;
    const std::filesystem::path workingFolder_;
    const std::string startingText_;
    ui::Window& window_;
    ui::ColumnListBox& runList_;
    ui::Button& uninstallButton_;
    ui::Button& closeButton_;
    ui::Label& gameLabel_;
    ui::PathBox& gamePathBox_;
    ui::Label& stateLabel_;
    ui::Memo& details_;
    ui::ProgressMeter& progressMeter_;

    Showing showing_ = Showing::NoFolder;
    // The path box's text the window shows, once it has been read.
    std::optional<std::string> shownText_;
    std::optional<game::GameFolder> folder_;
    game::InstalledList installed_;
    std::vector<game::ArchiveLook> archives_;
};

}  // namespace gp4manager
