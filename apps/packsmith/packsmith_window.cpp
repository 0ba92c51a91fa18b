#include "apps/packsmith/packsmith_window.h"

#include "game/install.h"
#include "installer/install_errors.h"
#include "installer/progress_sink.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/folder_search.h"
#include "platform/game_install.h"
#include "platform/native_folder.h"
#include "ui/handler_guard.h"
#include "ui/window_size.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace packsmith {

namespace {

using ui::Rect;

constexpr ui::WindowBorder kBorder = ui::WindowBorder::ToolWindow;
constexpr int kListingWidth = 329;
constexpr int kRowHeight = 15;
const char* const kChooseGameFolder =
    "Choose the folder of Grand Prix 4: the one that holds GP4.exe and the game's .wad archives.";

// The titles read each time the message loop has nothing waiting.
constexpr int kTitlesAtOnce = 25;
// The listing window is this much taller than its list.
constexpr int kListingFrame = 43;
constexpr ui::Size kChosenSize{593, 164};

// Centred on the screen, as desktops place a new window.
const ui::WindowDesign kWindowDesign{"mainform", "Packsmith", {585, 137}, kBorder, true, {"MS Sans Serif", 8}};

// The meter as the install run drives it.
class MeterProgress : public installer::ProgressSink {
public:
    explicit MeterProgress(ui::ProgressMeter& meter) : meter_(meter) {}
    void SetMaximum(std::int32_t maximum) override { meter_.SetMaximum(maximum); }
    void Step() override { meter_.SetValue(meter_.Value() + 1); }
    void Reset() override { meter_.SetValue(0); }

private:
    ui::ProgressMeter& meter_;
};

}  // namespace

PacksmithWindow::PacksmithWindow(ui::ControlFactory& factory, ui::Desktop& desktop, std::filesystem::path packageFolder)
    : desktop_(desktop),
      packageFolder_(std::move(packageFolder)),
      window_(factory.MakeWindow(kWindowDesign)),
      packageList_(factory.MakeColumnListBox(
          window_, {"tex_instype", Rect{8, 8, 305, 121}, ""},
          {15, kRowHeight, {{"Make a choice", 360, true}, {"filename", 50, false}}})),
      authorLabel_(factory.MakeLabel(window_, {"lbl_author", Rect{8, 8, 569, 57}, ""}, {.wordWrap = true})),
      gamePathBox_(factory.MakePathBox(window_, {"lbl_gp4path", Rect{8, 72, 569, 17}, "Grand Prix 4 Path..."})),
      progressMeter_(factory.MakeProgressMeter(window_, {"pb", Rect{8, 96, 464, 17}, ""})),
      installButton_(factory.MakeButton(window_, {"btn_install", Rect{480, 96, 97, 17}, "Install"})),
      creditLabel_(factory.MakeLabel(
          window_,
          {"lbl_web", Rect{8, 120, 569, 17},
           "Packsmith installs Grand Prix 4 mod packages - keep the .bak files to undo an install"},
          {.centred = true})),
      followUpProgram_(desktop) {
    // Set after the controls are made, so that the design's text is no
    // change of the path box.
    packageList_.onPick = [this](int row) { ui::RunGuarded(desktop_, [this, row] { PackagePicked(row); }); };
    gamePathBox_.onChange = ui::Guarded(desktop_, [this] { GamePathChanged(); });
    gamePathBox_.onBrowse = ui::Guarded(desktop_, [this] {
        if (const std::optional<std::string> folder = desktop_.ChooseFolder(kChooseGameFolder, gamePathBox_.Text()))
            gamePathBox_.SetText(*folder);
    });
    installButton_.onClick = ui::Guarded(desktop_, [this] { InstallClicked(); });
    window_.onIdle = [this] { return AddWaitingTitles(); };

    ui::RunGuarded(desktop_, [this] { StartUp(); });
}

void PacksmithWindow::StartUp() {
    ShowChosenControls(false);

    ui::DesktopMessages problems(desktop_);
    if (const std::optional<std::string> folder = platform::RegisteredGameFolder(problems))
        gamePathBox_.SetText(*folder);

    std::vector<platform::FoundEntry> packageFiles;
    for (platform::FoundEntry& entry : platform::FindEntries("*.wii", packageFolder_))
        if (!entry.isFolder) packageFiles.push_back(std::move(entry));
    if (packageFiles.empty()) {
        desktop_.ShowMessage("No installation infomation file found!");
        desktop_.EndProgram(0);
        return;
    }

    packageList_.Clear();
    // The rows the list shows at first get their titles now; the others
    // wait, named by their files, until the window has been painted.
    const int shownRows = (ListHeight(static_cast<int>(packageFiles.size())) - 32 + kRowHeight - 1) / kRowHeight;
    auto file = packageFiles.begin();
    for (; file != packageFiles.end() && packageList_.RowCount() < shownRows; ++file) AddPackageRow(std::move(*file));
    firstWaitingRow_ = packageList_.RowCount();
    for (; file != packageFiles.end(); ++file) {
        packageList_.AddRow({file->name, file->name});
        packages_.push_back(std::move(*file));
    }
    packageList_.SetItemIndex(-1);
    ShowListing(packageList_.RowCount());
}

ui::ColumnListBox::Row PacksmithWindow::RowOf(const platform::FoundEntry& file) {
    return {platform::AnsiToUtf8(installer::ReadPackageTitle(file.path)), file.name};
}

void PacksmithWindow::AddPackageRow(platform::FoundEntry file) {
    // A damaged package file is reported and left out; the others still
    // get their rows.
    ui::RunGuarded(desktop_, [&] {
        packageList_.AddRow(RowOf(file));
        packages_.push_back(std::move(file));
    });
}

bool PacksmithWindow::AddWaitingTitles() {
    // The box of a damaged file runs a message loop of its own, which may
    // come back here: the titles go on once it is closed.
    if (readingTitles_) return true;
    readingTitles_ = true;
    // The waiting rows lie below the list's height, which stays as it is.
    for (int read = 0; read < kTitlesAtOnce && static_cast<std::size_t>(firstWaitingRow_) < packages_.size(); ++read) {
        const auto row = static_cast<std::size_t>(firstWaitingRow_);
        if (ui::RunGuarded(desktop_, [&] { packageList_.SetRow(firstWaitingRow_, RowOf(packages_[row])); })) {
            ++firstWaitingRow_;
        } else {
            packageList_.RemoveRow(firstWaitingRow_);
            packages_.erase(packages_.begin() + static_cast<std::ptrdiff_t>(row));
        }
    }
    readingTitles_ = false;
    return static_cast<std::size_t>(firstWaitingRow_) < packages_.size();
}

void PacksmithWindow::PackagePicked(int row) {
    // The file the folder search found for the row, whatever its name holds.
    installer::LoadPackage(packages_.at(static_cast<std::size_t>(row)).path, model_);
    // The list is gone from now on: the titles still waiting are not read.
    firstWaitingRow_ = static_cast<int>(packages_.size());
    model_.sourceFolder = packageFolder_;
    window_.SetTitle(platform::AnsiToUtf8(model_.title));
    authorLabel_.SetText(platform::AnsiToUtf8(model_.author));
    followUpProgram_.SetCommand(platform::AnsiToUtf8(model_.command));

    gameFolder_ = gamePathBox_.Text() + '\\';

    for (const std::string& missing : installer::FindMissingSources(model_))
        desktop_.ShowMessage(installer::kMissingFileText + platform::ShownPath(platform::AnsiToUtf8(missing)));

    ShowChosen();
}

void PacksmithWindow::GamePathChanged() { gameFolder_ = gamePathBox_.Text() + '\\'; }

void PacksmithWindow::InstallClicked() {
    MeterProgress progress(progressMeter_);
    ui::DesktopMessages messages(desktop_);
    platform::CommitReceipt installed;
    try {
        installed = game::InstallPackage(model_, game::GameFolder::FromText(gameFolder_), progress, messages);
    } catch (const installer::MissingArchive& missing) {
        desktop_.ShowMessage(installer::kMissingFileText + platform::ShownPath(missing.ArchivePath()));
        desktop_.EndProgram(0);
        return;
    }
    // The box may stay open for long: the game folder is let go as it shows.
    installed = {};
    desktop_.ShowMessage("Installation Done!");

    // The command comes from a downloaded package: the user sees it and
    // decides whether it runs. One that cannot start ends in the error box,
    // and the install is over all the same.
    if (!followUpProgram_.Command().empty() &&
        desktop_.AskYesNo("The package asks to start this command:\n\n" + followUpProgram_.Command() +
                          "\n\nStart it now?"))
        ui::RunGuarded(desktop_, [this] { followUpProgram_.Execute(); });

    installer::ReleaseTargets(model_);
}

void PacksmithWindow::ShowChosenControls(bool visible) {
    for (ui::Control* control : std::initializer_list<ui::Control*>{&installButton_, &authorLabel_, &gamePathBox_,
                                                                    &creditLabel_, &progressMeter_})
        control->SetVisible(visible);
}

int PacksmithWindow::ListHeight(int rows) {
    // The window grows with the list up to the screen's height; a list of
    // more rows than that scrolls, so that no package lies off the screen.
    const int tallest = std::max(desktop_.AvailableArea().height - kListingFrame, kRowHeight + 32);
    return std::min(rows * kRowHeight + 32, tallest);
}

void PacksmithWindow::ShowListing(int rows) {
    const int listHeight = ListHeight(rows);
    Rect list = packageList_.Bounds();
    list.height = listHeight;
    packageList_.SetBounds(list);
    ui::SetOuterSize(window_, kBorder, {kListingWidth, listHeight + kListingFrame});
}

void PacksmithWindow::ShowChosen() {
    ShowChosenControls(true);
    packageList_.SetVisible(false);
    ui::SetOuterSize(window_, kBorder, kChosenSize);
    // The folder to check comes next, then its "..." and Install.
    window_.SetActiveControl(gamePathBox_);
}

}  // namespace packsmith
