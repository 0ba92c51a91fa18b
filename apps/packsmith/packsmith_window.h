#pragma once

// The packsmith window: lists the package files of its folder by title,
// shows the chosen one and installs it into the game folder. Written once
// over the controls and the desktop that a backend hands it.

#include "installer/package_file.h"
#include "platform/folder_search.h"
#include "ui/control_factory.h"
#include "ui/controls.h"
#include "ui/desktop.h"
#include "ui/program_starter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace packsmith {

class PacksmithWindow {
public:
    // Makes the window as designed and runs StartUp, which may end the
    // program before the window shows. `packageFolder` is the folder of the
    // package files and their sources: the working folder at the program's
    // start, which a dialog may change later.
    PacksmithWindow(ui::ControlFactory& factory, ui::Desktop& desktop, std::filesystem::path packageFolder);
    PacksmithWindow(const PacksmithWindow&) = delete;
    PacksmithWindow& operator=(const PacksmithWindow&) = delete;

    // The game folder the install puts in front of every archive name:
    // always the path box's text followed by "\".
    const std::string& GameFolder() const { return gameFolder_; }

private:
    void StartUp();
    void PackagePicked(int row);
    void GamePathChanged();
    void InstallClicked();

    // The row of a package file: its title and its name.
    static ui::ColumnListBox::Row RowOf(const platform::FoundEntry& file);
    // Adds the row of a package file, or reports why it could not be read.
    void AddPackageRow(platform::FoundEntry file);
    // Some of the titles of the rows below the first screenful, once it
    // showed; true while more wait.
    bool AddWaitingTitles();
    // The list's height for `rows` rows, on this screen.
    int ListHeight(int rows);
    void ShowListing(int rows);
    void ShowChosen();
    // What the Chosen state shows and the Listing state hides.
    void ShowChosenControls(bool visible);

    ui::Desktop& desktop_;
    const std::filesystem::path packageFolder_;
    ui::Window& window_;
    ui::ColumnListBox& packageList_;
    ui::Label& authorLabel_;
    ui::PathBox& gamePathBox_;
    ui::ProgressMeter& progressMeter_;
    ui::Button& installButton_;
    ui::Label& creditLabel_;
    ui::ProgramStarter followUpProgram_;

    installer::PackageFile model_;
    std::string gameFolder_;
    // The package file of each row, in the list's order; the rows from
    // firstWaitingRow_ on still show their files' names for titles.
    std::vector<platform::FoundEntry> packages_;
    int firstWaitingRow_ = 0;
    bool readingTitles_ = false;
};

}  // namespace packsmith
