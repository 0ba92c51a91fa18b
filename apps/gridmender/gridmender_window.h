#pragma once

// Gridmender's one window: it finds the game, lists the team settings files
// of its folder with a summary of what each installs, shows the optional
// picture, and installs the chosen file into the game. Written once over
// the controls and the desktop that a backend hands it.

#include "patcher/team_settings.h"
#include "platform/folder_search.h"
#include "platform/message_sink.h"
#include "ui/align_layout.h"
#include "ui/control_factory.h"
#include "ui/controls.h"
#include "ui/desktop.h"
#include "ui/open_dialog.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace gridmender {

class GridmenderWindow {
public:
    // Makes the window as designed and runs StartUp; an error of the
    // start-up is shown and the window opens anyway. `settingsFolder` is the
    // folder of the settings files, their texts and the picture: the working
    // folder at the program's start, which a dialog may change later.
    GridmenderWindow(ui::ControlFactory& factory, ui::Desktop& desktop, std::filesystem::path settingsFolder);
    GridmenderWindow(const GridmenderWindow&) = delete;
    GridmenderWindow& operator=(const GridmenderWindow&) = delete;

    // The names of the entries matching `mask` in the folder `prefix` (a
    // folder path ending in "\", or empty for `base`; a relative prefix
    // counts from `base`), each with the prefix in front. Matching folders
    // are searched with the same mask when `descend` is set, else listed
    // when `includeFolders` is set; with `includeFolders` the prefix itself
    // comes last.
    static std::vector<std::string> ListFiles(const std::string& prefix, const std::string& mask, bool descend,
                                              bool includeFolders, const std::filesystem::path& base);
    // The same, each name with the entry found for it.
    struct Listed {
        std::string name;
        std::filesystem::path found;
    };
    static std::vector<Listed> ListEntries(const std::string& prefix, const std::string& mask, bool descend,
                                           bool includeFolders, const std::filesystem::path& base);

private:
    // The game's folder without a trailing "\", or empty when the registry
    // names none or no GP4.exe lies there; a registry that cannot be read
    // is told in a box.
    std::string FindGameFolder();
    void StartUp();
    void InstallClicked();
    void BrowseClicked();
    void CloseClicked();

    void FillSummary();
    // Loads the settings file the settings box names, or is typed into it,
    // into the installs' model.
    void LoadSettings(const std::string& path);
    // The patch run of the installs' model into the game of the path box.
    void InstallSettings();

    void ShowPicture();
    void RealignControls();
    // The path box ends before the Browse button.
    void KeepPathBoxOffBrowse();
    void AddSummaryLines(std::vector<std::string>& lines);
    // Whether a file lies at a path text, as the folders read this start-up
    // say.
    bool FileExistsAt(const std::string& pathText);

    ui::Desktop& desktop_;
    const std::filesystem::path settingsFolder_;
    ui::Window& window_;
    ui::Picture& picture_;
    ui::Memo& summary_;
    ui::GroupBox& choiceGroup_;
    ui::Label& settingsLabel_;
    ui::ComboBox& settingsBox_;
    ui::Label& exePathLabel_;
    ui::Edit& exePathBox_;
    ui::Panel& buttonPanel_;
    ui::Button& installButton_;
    ui::Button& browseButton_;
    ui::Button& closeButton_;
    ui::OpenDialog exeDialog_;

    // The path box's width as the forms give it, before it is kept off
    // the Browse button.
    int exePathWidth_ = 0;
    ui::Align imageAlign_ = ui::Align::None;
    ui::Align memoAlign_ = ui::Align::None;
    // In the order of settingsBox_'s items.
    std::vector<Listed> listedFiles_;  // names in UTF-8, as shown
    // What the summary loads, each file laid over the ones before.
    patcher::TeamSettings summarySettings_;
    // What the installs load, each laid over the earlier installs of this
    // run; the summary's loads never reach it.
    patcher::TeamSettings installSettings_;
    // The files those installs loaded, in order: what the record titles a run by.
    std::vector<std::string> installedFiles_;
    std::map<std::string, platform::FolderFiles> folders_;
    ui::DesktopMessages messages_{desktop_};
};

}  // namespace gridmender
