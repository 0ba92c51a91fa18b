#include "installer/installer_window.h"

#include "installer/archive_rebuild.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/folder_search.h"
#include "platform/game_install.h"
#include "platform/native_folder.h"
#include "ui/column_text.h"
#include "ui/handler_guard.h"
#include "ui/window_size.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace installer {

namespace {

using ui::Rect;

constexpr ui::WindowBorder kBorder = ui::WindowBorder::ToolWindow;
constexpr int kListingWidth = 329;
constexpr int kRowHeight = 15;
// The listing window is this much taller than its list.
constexpr int kListingFrame = 43;
constexpr ui::Size kChosenSize{593, 164};

const ui::WindowDesign kMainform{"mainform", "Packsmith", {585, 137}, kBorder, false, {"MS Sans Serif", 8}};

// The meter as the install run drives it.
class MeterProgress : public ProgressSink {
public:
    explicit MeterProgress(ui::ProgressMeter& meter) : meter_(meter) {}
    void SetMaximum(std::int32_t maximum) override { meter_.SetMaximum(maximum); }
    void Step() override { meter_.SetValue(meter_.Value() + 1); }
    void Reset() override { meter_.SetValue(0); }

private:
    ui::ProgressMeter& meter_;
};

}  // namespace

Tmainform::Tmainform(ui::ControlFactory& factory, ui::Desktop& desktop, std::filesystem::path packageFolder)
    : desktop_(desktop),
      packageFolder_(std::move(packageFolder)),
      mainform(factory.MakeWindow(kMainform)),
      tex_instype(factory.MakeColumnListBox(
          mainform, {"tex_instype", Rect{8, 8, 305, 121}, ""},
          {15, kRowHeight, {{"Make a choice", 360, true}, {"filename", 50, false}}})),
      lbl_author(factory.MakeLabel(mainform, {"lbl_author", Rect{8, 8, 569, 57}, ""}, {.wordWrap = true})),
      lbl_gp4path(factory.MakePathBox(mainform, {"lbl_gp4path", Rect{8, 72, 569, 17}, "Grand Prix 4 Path..."})),
      pb(factory.MakeProgressMeter(mainform, {"pb", Rect{8, 96, 464, 17}, ""})),
      btn_install(factory.MakeButton(mainform, {"btn_install", Rect{480, 96, 97, 17}, "Install"})),
      lbl_web(factory.MakeLabel(
          mainform,
          {"lbl_web", Rect{8, 120, 569, 17},
           "Packsmith installs Grand Prix 4 mod packages - keep the .bak files to undo an install"},
          {.centred = true})),
      app(desktop) {
    // Set after the controls are made, so that the design's text is no
    // change of the path box.
    tex_instype.onClick = ui::Guarded(desktop_, [this] { tex_instypeClick(); });
    lbl_gp4path.onChange = ui::Guarded(desktop_, [this] { lbl_gp4pathChange(); });
    lbl_gp4path.onBrowse = ui::Guarded(desktop_, [this] {
        if (const std::optional<std::string> folder = desktop_.ChooseFolder(lbl_gp4path.Text()))
            lbl_gp4path.SetText(*folder);
    });
    btn_install.onClick = ui::Guarded(desktop_, [this] { btn_installClick(); });
    mainform.onShown = ui::Guarded(desktop_, [this] { AddWaitingTitles(); });

    ui::RunGuarded(desktop_, [this] { FormCreate(); });
}

void Tmainform::FormCreate() {
    ShowChosenControls(false);

    if (const std::optional<std::string> folder = platform::RegisteredGameFolder()) lbl_gp4path.SetText(*folder);

    std::vector<platform::FoundEntry> packageFiles;
    for (platform::FoundEntry& entry : platform::FindEntries("*.wii", packageFolder_))
        if (!entry.isFolder) packageFiles.push_back(std::move(entry));
    if (packageFiles.empty()) {
        desktop_.ShowMessage("No installation infomation file found!");
        desktop_.EndProgram(0);
        return;
    }

    tex_instype.Clear();
    // The rows the list shows at first get their titles now; the others
    // wait, named by their files, until the window has been painted.
    const int shownRows = (ListHeight(static_cast<int>(packageFiles.size())) - 32 + kRowHeight - 1) / kRowHeight;
    auto file = packageFiles.begin();
    for (; file != packageFiles.end() && tex_instype.RowCount() < shownRows; ++file) AddPackageRow(*file);
    firstWaitingRow_ = tex_instype.RowCount();
    for (; file != packageFiles.end(); ++file) {
        tex_instype.AddRow(ui::WithColumn(file->name, 1, file->name));
        waitingTitles_.push_back(std::move(*file));
    }
    tex_instype.SetItemIndex(-1);
    ShowListing(tex_instype.RowCount());
}

void Tmainform::AddPackageRow(const platform::FoundEntry& file) {
    // A damaged package file is reported and left out; the others still
    // get their rows.
    ui::RunGuarded(desktop_, [&] {
        tex_instype.AddRow(ui::WithColumn(platform::AnsiToUtf8(ReadPackageTitle(file.path)), 1, file.name));
    });
}

void Tmainform::AddWaitingTitles() {
    // The waiting rows lie below the list's height, which stays as it is.
    int row = firstWaitingRow_;
    for (const platform::FoundEntry& file : waitingTitles_) {
        const bool read = ui::RunGuarded(desktop_, [&] {
            tex_instype.SetRowText(row, ui::WithColumn(platform::AnsiToUtf8(ReadPackageTitle(file.path)), 1, file.name));
        });
        if (read) ++row;
        else tex_instype.RemoveRow(row);
    }
    waitingTitles_.clear();
}

void Tmainform::tex_instypeClick() {
    LoadPackage(platform::ResolveWindowsPath(tex_instype.Column(tex_instype.ItemIndex(), 1), packageFolder_), model_);
    model_.sourceFolder = packageFolder_;
    mainform.SetTitle(platform::AnsiToUtf8(model_.title));
    lbl_author.SetText(platform::AnsiToUtf8(model_.author));
    app.SetCommand(platform::AnsiToUtf8(model_.command));

    gameFolder_ = lbl_gp4path.Text() + '\\';

    for (const std::string& missing : FindMissingSources(model_))
        desktop_.ShowMessage(kMissingFileText + platform::ShownPath(platform::AnsiToUtf8(missing)));

    ShowChosen();
}

void Tmainform::lbl_gp4pathChange() { gameFolder_ = lbl_gp4path.Text() + '\\'; }

void Tmainform::btn_installClick() {
    MeterProgress progress(pb);
    ui::DesktopMessages messages(desktop_);
    try {
        InstallPackage(model_, gameFolder_, progress, messages);
    } catch (const MissingArchive& missing) {
        desktop_.ShowMessage(kMissingFileText + platform::ShownPath(missing.ArchivePath()));
        desktop_.EndProgram(0);
        return;
    }
    desktop_.ShowMessage("Installation Done!");

    // The command comes from a downloaded package: the user sees it and
    // decides whether it runs.
    if (!app.Command().empty() &&
        desktop_.AskYesNo("The package asks to start this command:\n\n" + app.Command() +
                          "\n\nStart it now?"))
        app.Execute();

    ReleaseTargets(model_);
}

void Tmainform::ShowChosenControls(bool visible) {
    for (ui::Control* control : std::initializer_list<ui::Control*>{&btn_install, &lbl_author, &lbl_gp4path, &lbl_web, &pb})
        control->SetVisible(visible);
}

int Tmainform::ListHeight(int rows) {
    // The window grows with the list up to the screen's height; a list of
    // more rows than that scrolls, so that no package lies off the screen.
    const int tallest = std::max(desktop_.AvailableArea().height - kListingFrame, kRowHeight + 32);
    return std::min(rows * kRowHeight + 32, tallest);
}

void Tmainform::ShowListing(int rows) {
    const int listHeight = ListHeight(rows);
    Rect list = tex_instype.Bounds();
    list.height = listHeight;
    tex_instype.SetBounds(list);
    ui::SetOuterSize(mainform, kBorder, {kListingWidth, listHeight + kListingFrame});
}

void Tmainform::ShowChosen() {
    ShowChosenControls(true);
    tex_instype.SetVisible(false);
    ui::SetOuterSize(mainform, kBorder, kChosenSize);
    // The folder to check comes next, then its "..." and Install.
    mainform.SetActiveControl(lbl_gp4path);
}

}  // namespace installer
