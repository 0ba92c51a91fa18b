// The system's controls and boxes do what the window logic relies on.

#include "tests/support/temp_folder.h"
#include "tests/ui/win32/win32_driver.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_desktop.h"
#include "platform/code_page.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace {

class Win32ControlsTest : public testing::Test {
protected:
    Win32ControlsTest() { window = &factory.MakeWindow({"w", "Tests", {400, 200}, ui::WindowBorder::Sizeable, false, {"MS Sans Serif", 8}}); }
    ui::win32::Win32ControlFactory factory;
    ui::Window* window;
};

int CALLBACK FontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// The forms' font is the system's own, not a stand-in the machine happens
// to have, and the glyphs of the title bars' buttons are there.
TEST_F(Win32ControlsTest, TheFormsFontAndTheTitleBarsGlyphsAreTheSystemsOwn) {
    factory.MakeLabel(*window, {"label", {8, 8, 100, 13}, "File to install :"}, {});
    const HWND made = test_support::HandleOf(factory, "label");
    const HDC dc = GetDC(made);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(made, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    EXPECT_EQ(std::wstring(face), L"MS Sans Serif");
    LOGFONTW marlett{};
    marlett.lfCharSet = DEFAULT_CHARSET;
    wcscpy(marlett.lfFaceName, L"Marlett");
    bool found = false;
    EnumFontFamiliesExW(dc, &marlett, FontFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(made, dc);
    EXPECT_TRUE(found);
}

TEST_F(Win32ControlsTest, AFixedHeaderSectionKeepsItsWidthAndAnotherMayChange) {
    auto& list = dynamic_cast<ui::win32::Win32ColumnListBox&>(factory.MakeColumnListBox(
        *window, {"list", {8, 8, 305, 121}, ""}, {15, 15, {{"Make a choice", 360, true}, {"filename", 50, false}}}));
    for (int section : {0, 1}) {
        NMHEADERW track{};
        track.hdr.hwndFrom = list.HeaderHandle();
        track.hdr.code = HDN_BEGINTRACKW;
        track.iItem = section;
        EXPECT_EQ(SendMessageW(list.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&track)), section == 0)
            << "section " << section;
    }
}

TEST_F(Win32ControlsTest, APathBoxReportsTypingAndItsBrowseButton) {
    ui::PathBox& box = factory.MakePathBox(*window, {"path", {8, 72, 569, 17}, "Grand Prix 4 Path..."});
    int changes = 0, browses = 0;
    box.onChange = [&] { ++changes; };
    box.onBrowse = [&] { ++browses; };
    auto& made = dynamic_cast<ui::win32::Win32PathBox&>(box);
    test_support::Type(made.EditHandle(), "C:\\GP4");
    EXPECT_EQ(box.Text(), "C:\\GP4");
    EXPECT_GE(changes, 6);
    changes = 0;
    box.SetText("D:\\");
    EXPECT_EQ(changes, 1);
    test_support::Click(made.BrowseHandle());
    EXPECT_EQ(browses, 1);
}

TEST_F(Win32ControlsTest, AMeterShowsItsRangeAndValue) {
    ui::ProgressMeter& meter = factory.MakeProgressMeter(*window, {"pb", {8, 96, 464, 17}, ""});
    meter.SetMaximum(6);
    meter.SetValue(2);
    const HWND bar = test_support::HandleOf(factory, "pb");
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 6);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 2);
}

// Lines past the first screenful enter the box once it has been painted;
// the lines read back are all of them at any time.
TEST_F(Win32ControlsTest, AMemoKeepsItsLinesAndShowsTheFirst) {
    ui::Memo& memo = factory.MakeMemo(*window, {"memo", {0, 0, 200, 100}, ""}, {});
    const HWND box = test_support::HandleOf(factory, "memo");
    for (const int count : {100, 3000}) {
        SCOPED_TRACE(count);
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i) + " \u00E9");
        lines.push_back("");
        memo.SetLines(lines);
        EXPECT_EQ(memo.Lines(), lines);
        factory.ShowWindow();
        EXPECT_TRUE(test_support::PumpUntil(
            [box, count] { return SendMessageW(box, EM_GETLINECOUNT, 0, 0) == count + 1; }));
        EXPECT_EQ(memo.Lines(), lines);
        EXPECT_EQ(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        EXPECT_EQ(SendMessageW(box, EM_GETSEL, 0, 0), 0);
        EXPECT_FALSE(SendMessageW(box, EM_CANUNDO, 0, 0));
    }
}

BOOL CALLBACK FindText(HWND window, LPARAM wanted) {
    auto& search = *reinterpret_cast<std::pair<std::wstring, bool>*>(wanted);
    if (ui::win32::TextOf(window) == search.first) search.second = true;
    return !search.second;
}

BOOL CALLBACK FindTree(HWND window, LPARAM found) {
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (std::wstring(className) != WC_TREEVIEWW) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The name of the folder the chooser's tree has selected.
std::wstring SelectedFolder(HWND chooser) {
    HWND tree = nullptr;
    EnumChildWindows(chooser, FindTree, reinterpret_cast<LPARAM>(&tree));
    if (tree == nullptr) return {};
    wchar_t name[MAX_PATH] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    item.pszText = name;
    item.cchTextMax = MAX_PATH;
    if (item.hItem == nullptr || !SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return {};
    return name;
}

// A folder of the test's own at the top of the drive where one can be
// made there (under Wine), else among the temporary folders.
std::unique_ptr<test_support::TempFolder> QuietFolder() {
    try {
        return std::make_unique<test_support::TempFolder>(std::filesystem::temp_directory_path().root_path());
    } catch (const std::exception&) {
        return std::make_unique<test_support::TempFolder>();
    }
}

// The folder chooser opens on the folder it is handed, however its text
// spells it, or on the nearest one above that exists, and says what to
// choose: confirmed at once, it gives that folder back.
TEST(Win32DesktopTest, TheFolderChooserOpensOnItsFolderWithItsLine) {
    // At the top of the drive, away from the user's folder: Wine's chooser
    // takes a time that grows with all that lies below the user's folder
    // (80 s with 1,500 test folders in Temp, half a second at the top), and
    // the tests beside this one make and remove their folders in Temp.
    const std::unique_ptr<test_support::TempFolder> kept = QuietFolder();
    const test_support::TempFolder& root = *kept;
    const std::filesystem::path game = root / "Grand Prix 4";
    std::filesystem::create_directories(game / "data");
    const std::string rootText = root.path().string();
    // As the program calls it: COM started, over its shown window.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ui::win32::Win32ControlFactory factory;
    factory.MakeWindow({"w", "Packsmith", {585, 137}, ui::WindowBorder::ToolWindow, true, {"MS Sans Serif", 8}});
    factory.ShowWindow();
    ui::win32::Win32Desktop desktop("Packsmith", [&factory] { return factory.WindowHandle(); });
    const std::wstring prompt = L"Choose the game's folder";
    for (const std::string& start : {game.string(), rootText + "\\GRAND PRIX 4\\", rootText + "\\Grand Prix 4\\gone\\away"}) {
        SCOPED_TRACE(start);
        bool shown = false;
        // Confirmed once the tree has gone down to the folder, which the
        // chooser does after it has opened: on a busy machine that takes
        // Wine many seconds, so the wait is bounded by time, not by looks.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        std::function<void(HWND)> confirm = [&](HWND dialog) {
            if (SelectedFolder(dialog) != L"Grand Prix 4" && std::chrono::steady_clock::now() < deadline) {
                test_support::WhenDialogOpens(confirm);
                return;
            }
            std::pair<std::wstring, bool> search{prompt, false};
            EnumChildWindows(dialog, FindText, reinterpret_cast<LPARAM>(&search));
            shown = search.second;
            test_support::PressDialogButton(dialog, IDOK);
        };
        test_support::WhenDialogOpens(confirm);
        const std::optional<std::string> chosen = desktop.ChooseFolder(platform::Utf8FromWide(prompt), start);
        EXPECT_TRUE(shown);
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(std::filesystem::equivalent(platform::PathFromUtf8(*chosen), game)) << *chosen;
    }
}

TEST(Win32DesktopTest, DialogFiltersArePairsEndedByTwoNuls) {
    EXPECT_EQ(ui::win32::DialogFilter("GP4 exe file|*.exe"), std::wstring(L"GP4 exe file\0*.exe\0\0", 20));
}

// What a real box showed, once it is answered by a press on one of its
// buttons.
struct OpenBox {
    std::wstring title, text;
    LONG style = 0;
    RECT rect{};
};

// `press` 0 presses Return where the box's focus is.
void AnswerTheNextBox(OpenBox& box, int press) {
    test_support::WhenDialogOpens([&box, press](HWND window) {
        box.title = ui::win32::TextOf(window);
        box.text = ui::win32::TextOf(GetDlgItem(window, 0xFFFF));
        box.style = GetWindowLongW(window, GWL_STYLE);
        GetWindowRect(window, &box.rect);
        if (press != 0) {
            test_support::PressDialogButton(window, press);
            return;
        }
        const HWND focused = GetFocus() != nullptr ? GetFocus() : window;
        PostMessageW(focused, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(focused, WM_KEYUP, VK_RETURN, 0xC0000001);
    });
}

TEST(Win32DesktopTest, BoxesCarryTheProgramsTitleAndTheTextAsItStands) {
    ui::win32::Win32Desktop desktop("Gridmender 2.3", [] { return static_cast<HWND>(nullptr); });
    const std::string text = "Datas from caf\u00E9 & co.car have been successfully installed.";
    struct Case {
        int press;  // 0: Return
        ui::Answer onReturn;
        std::optional<bool> expectedAnswer;  // none: a plain box
    };
    for (const Case& c : {Case{IDOK, ui::Answer::No, std::nullopt}, Case{0, ui::Answer::No, std::nullopt},
                          Case{IDYES, ui::Answer::No, true}, Case{IDNO, ui::Answer::No, false},
                          Case{0, ui::Answer::No, false}, Case{0, ui::Answer::Yes, true},
                          Case{IDNO, ui::Answer::Yes, false}}) {
        SCOPED_TRACE(c.press);
        OpenBox box;
        AnswerTheNextBox(box, c.press);
        if (c.expectedAnswer) EXPECT_EQ(desktop.AskYesNo(text, c.onReturn), *c.expectedAnswer);
        else desktop.ShowMessage(text);
        EXPECT_EQ(box.title, L"Gridmender 2.3");
        EXPECT_EQ(platform::Utf8FromWide(box.text), text);
    }
}

TEST(Win32DesktopTest, ABoxFitsItsTitleAndSitsOverItsWindowOrTheScreensMiddle) {
    ui::win32::Win32ControlFactory factory;
    factory.MakeWindow({"w", "Packsmith", {585, 137}, ui::WindowBorder::ToolWindow, false, {"MS Sans Serif", 8}});
    const HWND window = factory.WindowHandle();
    SetWindowPos(window, nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const std::wstring title = L"Parts and liveries of the whole 2003 season, with the new path";
    ui::win32::Win32Desktop desktop(platform::Utf8FromWide(title), [window] { return window; });
    auto centreOf = [](RECT r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    RECT windowRect, workArea;
    GetWindowRect(window, &windowRect);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    struct Case {
        const char* what;
        bool shown;
        POINT centre;
    };
    for (const Case& c : {Case{"over the window", true, centreOf(windowRect)},
                          Case{"window not shown yet", false, centreOf(workArea)}}) {
        SCOPED_TRACE(c.what);
        ShowWindow(window, c.shown ? SW_SHOWNOACTIVATE : SW_HIDE);
        OpenBox box;
        AnswerTheNextBox(box, IDOK);
        desktop.ShowMessage("Installation Done!");
        EXPECT_EQ(box.title, title);
        EXPECT_GE(box.rect.right - box.rect.left, ui::win32::BoxWidthForTitle(title));
        const POINT centre = centreOf(box.rect);
        EXPECT_LE(std::abs(centre.x - c.centre.x) + std::abs(centre.y - c.centre.y), 2)
            << centre.x << ", " << centre.y;
        EXPECT_FALSE(box.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
        EXPECT_TRUE(box.style & WS_SYSMENU);
    }
}

}  // namespace
