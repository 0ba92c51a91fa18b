/*
 * Shows what the record of one game folder holds and takes a picked run out of it. A new text in
 * the path box leads to ReadFolder, which drops what was held, reads the record and hands on to
 * one of the Show methods; each of these ends in Lay, which fills and places the controls.
 * showing_, installed_ and archives_ tell RowPicked and UninstallClicked what a row number stands
 * for, so they must match the rows last laid out. An uninstall ends in ReadFolder again, so that
 * the list follows the record.
 */
#include "apps/gp4manager/manager_window.h"

#include "apps/gp4manager/run_texts.h"
#include "apps/meter_progress.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/game_install.h"
#include "ui/handler_guard.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace gp4manager {

namespace {

using ui::Rect;

constexpr int kClientWidth = 585;
constexpr int kMargin = 8;
constexpr int kInnerWidth = kClientWidth - 2 * kMargin;
constexpr int kStateTop = 32;
constexpr int kLineHeight = 13;
// No more characters than this stand on a line of the state label, in the
// forms' font, whatever the letters.
constexpr int kCharactersPerLine = 88;
constexpr int kRowHeight = 15;
// The list is this much higher than its rows: the header and the frame,
// and a row's height to spare.
constexpr int kListFrame = 32;
constexpr int kDetailsHeight = 108;
constexpr int kButtonHeight = 21;
// The window's border and title bar, as the forms count a tool window's.
constexpr int kBorderHeight = 27;

const char* const kChooseGameFolder =
    "Choose the folder of Grand Prix 4: the one that holds GP4.exe and the game's .wad archives.";

const ui::WindowDesign kWindowDesign{
    "managerform", "GP4 Mod Manager", {kClientWidth, 300}, ui::WindowBorder::ToolWindow, true, {"MS Sans Serif", 8}};

// The columns take 548 of the list's 569 pixels.
const ui::ListBoxStyle kListStyle{
    15, kRowHeight, {{"No.", 32, false}, {"Title", 216, false}, {"Installed", 100, false}, {"Changed", 200, false}}};

// The lines a text of `characters` takes on the state label.
int LinesFor(const std::string& text) {
    // Counts characters, not bytes: in UTF-8 the bytes that continue a character have 10 as their
    // top bits and are passed over.
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    // Rounded up: 88 characters give 1 line, 89 give 2, and an empty text still gives 1.
    return std::max(1, static_cast<int>((characters + kCharactersPerLine - 1) / kCharactersPerLine));
}

bool IsFolder(const std::filesystem::path& path) {
    // With an error code, a path that cannot be looked at counts as no folder instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

// An empty text stays empty, so that it does not turn into the working folder.
std::string NamedFolderText(const std::filesystem::path& workingFolder, const std::string& named) {
    return platform::IsRelativePathText(named) && !named.empty()
               ? platform::Utf8FromPath(workingFolder / platform::PathFromUtf8(named))
               : named;
}

game::GameFolder FolderOfText(const std::filesystem::path& workingFolder, const std::string& text) {
    // A folder typed as it is named from the program's folder.
    return game::GameFolder::FromText(
        platform::IsRelativePathText(text) ? platform::Utf8FromPath(workingFolder) + "\\" + text : text);
}

// Members are set up in the order they are declared, so FolderToStartOn runs before the first
// control is made. It uses desktop_, record_ and workingFolder_, which must therefore stay
// declared ahead of startingText_.
ManagerWindow::ManagerWindow(ui::ControlFactory& factory, ui::Desktop& desktop, std::filesystem::path workingFolder,
                             std::optional<std::string> gameFolder, GameRecord& record)
    : desktop_(desktop),
      record_(record),
      workingFolder_(std::move(workingFolder)),
      startingText_(FolderToStartOn(std::move(gameFolder))),
      window_(factory.MakeWindow(kWindowDesign)),
      // Made in the order Tab goes through them.
      runList_(factory.MakeColumnListBox(window_, {"lst_runs", Rect{kMargin, kStateTop, kInnerWidth, 47}, ""},
                                         kListStyle)),
      uninstallButton_(factory.MakeButton(window_, {"btn_uninstall", Rect{400, 0, 85, kButtonHeight}, "Uninstall"})),
      closeButton_(factory.MakeButton(window_, {"btn_close", Rect{492, 0, 85, kButtonHeight}, "Close"})),
      gameLabel_(factory.MakeLabel(window_, {"lbl_game", Rect{kMargin, 10, 64, kLineHeight}, "Game folder:"}, {})),
      gamePathBox_(factory.MakePathBox(window_, {"pth_game", Rect{76, 8, kClientWidth - kMargin - 76, 17}, ""})),
      stateLabel_(factory.MakeLabel(window_, {"lbl_state", Rect{kMargin, kStateTop, kInnerWidth, kLineHeight}, ""},
                                    {.wordWrap = true})),
      details_(factory.MakeMemo(window_, {"mem_details", Rect{kMargin, 0, kInnerWidth, kDetailsHeight}, ""},
                                {.readOnly = true})),
      progressMeter_(factory.MakeProgressMeter(window_, {"pb", Rect{kMargin, 2, 384, 17}, ""})) {
    runList_.onPick = [this](int row) { ui::RunGuarded(desktop_, [this, row] { RowPicked(row); }); };
    // Takes the same way as the button, question included. The row handed over is not used, since
    // UninstallClicked asks the list for its own.
    runList_.onDelete = [this](int) { ui::RunGuarded(desktop_, [this] { UninstallClicked(); }); };
    uninstallButton_.onClick = ui::Guarded(desktop_, [this] { UninstallClicked(); });
    closeButton_.onClick = [this] { window_.Close(); };
    gamePathBox_.onChange = ui::Guarded(desktop_, [this] { GamePathChanged(); });
    gamePathBox_.onBrowse = ui::Guarded(desktop_, [this] { BrowseClicked(); });

    // The handlers are set by now, so a change that StartUp makes to the path box can already
    // reach GamePathChanged.
    ui::RunGuarded(desktop_, [this] { StartUp(); });
}

std::string ManagerWindow::FolderToStartOn(std::optional<std::string> gameFolder) {
    std::string text;
    ui::RunGuarded(desktop_, [&] {
        if (gameFolder) {
            text = NamedFolderText(workingFolder_, *gameFolder);
        } else {
            ui::DesktopMessages problems(desktop_);
            // With no registered folder the text stays empty, and the window opens asking for a
            // folder.
            text = platform::RegisteredGameFolder(problems).value_or("");
        }
        // ReadFolder makes its folder from the same text by the same function, so its Read finds
        // the folder that was read ahead. A difference between the two would waste that read.
        if (!text.empty()) record_.ReadAhead(FolderOfText(workingFolder_, text));
    });
    return text;
}

void ManagerWindow::StartUp() {
    gamePathBox_.SetText(startingText_);
    // Setting the text may already have read the folder through onChange, and then nothing is left
    // to do. shownText_ has no value before the first read and so differs even from an empty text,
    // which makes sure that something is shown.
    if (shownText_ != startingText_) ReadFolder();
    // The keys start in the list, with no row marked; in the path box when
    // there is nothing to list.
    if (runList_.RowCount() > 0) window_.SetActiveControl(runList_);
    else window_.SetActiveControl(gamePathBox_);
}

void ManagerWindow::GamePathChanged() {
    // The list follows the box at once, but reads a folder once for a text.
    if (shownText_ != gamePathBox_.Text()) ReadFolder();
}

// Asks for no read itself: that is left to the box's onChange. When no folder is chosen, the box
// and the list stay as they are.
void ManagerWindow::BrowseClicked() {
    if (const std::optional<std::string> folder = desktop_.ChooseFolder(kChooseGameFolder, gamePathBox_.Text()))
        gamePathBox_.SetText(*folder);
}

void ManagerWindow::ReadFolder() {
    const std::string text = gamePathBox_.Text();
    // Noted before the read, so that a text whose folder is missing or unreadable counts as shown
    // too and is not tried again by GamePathChanged.
    shownText_ = text;
    // What was held of the former folder goes before anything can return or throw, so that no run
    // of it can be picked or taken out under the new text.
    folder_.reset();
    installed_ = {};
    archives_.clear();
    if (text.empty()) return ShowNoFolder(kChooseGameFolder);
    game::GameFolder folder = FolderOfText(workingFolder_, text);
    if (!IsFolder(folder.Path())) return ShowNoFolder("There is no folder " + text + ". " + kChooseGameFolder);
    // folder_ keeps its value even when the read below fails; then it is showing_ that stops
    // UninstallClicked.
    folder_ = std::move(folder);
    try {
        ui::DesktopMessages messages(desktop_);
        installed_ = record_.Read(*folder_, messages);
        switch (installed_.state) {
        case game::InstalledList::State::NoRecord: return ShowArchives(record_.LookAtArchives(*folder_));
        case game::InstalledList::State::Read: return ShowRuns();
        case game::InstalledList::State::Unreadable: return ShowCannotTell(installed_.problem);
        }
    } catch (const std::exception& error) {
        // Another run holding the folder, a folder that cannot be read:
        // said where the list would be, and nothing is offered.
        return ShowCannotTell(error.what());
    }
}

void ManagerWindow::ShowNoFolder(const std::string& text) { Lay(Showing::NoFolder, {text}, {}); }

void ManagerWindow::ShowArchives(std::vector<game::ArchiveLook> looks) {
    // Row i of the list is archives_[i], an order RowPicked relies on.
    archives_ = std::move(looks);
    std::vector<ui::ColumnListBox::Row> rows;
    for (const game::ArchiveLook& look : archives_) rows.push_back(ArchiveRow(look));
    const std::string state =
        archives_.empty()
            ? std::string("Nothing has been installed here by these tools, and the folder holds no .wad archive. ") +
                  kChooseGameFolder
            : "Nothing has been installed here by these tools yet. The game's archives:";
    Lay(Showing::Archives, {state}, rows);
}

void ManagerWindow::ShowRuns() {
    std::vector<std::string> lines;
    // The drift lines stand in the state label whether or not there are runs. With no runs, a
    // sentence saying so goes ahead of them; the hint to pick a run appears only when there are
    // runs and no drift.
    for (const game::DriftLine& drift : installed_.drift) lines.push_back(drift.text);
    if (installed_.runs.empty())
        lines.insert(lines.begin(), "Nothing that these tools installed is in the game now.");
    else if (lines.empty())
        lines.push_back("Pick a run to see what it changed; Uninstall takes it out of the game.");
    std::vector<ui::ColumnListBox::Row> rows;
    // Row i must be installed_.runs[i]: RowPicked and UninstallClicked use the row as the index.
    // Sorting or leaving out rows here would take out the wrong run.
    for (const game::InstalledRun& run : installed_.runs) rows.push_back(RunRow(run));
    Lay(Showing::Runs, lines, rows);
}

void ManagerWindow::ShowCannotTell(const std::string& why) { Lay(Showing::CannotTell, {why}, {}); }

// Works from the top down: the state label's height sets where the list begins, the list's height
// sets where the details and buttons go, and the window is then made to fit.
void ManagerWindow::Lay(Showing showing, const std::vector<std::string>& stateLines,
                        const std::vector<ui::ColumnListBox::Row>& rows) {
    showing_ = showing;
    std::string state;
    int lines = 0;
    for (const std::string& line : stateLines) {
        state += (state.empty() ? "" : "\n") + line;
        // Each text begins a line of its own and is counted alone: texts of 100 and 30 characters
        // take 2 + 1 lines, so the label becomes 39 pixels high.
        lines += LinesFor(line);
    }
    stateLabel_.SetText(state);
    stateLabel_.SetBounds({kMargin, kStateTop, kInnerWidth, lines * kLineHeight});

    runList_.Clear();
    runList_.AddRows(rows);
    // No row is marked after a new layout, so ItemIndex is negative and UninstallClicked does
    // nothing until a run is picked.
    runList_.SetItemIndex(-1);
    details_.SetLines({});

    // The list is as high as its rows, up to the screen's height; then it
    // scrolls.
    const int listTop = kStateTop + lines * kLineHeight + 6;
    // The details, the buttons and three margins: 153 pixels.
    const int below = kMargin + kDetailsHeight + kMargin + kButtonHeight + kMargin;
    // What the screen leaves for the list. With one state line the list begins at 51, so an area
    // 600 high leaves 600 - 27 - 51 - 153 = 369. It is never less than one row's 47, even if the
    // window then outgrows the screen.
    const int tallest = std::max(desktop_.AvailableArea().height - kBorderHeight - listTop - below, kRowHeight + kListFrame);
    // Ten rows ask for 10 * 15 + 32 = 182 pixels, and an empty list gets the height of one row.
    // With 369 to be had, 22 rows still fit at 362, while 23 would need 377 and are cut to 369.
    const int listHeight = std::min(std::max(static_cast<int>(rows.size()), 1) * kRowHeight + kListFrame, tallest);
    runList_.SetBounds({kMargin, listTop, kInnerWidth, listHeight});
    const int detailsTop = listTop + listHeight + kMargin;
    details_.SetBounds({kMargin, detailsTop, kInnerWidth, kDetailsHeight});
    const int buttonsTop = detailsTop + kDetailsHeight + kMargin;
    progressMeter_.SetBounds({kMargin, buttonsTop + 2, 384, 17});
    uninstallButton_.SetBounds({400, buttonsTop, 85, kButtonHeight});
    closeButton_.SetBounds({492, buttonsTop, 85, kButtonHeight});
    window_.SetClientSize({kClientWidth, buttonsTop + kButtonHeight + kMargin});

    // Only runs can be taken out; nothing that writes is offered otherwise.
    const bool runs = showing == Showing::Runs && !rows.empty();
    uninstallButton_.SetVisible(runs);
    progressMeter_.SetVisible(runs);
    // RowPicked enables it again once a run is picked.
    uninstallButton_.SetEnabled(false);
}

void ManagerWindow::RowPicked(int row) {
    // A negative row becomes a huge number here and fails both range tests below.
    const auto at = static_cast<std::size_t>(row);
    if (showing_ == Showing::Runs && at < installed_.runs.size()) {
        details_.SetLines(RunDetails(installed_.runs[at]));
        uninstallButton_.SetEnabled(true);
    } else if (showing_ == Showing::Archives && at < archives_.size()) {
        details_.SetLines(ArchiveDetails(archives_[at]));
    }
}

void ManagerWindow::UninstallClicked() {
    const int row = runList_.ItemIndex();
    // Tested again although the button is hidden or disabled in these cases, because onDelete
    // comes here without the button.
    if (showing_ != Showing::Runs || !folder_ || row < 0 || static_cast<std::size_t>(row) >= installed_.runs.size())
        return;
    // The run's own number, not its row, is what the record knows it by. It and the folder are
    // copied, so that the question and the uninstall concern the same run even if the members
    // change in between.
    const int number = installed_.runs[static_cast<std::size_t>(row)].number;
    const game::GameFolder folder = *folder_;

    game::UninstallPlan plan;
    try {
        // Works out the question's text without changing the game. Uninstall below is given just
        // the number, so its own answer, not this plan, tells what was done.
        plan = record_.Plan(folder, installed_, number);
    } catch (const game::UninstallRefused& refused) {
        desktop_.ShowMessage(refused.what());
        return;
    }
    if (!desktop_.AskYesNo(plan.Question(), ui::Answer::Yes)) return;

    std::optional<game::UninstallPlan> done;
    // Guarded apart from the handler itself, so that an error in the uninstall does not skip the
    // steps after it.
    ui::RunGuarded(desktop_, [&] {
        apps::MeterProgress progress(progressMeter_);
        ui::DesktopMessages messages(desktop_);
        try {
            done = record_.Uninstall(folder, number, progress, messages);
        } catch (const game::UninstallRefused& refused) {
            desktop_.ShowMessage(refused.what());
        }
    });
    progressMeter_.SetValue(0);
    // The list shows what the record says now, whatever became of the run.
    ReadFolder();
    window_.SetActiveControl(runList_);
    // `done` has no value after a refusal or an error, which has had its own message. The report
    // comes last, over a list already brought up to date.
    if (done) desktop_.ShowMessage(UninstalledText(*done));
}

}  // namespace gp4manager
