/*
 * Shows a folder's settings files, its texts and its picture, and applies the chosen file to a
 * GP4.exe. The constructor makes the controls, ties their handlers and runs StartUp, which fills
 * the list, the summary and the picture in that order; Install then loads the chosen file and
 * applies it. The summary loads into summarySettings_ and an install into installSettings_, so
 * looking through the files does not touch what is installed. Sizes pass through RealignControls,
 * which works from the alignments held in imageAlign_ and memoAlign_.
 */
#include "apps/gridmender/gridmender_window.h"

#include "game/settings_run.h"
#include "patcher/exe_patch_map.h"
#include "platform/ascii_case.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/folder_search.h"
#include "platform/game_install.h"
#include "platform/jpeg_picture.h"
#include "platform/native_folder.h"
#include "ui/handler_guard.h"
#include "ui/window_size.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace gridmender {

namespace {

using ui::Rect;

constexpr ui::WindowBorder kBorder = ui::WindowBorder::Sizeable;

const ui::WindowDesign kWindowDesign{"Form1", "Gridmender 2.3", {393, 290}, kBorder, true, {"MS Sans Serif", 8}};

const char* const kNoSettingsFileLine = "No setting files is present in the Gridmender's folder.";
// The labels handed in start with a space of their own, so 5 cameras read "  - 5  Cameras", with
// two spaces after the number.
const char* const kCountLinePattern = "  - %d %s";

// The lines of a text file as a string list loads them: CR LF, LF or CR end
// a line, and a break at the very end adds no empty line.
std::vector<std::string> ReadTextLines(const std::filesystem::path& path) {
    auto file = platform::BinaryFile::OpenRead(path);
    std::string bytes(file.Length(), '\0');
    file.ReadExact(bytes.data(), bytes.size());
    file.Close();

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        // Each line is turned from the ANSI code page into UTF-8 on its own, after the bytes were
        // split.
        lines.push_back(platform::AnsiToUtf8(std::string_view(bytes).substr(start, end - start)));
        start = end;
        // Steps over CR LF as one break and over any other as one character: "a\r\n\nb" gives "a",
        // "" and "b". At the last byte the comparison sees just one character, so it cannot match
        // and the step is 1.
        if (start < bytes.size()) start += bytes.compare(start, 2, "\r\n") == 0 ? 2 : 1;
    }
    return lines;
}



}  // namespace

GridmenderWindow::GridmenderWindow(ui::ControlFactory& factory, ui::Desktop& desktop,
                                   std::filesystem::path settingsFolder)
    : desktop_(desktop),
      settingsFolder_(std::move(settingsFolder)),
      window_(factory.MakeWindow(kWindowDesign)),
      picture_(factory.MakePicture(window_, {"Image1", Rect{8, 8, 169, 209}, ""})),
      summary_(factory.MakeMemo(window_, {"Memo1", Rect{184, 8, 201, 209}, ""}, {})),
      choiceGroup_(
          factory.MakeGroupBox(window_, {"GroupBox1", Rect{0, 224, 393, 66}, "Please choose your GP4.exe file"})),
      settingsLabel_(
          factory.MakeLabel(choiceGroup_, {"Label2", Rect{8, 20, 63, 13}, "File to install :"}, {.autoSize = true})),
      settingsBox_(factory.MakeComboBox(choiceGroup_, {"ComboBox1", Rect{80, 16, 211, 21}, "ComboBox1"})),
      exePathLabel_(factory.MakeLabel(choiceGroup_, {"Label1", Rect{8, 42, 52, 13}, "GP4 Path :"}, {.autoSize = true})),
      exePathBox_(factory.MakeEdit(choiceGroup_, {"LMDEdit", Rect{80, 40, 172, 19}, ""})),
      buttonPanel_(factory.MakePanel(choiceGroup_, {"Panel1", Rect{251, 15, 140, 49}, ""})),
      installButton_(factory.MakeButton(buttonPanel_, {"LMDExport", Rect{52, 0, 81, 21}, "Install"})),
      browseButton_(factory.MakeButton(buttonPanel_, {"LMDButton2", Rect{0, 25, 41, 19}, "Browse"})),
      closeButton_(factory.MakeButton(buttonPanel_, {"LMDButton1", Rect{51, 24, 81, 21}, "Close"})) {
    exeDialog_.filter = "GP4 exe file|*.exe";
    installButton_.onClick = ui::Guarded(desktop_, [this] { InstallClicked(); });
    browseButton_.onClick = ui::Guarded(desktop_, [this] { BrowseClicked(); });
    closeButton_.onClick = ui::Guarded(desktop_, [this] { CloseClicked(); });
    // The designed width, 172, is the path box's upper limit until a picture widens the window. It
    // must be noted before the first RealignControls, which may make the box narrower.
    exePathWidth_ = exePathBox_.Bounds().width;
    window_.onResize = [this] { RealignControls(); };
    // The file to install is the first choice; the summary comes last.
    window_.SetActiveControl(settingsBox_);
    // Puts the controls in place once before StartUp, so that the layout holds even if StartUp
    // ends early.
    RealignControls();
    ui::RunGuarded(desktop_, [this] { StartUp(); });
    // What the folders held at start-up is of no use later.
    folders_.clear();
}

void GridmenderWindow::StartUp() {
    exePathBox_.SetText(platform::ShownPath(FindGameFolder() + "\\GP4.exe"));

    // Looks in the settings folder alone, without going into folders inside it.
    listedFiles_ = ListEntries("", "*.car", true, false, settingsFolder_);
    // Case does not count in the order, and names that differ only in case keep the order they
    // were found in. The box and the summary both follow this list.
    std::stable_sort(listedFiles_.begin(), listedFiles_.end(),
                     [](const Listed& a, const Listed& b) { return platform::LessIgnoringAsciiCase(a.name, b.name); });
    std::vector<std::string> names;
    for (const Listed& file : listedFiles_) names.push_back(file.name);
    settingsBox_.AddItems(names);
    // With no files nothing is chosen, and InstallClicked does nothing.
    if (!listedFiles_.empty()) settingsBox_.SetItemIndex(0);

    // Must come after the box is filled, because AddSummaryLines takes an empty box to mean that
    // there are no settings files.
    FillSummary();

    // A damaged picture is reported and the window stays as designed.
    if (FileExistsAt("GP4Image.jpg")) ui::RunGuarded(desktop_, [this] { ShowPicture(); });

    // From here on the summary fills the room left to it. This waits until after ShowPicture,
    // which settles the picture's edge and the window's size.
    memoAlign_ = ui::Align::Client;
    RealignControls();

    // Done last, when nothing in StartUp changes the window's size any more.
    window_.PinSize();
}

// Fits the window around the picture. A wide picture goes along the top with the summary below it;
// a tall or square one goes on the left with the summary beside it.
void GridmenderWindow::ShowPicture() {
    // Decoded before any control is touched, so that a picture that fails to load changes nothing.
    const platform::JpegPicture picture =
        platform::DecodeJpegFile(platform::ResolveWindowsPath("GP4Image.jpg", settingsFolder_));
    const int w = picture.width;
    const int h = picture.height;
    const bool wide = h < w;
    // The picture's size and the room the other controls need: a 200 by 300 picture asks for a
    // window of 540 by 400, a 640 by 480 one for 648 by 744.
    const ui::Size wanted = wide ? ui::Size{w + 8, h + 264} : ui::Size{w + 340, h + 100};
    // A picture too large for the screen leaves the window at the screen's
    // size: the summary keeps its room, and the picture gives up what does
    // not fit along its edge, shown from its top left corner.
    const ui::Size area = desktop_.AvailableArea();
    const ui::Size outer{std::min(wanted.width, area.width), std::min(wanted.height, area.height)};
    const Rect designed = picture_.Bounds();
    // What the window had to give up is taken off the picture. If 648 by 744 is wanted and the
    // screen is 700 high, the picture keeps its width of 640 and shows 480 - 44 = 436 of its
    // height. A picture with nothing left gets 0, not a negative size.
    picture_.SetBounds({designed.left, designed.top, std::max(0, w - (wanted.width - outer.width)),
                      std::max(0, h - (wanted.height - outer.height))});
    // Set before the window's size, since a resize can call RealignControls at once and that reads
    // it.
    imageAlign_ = wide ? ui::Align::Top : ui::Align::Left;
    ui::SetOuterSize(window_, kBorder, outer);
    // The group box's width is read next, so the group must have been fitted to the new window
    // first.
    RealignControls();
    const int groupWidth = choiceGroup_.Bounds().width;
    // Raises the path box's limit along with the group: a group 640 wide gives 421 here and 459
    // for the settings box below.
    exePathWidth_ = groupWidth - 219;
    KeepPathBoxOffBrowse();
    Rect box = settingsBox_.Bounds();
    box.width = groupWidth - 181;
    settingsBox_.SetBounds(box);

    picture_.ShowPixels(w, h, picture.rgb);
}

// Called at each resize and whenever an alignment changes. The panel is placed inside the group's
// client area only after the group itself is placed, and the path box last, because its room is
// measured up to the panel.
void GridmenderWindow::RealignControls() {
    const ui::Size client = window_.ClientSize();
    const ui::Aligned inWindow[] = {
        {choiceGroup_, ui::Align::Bottom}, {picture_, imageAlign_}, {summary_, memoAlign_}};
    ui::ArrangeAligned({0, 0, client.width, client.height}, inWindow);
    const ui::Aligned inGroupBox[] = {{buttonPanel_, ui::Align::Right}};
    ui::ArrangeAligned(ui::GroupBoxClientArea(choiceGroup_.Bounds().GetSize()), inGroupBox);
    KeepPathBoxOffBrowse();
}

void GridmenderWindow::KeepPathBoxOffBrowse() {
    // The forms' sizes let the path box run a few pixels into the Browse
    // button beside it, which then loses its first letter.
    constexpr int kGap = 4;
    // The button's place counts from the panel and the panel's from the group box. Their sum is in
    // the group's own measure, the one the path box uses.
    const int browseLeft = buttonPanel_.Bounds().left + browseButton_.Bounds().left;
    Rect edit = exePathBox_.Bounds();
    // At the designed places this is the smaller of 251 - 4 - 80 = 167 and 172, so 167. The limit
    // is exePathWidth_ and not the present width, so that the box can grow again after it was made
    // narrow.
    edit.width = std::max(0, std::min(browseLeft - kGap - edit.left, exePathWidth_));
    exePathBox_.SetBounds(edit);
}

std::vector<std::string> GridmenderWindow::ListFiles(const std::string& prefix, const std::string& mask, bool descend,
                                             bool includeFolders, const std::filesystem::path& base) {
    std::vector<std::string> names;
    for (Listed& entry : ListEntries(prefix, mask, descend, includeFolders, base))
        names.push_back(std::move(entry.name));
    return names;
}

// Names carry the prefix and so count from `base`, with a backslash between folders, while `found`
// is the path on disk. The mask applies to folders as well: descend enters only those the search
// returns for it.
std::vector<GridmenderWindow::Listed> GridmenderWindow::ListEntries(const std::string& prefix, const std::string& mask,
                                                                    bool descend, bool includeFolders,
                                                                    const std::filesystem::path& base) {
    std::vector<Listed> found;
    for (platform::FoundEntry& entry : platform::FindEntries(prefix + mask, base)) {
        if (!entry.isFolder) {
            // The name is built from entry.name, and only the path is moved out of the entry.
            found.push_back({prefix + entry.name, std::move(entry.path)});
        } else if (descend) {
            auto inner = ListEntries(prefix + entry.name + "\\", mask, descend, includeFolders, base);
            // A folder that is entered is not added here. With includeFolders its own call adds it
            // at the end, as its prefix with the closing backslash.
            found.insert(found.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
        } else if (includeFolders) {
            found.push_back({prefix + entry.name, std::move(entry.path)});
        }
    }
    // The folder searched comes after its contents; at the top level its name is the prefix as
    // given, which may be empty.
    if (includeFolders) found.push_back({prefix, platform::ResolveWindowsPath(prefix, base)});
    return found;
}

std::string GridmenderWindow::FindGameFolder() { return platform::RegisteredGameFolderWithExe(messages_); }

void GridmenderWindow::FillSummary() {
    // A load that stops the summary half way leaves the lines made so far.
    std::vector<std::string> lines;
    try {
        AddSummaryLines(lines);
    } catch (...) {
        summary_.SetLines(lines);
        // Thrown on after the lines are shown, so that the guard around StartUp still gets the
        // error.
        throw;
    }
    summary_.SetLines(lines);
}

void GridmenderWindow::AddSummaryLines(std::vector<std::string>& lines) {
    if (FileExistsAt("Main.txt"))
        for (std::string& line : ReadTextLines(platform::ResolveWindowsPath("Main.txt", settingsFolder_)))
            lines.push_back(std::move(line));
    if (settingsBox_.ItemCount() == 0) {
        lines.push_back(kNoSettingsFileLine);
        return;
    }

    // A reference into summarySettings_, so it shows the lists as they stand after each load in
    // the loop below.
    const patcher::CarriedLists& carried = summarySettings_.Carried;
    auto addCount = [&lines](const patcher::NumberList& list, const char* label) {
        // A kind the file does not carry gets no line, rather than a count of 0.
        if (list.Items.empty()) return;
        char line[128];
        std::snprintf(line, sizeof line, kCountLinePattern, static_cast<int>(list.Items.size()), label);
        lines.push_back(line);
    };
    for (const Listed& listed : listedFiles_) {
        const std::string& file = listed.name;
        // Cuts off the last three characters and keeps the dot: "Season.car" becomes "Season.txt".
        // This relies on listedFiles_ holding only names found by "*.car".
        const std::string description = file.substr(0, file.size() - 3) + "txt";
        if (FileExistsAt(description)) {
            for (std::string& line : ReadTextLines(platform::ResolveWindowsPath(description, settingsFolder_)))
                lines.push_back(std::move(line));
            // A description stands in for the counted summary, and its settings file is not loaded
            // here.
            continue;
        }
        // The file the folder search found.
        patcher::LoadSettingsFile(summarySettings_, listed.found, listedFiles_.size(), messages_);
        // A file without a versioned layout gets no lines, not even its heading.
        if (!patcher::IsVersionedLayout(summarySettings_)) continue;

        // Here the dot goes too: "- Season will install :".
        lines.push_back("- " + file.substr(0, file.size() - 4) + " will install :");
        addCount(carried.CameraList, " Cameras");
        addCount(carried.TCamList, " teams t-cam positions");
        addCount(carried.HelmetList, " teams helmets positions");
        addCount(carried.ArmColorList, " teams arms colors");
        addCount(carried.RimColorList, " teams rims colors");
        addCount(carried.TyreTypeList, " teams tyre types");
        // Only these four items have a line of their own; any other number in the list is passed
        // over.
        for (std::uint16_t item : carried.CarItemList.Items) {
            switch (item) {
            case patcher::kChaseCamerasItem: lines.push_back("  - Chase Cameras"); break;
            case patcher::kCockpitWheelItem: lines.push_back("  - Cockpit Steering Wheel position"); break;
            case patcher::kDashBoardItem: lines.push_back("  - Dash Board Position"); break;
            case patcher::kTyrePositionsItem: lines.push_back("  - Tyres Positions"); break;
            default: break;
            }
        }
        // These two lists are reported for version 4 files only.
        if (summarySettings_.Version == 4) {
            addCount(carried.ExternalWheelList, " teams external steering wheel positions");
            addCount(carried.TeamNameList, " team names");
        }
    }
}

bool GridmenderWindow::FileExistsAt(const std::string& pathText) {
    // Most settings files have no description: each folder is read once to
    // tell so, rather than once for each name it lacks.
    const std::size_t cut = pathText.find_last_of("\\/") + 1;  // 0 without a folder part
    // The folder part keeps its separator: "a\b.txt" is cut at 2 into "a\" and "b.txt". A bare
    // name has an empty folder part, which is the key for the settings folder itself.
    const std::string folder = pathText.substr(0, cut);
    auto listed = folders_.find(folder);
    if (listed == folders_.end())
        listed = folders_.emplace(folder, platform::FolderFiles(folder, settingsFolder_)).first;
    // Answers from the listing taken at the first question about the folder, so a file added since
    // then is not seen until folders_ is cleared.
    return listed->second.HoldsFile(std::string_view(pathText).substr(cut));
}

void GridmenderWindow::LoadSettings(const std::string& path) {
    // Both the names and installSettings_ belong to the window and are not emptied here, so a
    // second Install hands on the names of both files.
    installedFiles_.push_back(path);
    patcher::LoadSettingsFile(installSettings_, platform::ResolveWindowsPath(path, settingsFolder_),
                     static_cast<std::size_t>(settingsBox_.ItemCount()), messages_);
}

void GridmenderWindow::InstallSettings() {
    // A path typed without a folder names a file of the settings folder, as
    // it did at start-up, wherever the working folder is now.
    std::string exe = exePathBox_.Text();
    // An absolute path is handed on as it was typed.
    if (platform::IsRelativePathText(exe))
        exe = platform::Utf8FromPath(platform::ResolveWindowsPath(exe, settingsFolder_));
    game::ApplyTeamSettings(exe, settingsBox_.Text(), installSettings_, messages_, installedFiles_);
}

void GridmenderWindow::InstallClicked() {
    if (settingsBox_.ItemCount() == 0) return;
    // The load must come first, since InstallSettings applies what it left in installSettings_. If
    // it throws, the game is not touched.
    LoadSettings(settingsBox_.Text());
    InstallSettings();
}

void GridmenderWindow::BrowseClicked() {
    // The game folder is looked up anew at each click, so the dialog does not start from what was
    // typed in the path box.
    exeDialog_.initialFolder = FindGameFolder() + "\\GP4.exe";
    exeDialog_.Execute(desktop_);
    exePathBox_.SetText(exeDialog_.fileName);
}

void GridmenderWindow::CloseClicked() { window_.Close(); }

}  // namespace gridmender
