// The packsmith window as the system's own controls make it, clicked
// through its messages; the boxes are answered by a fake desktop.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "apps/packsmith/packsmith_window.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "tests/ui/win32/win32_driver.h"
#include "ui/win32/win32_desktop.h"
#include "ui/win32/win32_controls.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;
using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::HandleOf;
using test_support::RectOf;
using ui::Rect;
using ui::win32::Win32ColumnListBox;
using ui::win32::Win32PathBox;

class PacksmithWin32Test : public ::testing::Test {
protected:
    PacksmithWin32Test() {
        fs::create_directories(work);
        cwd_.emplace(work);
    }

    void Open() {
        window = std::make_unique<packsmith::PacksmithWindow>(factory, desktop, work);
        factory.ShowWindow();
        test_support::Pump();
    }
    HWND Window() const { return factory.WindowHandle(); }
    Win32ColumnListBox& List() const {
        return test_support::ControlOf<Win32ColumnListBox>(factory, "tex_instype");
    }
    HWND PathEdit() const { return test_support::ControlOf<Win32PathBox>(factory, "lbl_gp4path").EditHandle(); }
    bool Shows(const char* name) const { return IsWindowVisible(HandleOf(factory, name)) != FALSE; }

    test_support::TempFolder root;
    const fs::path work = root / "work";
    const fs::path game = root / "game";
    test_support::FakeDesktop desktop;
    ui::win32::Win32ControlFactory factory;
    std::unique_ptr<packsmith::PacksmithWindow> window;

private:
    std::optional<test_support::WorkingFolder> cwd_;
};

TEST_F(PacksmithWin32Test, TheListingStandsAtTheFormsPixels) {
    for (const char* name : {"b.wii", "a.wii", "c.wii"})
        root.Write("work/" + std::string(name), MakePackage({std::string("Title ") + name, "", {}, ""}));
    Open();
    EXPECT_EQ(test_support::TextOf(Window()), "Packsmith");
    // The list is rows x 15 + 32 high, the window 329 x (list + 43) with the
    // forms' border, so its client area is 321 x (list + 16).
    EXPECT_EQ(test_support::ClientSizeOf(Window()), (ui::Size{321, 77 + 16}));
    EXPECT_EQ(RectOf(List().Handle()), (Rect{8, 8, 305, 77}));
    EXPECT_EQ(RectOf(List().HeaderHandle()).height, 15);
    EXPECT_EQ(SendMessageW(List().ListHandle(), LB_GETITEMHEIGHT, 0, 0), 15);
    EXPECT_EQ(SendMessageW(List().HeaderHandle(), HDM_GETITEMCOUNT, 0, 0), 2);
    RECT section{};
    SendMessageW(List().HeaderHandle(), HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&section));
    EXPECT_EQ(section.right - section.left, 360);
    SendMessageW(List().HeaderHandle(), HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&section));
    EXPECT_EQ(section.right - section.left, 50);
    EXPECT_EQ(List().Cells(0), (ui::ColumnListBox::Row{"Title a.wii", "a.wii"}));

    const LONG style = GetWindowLongW(Window(), GWL_STYLE);
    EXPECT_TRUE(GetWindowLongW(Window(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(List().ListHandle(), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -11);

    // In the middle of the screen's work area.
    RECT placed, area;
    GetWindowRect(Window(), &placed);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_LE(std::abs((placed.left + placed.right) - (area.left + area.right)), 1);
    EXPECT_LE(std::abs((placed.top + placed.bottom) - (area.top + area.bottom)), 1);

    EXPECT_TRUE(Shows("tex_instype"));
    for (const char* hidden : {"lbl_author", "lbl_gp4path", "pb", "btn_install", "lbl_web"}) EXPECT_FALSE(Shows(hidden));
}

TEST_F(PacksmithWin32Test, PickARowTypeTheFolderInstallAndStartTheCommand) {
    const fixtures::Bytes oldCars = MakeWad({{"old.tex", Pattern(10, 1)}});
    root.Write("game/cars.wad", oldCars);
    root.Write("work/new.tex", Pattern(40, 7));
    root.Write("work/red.wii",
               MakePackage({"Red cars", "by Someone", {{"cars.wad", {{"new.tex", "new.tex"}}}}, "readme.txt"}));
    Open();
    test_support::PickRow(List().ListHandle(), 0);
    EXPECT_EQ(test_support::TextOf(Window()), "Red cars");
    EXPECT_EQ(test_support::ClientSizeOf(Window()), (ui::Size{585, 137}));
    EXPECT_FALSE(Shows("tex_instype"));
    struct Control {
        const char* name;
        Rect bounds;
    };
    for (const Control& c : {Control{"lbl_author", {8, 8, 569, 57}}, Control{"lbl_gp4path", {8, 72, 569, 17}},
                             Control{"pb", {8, 96, 464, 17}}, Control{"btn_install", {480, 96, 97, 17}},
                             Control{"lbl_web", {8, 120, 569, 17}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Shows(c.name));
        EXPECT_EQ(RectOf(HandleOf(factory, c.name)), c.bounds);
    }
    EXPECT_EQ(test_support::TextOf(HandleOf(factory, "lbl_author")), "by Someone");

    test_support::Type(PathEdit(), game.string());
    EXPECT_EQ(window->GameFolder(), game.string() + "\\");
    desktop.answers = {true};
    test_support::Click(HandleOf(factory, "btn_install"));
    ASSERT_EQ(desktop.Texts().size(), 2u);
    EXPECT_EQ(desktop.Texts()[0], "Installation Done!");
    EXPECT_EQ(desktop.started, std::vector<std::string>{"readme.txt"});
    EXPECT_EQ(test_support::ReadAll(game / "cars.wad"),
              MakeWad({{"old.tex", Pattern(10, 1)}, {"new.tex", Pattern(40, 7)}}));
    EXPECT_EQ(test_support::ReadAll(game / "cars.wad.bak"), oldCars);
    EXPECT_EQ(SendMessageW(HandleOf(factory, "pb"), PBM_GETPOS, 0, 0), 0);
}

// A package file whose name holds ";" shows it whole, and the row picked
// installs its own file.
TEST_F(PacksmithWin32Test, APackageWhoseNameHoldsASemicolonIsPickedAndInstalled) {
    const fixtures::Bytes oldCars = MakeWad({{"old.tex", Pattern(10, 1)}});
    root.Write("game/cars.wad", oldCars);
    root.Write("work/new.tex", Pattern(40, 7));
    root.Write("work/a;b.wii", MakePackage({"Red; cars", "", {{"cars.wad", {{"new.tex", "new.tex"}}}}, ""}));
    root.Write("work/z.wii", MakePackage({"Other", "", {}, ""}));
    Open();
    EXPECT_EQ(List().Cells(0), (ui::ColumnListBox::Row{"Red; cars", "a;b.wii"}));
    test_support::PickRow(List().ListHandle(), 0);
    EXPECT_EQ(test_support::TextOf(Window()), "Red; cars");
    test_support::Type(PathEdit(), game.string());
    test_support::Click(HandleOf(factory, "btn_install"));
    EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Installation Done!"});
    EXPECT_EQ(test_support::ReadAll(game / "cars.wad"),
              MakeWad({{"old.tex", Pattern(10, 1)}, {"new.tex", Pattern(40, 7)}}));
}

// The fake desktop, but with the system's own opener.
class SystemOpener : public test_support::FakeDesktop {
public:
    void StartProgram(const std::string& command) override { system_.StartProgram(command); }

private:
    ui::win32::Win32Desktop system_{"Packsmith", [] { return static_cast<HWND>(nullptr); }};
};

// A follow-up program that the system cannot start ends in the error box,
// with the command and the system's reason.
TEST(PacksmithWin32FollowUpTest, AProgramThatCannotStartEndsInTheErrorBox) {
    test_support::TempFolder root;
    root.Write("game/cars.wad", MakeWad({{"old.tex", Pattern(10, 1)}}));
    root.Write("work/red.wii", MakePackage({"Red cars", "", {{"cars.wad", {}}}, "missing-setup.exe"}));
    const test_support::WorkingFolder here(root / "work");
    SystemOpener desktop;
    ui::win32::Win32ControlFactory factory;
    packsmith::PacksmithWindow window(factory, desktop, root / "work");
    factory.ShowWindow();
    test_support::Pump();
    test_support::PickRow(test_support::ControlOf<Win32ColumnListBox>(factory, "tex_instype").ListHandle(), 0);
    test_support::Type(test_support::ControlOf<Win32PathBox>(factory, "lbl_gp4path").EditHandle(),
                       (root / "game").string());
    desktop.answers = {true};
    test_support::Click(HandleOf(factory, "btn_install"));
    ASSERT_EQ(desktop.boxes.size(), 3u) << testing::PrintToString(desktop.Texts());
    EXPECT_EQ(desktop.boxes[2].kind, test_support::BoxKind::Error);
    EXPECT_EQ(desktop.boxes[2].text, "Cannot open \"missing-setup.exe\" through the desktop: file not found");
}

// The listing stands near the screen's right edge; the Chosen layout, much
// wider, stays on the screen.
TEST_F(PacksmithWin32Test, TheChosenLayoutStaysOnTheScreen) {
    root.Write("work/p.wii", MakePackage({"Pack", "", {}, ""}));
    Open();
    RECT area, placed;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(Window(), &placed);
    SetWindowPos(Window(), nullptr, area.right - (placed.right - placed.left) - 10, placed.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    test_support::PickRow(List().ListHandle(), 0);
    GetWindowRect(Window(), &placed);
    EXPECT_LE(placed.right, area.right);
    EXPECT_GE(placed.left, area.left);
}

TEST_F(PacksmithWin32Test, TheFolderBrowserFillsThePathBox) {
    root.Write("work/p.wii", MakePackage({"Pack", "", {}, ""}));
    Open();
    test_support::PickRow(List().ListHandle(), 0);
    desktop.folderAnswers = {game.string()};
    test_support::Click(test_support::ControlOf<Win32PathBox>(factory, "lbl_gp4path").BrowseHandle());
    EXPECT_EQ(desktop.folderStarts, std::vector<std::string>{"Grand Prix 4 Path..."});
    EXPECT_EQ(test_support::TextOf(PathEdit()), game.string());
    EXPECT_EQ(window->GameFolder(), game.string() + "\\");
}

TEST_F(PacksmithWin32Test, TheKeyboardPicksARowAndReachesEveryControlOfTheChosenLayout) {
    for (const char* name : {"a.wii", "b.wii", "c.wii"})
        root.Write("work/" + std::string(name), MakePackage({std::string("Title ") + name, "", {}, ""}));
    Open();
    ASSERT_TRUE(test_support::WaitForFocus(Window()));
    EXPECT_EQ(GetFocus(), List().ListHandle());
    // Down selects the first row, and picking follows at once.
    test_support::PressKey(VK_DOWN);
    EXPECT_EQ(test_support::TextOf(Window()), "Title a.wii");
    EXPECT_FALSE(Shows("tex_instype"));

    const HWND browse = test_support::ControlOf<Win32PathBox>(factory, "lbl_gp4path").BrowseHandle();
    const HWND install = HandleOf(factory, "btn_install");
    EXPECT_EQ(GetFocus(), PathEdit());
    for (HWND next : {browse, install, PathEdit()}) {
        test_support::PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), next);
    }

    // Return and Space press the focused button.
    SetFocus(browse);
    test_support::PressKey(VK_RETURN);
    EXPECT_EQ(desktop.folderStarts, std::vector<std::string>{"Grand Prix 4 Path..."});
    SetFocus(install);
    for (WPARAM key : {VK_RETURN, VK_SPACE}) {
        desktop.boxes.clear();
        test_support::PressKey(key);
        EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Installation Done!"}) << key;
    }
}

TEST_F(PacksmithWin32Test, ReturnPicksTheFirstRowBeforeAnyIsMarked) {
    for (const char* name : {"a.wii", "b.wii"})
        root.Write("work/" + std::string(name), MakePackage({std::string("Title ") + name, "", {}, ""}));
    Open();
    ASSERT_TRUE(test_support::WaitForFocus(Window()));
    test_support::PressKey(VK_RETURN);
    EXPECT_EQ(test_support::TextOf(Window()), "Title a.wii");
    EXPECT_EQ(List().ItemIndex(), 0);
}

// More packages than the screen holds: the window stops at the screen's
// height and the list scrolls under the wheel.
TEST_F(PacksmithWin32Test, AListTallerThanTheScreenScrolls) {
    for (int i = 0; i < 100; ++i)
        root.Write("work/p" + std::to_string(i) + ".wii", MakePackage({"Package " + std::to_string(i), "", {}, ""}));
    desktop.availableArea = {1024, 600};
    Open();
    EXPECT_EQ(RectOf(List().Handle()).height, 557);
    EXPECT_EQ(test_support::ClientSizeOf(Window()).height, 557 + 16);
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(List().ListHandle(), SB_VERT, &bar));
    EXPECT_GT(bar.nMax, static_cast<int>(bar.nPage));
    SendMessageW(List().ListHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    test_support::Pump();
    EXPECT_GT(SendMessageW(List().ListHandle(), LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(List().ItemIndex(), -1);
    // The rows below the first screenful get their titles while the loop
    // has nothing else to do.
    EXPECT_TRUE(test_support::PumpUntil([&] {
        return List().Cells(99) == ui::ColumnListBox::Row{"Package 99", "p99.wii"};
    }));
}

}  // namespace
