/*
 * Builds the window, fills it from the settings folder and carries out its buttons. At start-up
 * FormCreate lists and sorts the .car files, fills the combo box, has Displaytext build the
 * summary, and then fits the window round the picture if there is one. The Install button loads
 * the chosen file into TeamSettings through Importcols, and Exportcols then hands those settings
 * on with the path in LMDEdit. Layout goes through RealignControls, which reads the alignment
 * fields as they stand, so code that changes one calls it afterwards.
 */
#include "patcher/ChoosePath.h"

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

namespace patcher {

namespace {

using ui::Rect;

// Shared by the window's design and by ShowPicture's call of SetOuterSize, which must reckon with
// the same border that the window was made with.
constexpr ui::WindowBorder kBorder = ui::WindowBorder::Sizeable;

const ui::WindowDesign kForm1{"Form1", "Gridmender 2.3", {393, 290}, kBorder, true, {"MS Sans Serif", 8}};

const char* const kNoSettingsFileLine = "No setting files is present in the Gridmender's folder.";
const char* const kCountLinePattern = "  - %d %s";

// The lines of a text file as a string list loads them: CR LF, LF or CR end
// a line, and a break at the very end adds no empty line.
std::vector<std::string> ReadTextLines(const std::filesystem::path& path) {
    // Each round takes the text up to the next break and then steps over that break. For "a", CR,
    // LF, "b" the first line ends at 1 and the next starts at 3. Two breaks in a row give an empty
    // line between them, and an empty file gives no lines at all.
    auto file = platform::BinaryFile::OpenRead(path);
    std::string bytes(file.Length(), '\0');
    file.ReadExact(bytes.data(), bytes.size());
    file.Close();

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(platform::AnsiToUtf8(std::string_view(bytes).substr(start, end - start)));
        start = end;
        // A CR as the very last byte compares unequal to the pair, since only one byte is left,
        // and so is stepped over alone.
        if (start < bytes.size()) start += bytes.compare(start, 2, "\r\n") == 0 ? 2 : 1;
    }
    return lines;
}



}  // namespace

// The members are initialised in the order in which the class declares them, not in the order
// written here. A window, group box or panel must therefore stay declared before the controls that
// are made inside it.
TForm1::TForm1(ui::ControlFactory& factory, ui::Desktop& desktop, std::filesystem::path settingsFolder)
    : desktop_(desktop),
      settingsFolder_(std::move(settingsFolder)),
      Form1(factory.MakeWindow(kForm1)),
      Image1(factory.MakePicture(Form1, {"Image1", Rect{8, 8, 169, 209}, ""})),
      Memo1(factory.MakeMemo(Form1, {"Memo1", Rect{184, 8, 201, 209}, ""})),
      GroupBox1(factory.MakeGroupBox(Form1, {"GroupBox1", Rect{0, 224, 393, 66}, "Please choose your GP4.exe file"})),
      Label2(factory.MakeLabel(GroupBox1, {"Label2", Rect{8, 20, 63, 13}, "File to install :"}, {.autoSize = true})),
      ComboBox1(factory.MakeComboBox(GroupBox1, {"ComboBox1", Rect{80, 16, 211, 21}, "ComboBox1"})),
      Label1(factory.MakeLabel(GroupBox1, {"Label1", Rect{8, 42, 52, 13}, "GP4 Path :"}, {.autoSize = true})),
      LMDEdit(factory.MakeEdit(GroupBox1, {"LMDEdit", Rect{80, 40, 172, 19}, ""})),
      Panel1(factory.MakePanel(GroupBox1, {"Panel1", Rect{251, 15, 140, 49}, ""})),
      LMDExport(factory.MakeButton(Panel1, {"LMDExport", Rect{52, 0, 81, 21}, "Install"})),
      LMDButton2(factory.MakeButton(Panel1, {"LMDButton2", Rect{0, 25, 41, 19}, "Browse"})),
      LMDButton1(factory.MakeButton(Panel1, {"LMDButton1", Rect{51, 24, 81, 21}, "Close"})) {
    OpenDialog1.Filter = "GP4 exe file|*.exe";
    LMDExport.onClick = ui::Guarded(desktop_, [this] { LMDExportClick(); });
    LMDButton2.onClick = ui::Guarded(desktop_, [this] { BrowseClick(); });
    LMDButton1.onClick = ui::Guarded(desktop_, [this] { LMDButton1Click(); });
    Form1.onResize = [this] { RealignControls(); };
    // The file to install is the first choice; the summary comes last.
    Form1.SetActiveControl(ComboBox1);
    // Lays out the window once before FormCreate, so that it is in order even if the start-up
    // stops early.
    RealignControls();
    ui::RunGuarded(desktop_, [this] { FormCreate(); });
    // What the folders held at start-up is of no use later.
    folders_.clear();
}

// The order of the steps matters: the list is sorted before its names go into the combo box, so
// that both share one order, and the combo box is filled before Displaytext, which takes an empty
// one to mean that there are no settings files. An error leaves at the step that failed and skips
// the rest.
void TForm1::FormCreate() {
    LMDEdit.SetText(platform::ShownPath(FindGameFolder() + "\\GP4.exe"));

    listedFiles_ = ListEntriesEx("", "*.car", true, false, settingsFolder_);
    // A stable sort, so names that differ only in ASCII case keep the order in which the search
    // found them.
    std::stable_sort(listedFiles_.begin(), listedFiles_.end(),
                     [](const Listed& a, const Listed& b) { return platform::LessIgnoringAsciiCase(a.name, b.name); });
    std::vector<std::string> names;
    for (const Listed& file : listedFiles_) names.push_back(file.name);
    ComboBox1.AddItems(names);
    if (!listedFiles_.empty()) ComboBox1.SetItemIndex(0);

    Displaytext();

    // A damaged picture is reported and the window stays as designed.
    if (FileExistsAt("GP4Image.jpg")) ui::RunGuarded(desktop_, [this] { ShowPicture(); });

    // The memo takes the remaining room only now, when ShowPicture has had its chance to place the
    // picture. This is reached after a failed picture too, since that error stops at the guard
    // above.
    memoAlign_ = ui::Align::Client;
    RealignControls();

    // Comes last because ShowPicture may still change the window's size.
    Form1.PinSize();
}

// The picture is decoded before anything is changed, so a file that fails to decode leaves the
// sizes and alignments alone.
void TForm1::ShowPicture() {
    const platform::JpegPicture picture =
        platform::DecodeJpegFile(platform::ResolveWindowsPath("GP4Image.jpg", settingsFolder_));
    const int w = picture.width;
    const int h = picture.height;
    // A wide picture goes above the memo, a tall or square one to its left. The extra width and
    // height leave room for the other controls: 640 by 480 is wide and asks for a window of 648 by
    // 744.
    const bool wide = h < w;
    const ui::Size wanted = wide ? ui::Size{w + 8, h + 264} : ui::Size{w + 340, h + 100};
    // A picture too large for the screen leaves the window at the screen's
    // size: the summary keeps its room, and the picture gives up what does
    // not fit along its edge, shown from its top left corner.
    const ui::Size area = desktop_.AvailableArea();
    const ui::Size outer{std::min(wanted.width, area.width), std::min(wanted.height, area.height)};
    const Rect designed = Image1.Bounds();
    // What the window lacks is taken off the picture, but never below zero. If the 648 by 744
    // window gets only 700 of its height, the picture keeps its width of 640 and shrinks from 480
    // to 436 high.
    Image1.SetBounds({designed.left, designed.top, std::max(0, w - (wanted.width - outer.width)),
                      std::max(0, h - (wanted.height - outer.height))});
    imageAlign_ = wide ? ui::Align::Top : ui::Align::Left;
    ui::SetOuterSize(Form1, kBorder, outer);
    RealignControls();
    // Read after RealignControls, which has just fitted the group box to the new window. A group
    // box 640 wide gives an edit field of 421 and a combo box of 459.
    const int groupWidth = GroupBox1.Bounds().width;
    Rect edit = LMDEdit.Bounds();
    edit.width = groupWidth - 219;
    LMDEdit.SetBounds(edit);
    Rect box = ComboBox1.Bounds();
    box.width = groupWidth - 181;
    ComboBox1.SetBounds(box);

    Image1.ShowPixels(w, h, picture.rgb);
}

// Runs on each resize as well as from the start-up steps. GroupBox1 has to be arranged first,
// because Panel1 is then placed by the bounds it has received.
void TForm1::RealignControls() {
    const ui::Size client = Form1.ClientSize();
    const ui::Aligned inWindow[] = {
        {GroupBox1, ui::Align::Bottom}, {Image1, imageAlign_}, {Memo1, memoAlign_}};
    ui::ArrangeAligned({0, 0, client.width, client.height}, inWindow);
    const ui::Aligned inGroupBox[] = {{Panel1, ui::Align::Right}};
    ui::ArrangeAligned(ui::GroupBoxClientArea(GroupBox1.Bounds().GetSize()), inGroupBox);
}

std::vector<std::string> TForm1::ListFilesEx(const std::string& prefix, const std::string& mask, bool descend,
                                             bool includeFolders, const std::filesystem::path& base) {
    std::vector<std::string> names;
    for (Listed& entry : ListEntriesEx(prefix, mask, descend, includeFolders, base))
        names.push_back(std::move(entry.name));
    return names;
}

// The mask applies to folders as well as files: with "*.car" and `descend`, a folder "a.car" is
// entered and its "b.car" comes back as "a.car\b.car", while a folder of another name is passed
// over.
std::vector<TForm1::Listed> TForm1::ListEntriesEx(const std::string& prefix, const std::string& mask, bool descend,
                                                  bool includeFolders, const std::filesystem::path& base) {
    std::vector<Listed> found;
    for (platform::FoundEntry& entry : platform::FindEntries(prefix + mask, base)) {
        if (!entry.isFolder) {
            found.push_back({prefix + entry.name, std::move(entry.path)});
        } else if (descend) {
            // The prefix grows with each level while `base` stays the same, since the whole prefix
            // is counted from it. The inner results go in at the folder's place in the list.
            auto inner = ListEntriesEx(prefix + entry.name + "\\", mask, descend, includeFolders, base);
            found.insert(found.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
        } else if (includeFolders) {
            found.push_back({prefix + entry.name, std::move(entry.path)});
        }
    }
    if (includeFolders) found.push_back({prefix, platform::ResolveWindowsPath(prefix, base)});
    return found;
}

std::string TForm1::FindGameFolder() { return platform::RegisteredGameFolderWithExe(); }

void TForm1::Displaytext() {
    // A load that stops the summary half way leaves the lines made so far.
    std::vector<std::string> lines;
    // The error is passed on after the lines are shown, so the caller still learns of it; at
    // start-up that ends FormCreate, and the guard in the constructor takes it.
    try {
        AddSummaryLines(lines);
    } catch (...) {
        Memo1.SetLines(lines);
        throw;
    }
    Memo1.SetLines(lines);
}

void TForm1::AddSummaryLines(std::vector<std::string>& lines) {
    if (FileExistsAt("Main.txt"))
        for (std::string& line : ReadTextLines(platform::ResolveWindowsPath("Main.txt", settingsFolder_)))
            lines.push_back(std::move(line));
    if (ComboBox1.ItemCount() == 0) {
        lines.push_back(kNoSettingsFileLine);
        return;
    }

    // A reference, not a copy: it shows the lists of whichever file was loaded last into
    // summarySettings_.
    const TChecks& checks = summarySettings_.Checks;
    auto addCount = [&lines](const tarray& list, const char* label) {
        if (list.Items.empty()) return;
        char line[128];
        // The labels bring a space of their own, so three cameras give "  - 3  Cameras". A text
        // longer than the buffer would be cut, not overrun it.
        std::snprintf(line, sizeof line, kCountLinePattern, static_cast<int>(list.Items.size()), label);
        lines.push_back(line);
    };
    for (const Listed& listed : listedFiles_) {
        const std::string& file = listed.name;
        // Counts on the ".car" ending that the search mask asked for: "teams.car" loses its last
        // three characters and becomes "teams.txt". A looser mask would need a length check here
        // and at the heading below.
        const std::string description = file.substr(0, file.size() - 3) + "txt";
        if (FileExistsAt(description)) {
            for (std::string& line : ReadTextLines(platform::ResolveWindowsPath(description, settingsFolder_)))
                lines.push_back(std::move(line));
            // A file with a description is not loaded at all, so it also leaves nothing in
            // summarySettings_ for the files after it.
            continue;
        }
        // The file the folder search found.
        LoadSettingsFile(summarySettings_, listed.found, listedFiles_.size(), messages_);
        if (!IsVersionedLayout(summarySettings_)) continue;

        lines.push_back("- " + file.substr(0, file.size() - 4) + " will install :");
        addCount(checks.CameraList, " Cameras");
        addCount(checks.TCamList, " teams t-cam positions");
        addCount(checks.HelmetList, " teams helmets positions");
        addCount(checks.ArmColorList, " teams arms colors");
        addCount(checks.RimColorList, " teams rims colors");
        addCount(checks.TyreTypeList, " teams tyre types");
        // An item without a case here adds no line to the summary.
        for (std::uint16_t item : checks.CarItemList.Items) {
            switch (item) {
            case kChaseCamerasItem: lines.push_back("  - Chase Cameras"); break;
            case kCockpitWheelItem: lines.push_back("  - Cockpit Steering Wheel position"); break;
            case kDashBoardItem: lines.push_back("  - Dash Board Position"); break;
            case kTyrePositionsItem: lines.push_back("  - Tyres Positions"); break;
            default: break;
            }
        }
        if (summarySettings_.Version == 4) {
            addCount(checks.ExternalWheelList, " teams external steering wheel positions");
            addCount(checks.TeamNameList, " team names");
        }
    }
}

bool TForm1::FileExistsAt(const std::string& pathText) {
    // Most settings files have no description: each folder is read once to
    // tell so, rather than once for each name it lacks.
    const std::size_t cut = pathText.find_last_of("\\/") + 1;  // 0 without a folder part
    // The folder part keeps its backslash: "sub.car\b.txt" is cut at 8 into "sub.car\" and
    // "b.txt". A plain name gives an empty folder text, which stands for the settings folder.
    const std::string folder = pathText.substr(0, cut);
    // The cache is keyed by the text of the folder, and a file created after its folder was read
    // is not seen until the constructor clears the cache.
    auto listed = folders_.find(folder);
    if (listed == folders_.end())
        listed = folders_.emplace(folder, platform::FolderFiles(folder, settingsFolder_)).first;
    return listed->second.HoldsFile(std::string_view(pathText).substr(cut));
}

void TForm1::Importcols(const std::string& path) {
    // The combo box holds names counted from the settings folder, so they are resolved against
    // that folder and not against the working folder.
    LoadSettingsFile(TeamSettings, platform::ResolveWindowsPath(path, settingsFolder_),
                     static_cast<std::size_t>(ComboBox1.ItemCount()), messages_);
}

void TForm1::Exportcols() {
    // A path typed without a folder names a file of the settings folder, as
    // it did at start-up, wherever the working folder is now.
    std::string exe = LMDEdit.Text();
    if (platform::IsRelativePathText(exe)) exe = platform::Utf8FromPath(platform::ResolveWindowsPath(exe, settingsFolder_));
    // The qualifier is needed: inside the class the plain name would find this method and not the
    // function of the namespace.
    patcher::Exportcols(exe, ComboBox1.Text(), TeamSettings, messages_);
}

// Importcols must come first, since Exportcols installs whatever TeamSettings holds. If the load
// throws, nothing is exported, and the guard around the handler takes the error.
void TForm1::LMDExportClick() {
    if (ComboBox1.ItemCount() == 0) return;
    Importcols(ComboBox1.Text());
    Exportcols();
}

void TForm1::BrowseClick() {
    OpenDialog1.InitialDir = FindGameFolder() + "\\GP4.exe";
    OpenDialog1.Execute(desktop_);
    LMDEdit.SetText(OpenDialog1.FileName);
}

void TForm1::LMDButton1Click() { Form1.Close(); }

}  // namespace patcher
