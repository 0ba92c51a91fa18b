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

namespace installer {

class Tmainform {
public:
    // Makes the window as designed and runs FormCreate, which may end the
    // program before the window shows. `packageFolder` is the folder of the
    // package files and their sources: the working folder at the program's
    // start, which a dialog may change later.
    Tmainform(ui::ControlFactory& factory, ui::Desktop& desktop, std::filesystem::path packageFolder);
    Tmainform(const Tmainform&) = delete;
    Tmainform& operator=(const Tmainform&) = delete;

    // The game folder the install puts in front of every archive name:
    // always the path box's text followed by "\".
    const std::string& GameFolder() const { return gameFolder_; }

private:
    void FormCreate();
    void tex_instypeClick();
    void lbl_gp4pathChange();
    void btn_installClick();

    // Adds the row of a package file, or reports why it could not be read.
    void AddPackageRow(const platform::FoundEntry& file);
    void AddWaitingTitles();
    // The list's height for `rows` rows, on this screen.
    int ListHeight(int rows);
    void ShowListing(int rows);
    void ShowChosen();
    // What the Chosen state shows and the Listing state hides.
    void ShowChosenControls(bool visible);

    ui::Desktop& desktop_;
    const std::filesystem::path packageFolder_;
    ui::Window& mainform;
    ui::ColumnListBox& tex_instype;
    ui::Label& lbl_author;
    ui::PathBox& lbl_gp4path;
    ui::ProgressMeter& pb;
    ui::Button& btn_install;
    ui::Label& lbl_web;
    ui::ProgramStarter app;

    PackageFile model_;
    std::string gameFolder_;
    // Rows from firstWaitingRow_ on wait for these files' titles.
    int firstWaitingRow_ = 0;
    std::vector<platform::FoundEntry> waitingTitles_;
};

}  // namespace installer
