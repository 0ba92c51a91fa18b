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

namespace patcher {

class TForm1 {
public:
    // Makes the window as designed and runs FormCreate; an error of the
    // start-up is shown and the window opens anyway. `settingsFolder` is the
    // folder of the settings files, their texts and the picture: the working
    // folder at the program's start, which a dialog may change later.
    TForm1(ui::ControlFactory& factory, ui::Desktop& desktop, std::filesystem::path settingsFolder);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The names of the entries matching `mask` in the folder `prefix` (a
    // folder path ending in "\", or empty for `base`; a relative prefix
    // counts from `base`), each with the prefix in front. Matching folders
    // are searched with the same mask when `descend` is set, else listed
    // when `includeFolders` is set; with `includeFolders` the prefix itself
    // comes last.
    static std::vector<std::string> ListFilesEx(const std::string& prefix, const std::string& mask, bool descend,
                                                bool includeFolders, const std::filesystem::path& base);
    // The same, each name with the entry found for it.
    struct Listed {
        std::string name;
        std::filesystem::path found;
    };
    static std::vector<Listed> ListEntriesEx(const std::string& prefix, const std::string& mask, bool descend,
                                             bool includeFolders, const std::filesystem::path& base);
    // The game's folder without a trailing "\", or empty when the registry
    // names none or no GP4.exe lies there.
    static std::string FindGameFolder();

    void Displaytext();
    void Importcols(const std::string& path);
    void Exportcols();

    ui::TOpenDialog OpenDialog1;

private:
    void FormCreate();
    void LMDExportClick();
    void BrowseClick();
    void LMDButton1Click();

    void ShowPicture();
    void RealignControls();
    void AddSummaryLines(std::vector<std::string>& lines);
    // Whether a file lies at a path text, as the folders read this start-up
    // say.
    bool FileExistsAt(const std::string& pathText);

    ui::Desktop& desktop_;
    const std::filesystem::path settingsFolder_;
    ui::Window& Form1;
    ui::Picture& Image1;
    ui::Memo& Memo1;
    ui::GroupBox& GroupBox1;
    ui::Label& Label2;
    ui::ComboBox& ComboBox1;
    ui::Label& Label1;
    ui::Edit& LMDEdit;
    ui::Panel& Panel1;
    ui::Button& LMDExport;
    ui::Button& LMDButton2;
    ui::Button& LMDButton1;

    ui::Align imageAlign_ = ui::Align::None;
    ui::Align memoAlign_ = ui::Align::None;
    // In the order of ComboBox1's items.
    std::vector<Listed> listedFiles_;  // names in UTF-8, as shown
    // What the summary loads, each file laid over the ones before.
    patcher::TeamSettings summarySettings_;
    // What the installs load, each laid over the earlier installs of this
    // run; the summary's loads never reach it.
    patcher::TeamSettings TeamSettings;
    std::map<std::string, platform::FolderFiles> folders_;
    ui::DesktopMessages messages_{desktop_};
};

}  // namespace patcher
