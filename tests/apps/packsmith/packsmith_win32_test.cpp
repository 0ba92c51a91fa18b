// What only packsmith's window of the system's own controls has to show:
// its frame, font and place, the system's opener, and a list that scrolls
// and stays on the screen. The cases both toolkits share are in
// packsmith_backend_test.cpp.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "apps/packsmith/packsmith_window.h"
#include "tests/apps/packsmith/packsmith_backend.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "tests/ui/win32/win32_driver.h"
#include "tests/ui/win32/win32_window_driver.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_desktop.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::HandleOf;
using test_support::RectOf;
using ui::Rect;
using ui::win32::Win32ColumnListBox;
using ui::win32::Win32PathBox;

class PacksmithWin32Test : public test_support::PacksmithBackendTest {
protected:
    HWND Window() const { return test_support::Win32ControlsOf(*driver).WindowHandle(); }
    Win32ColumnListBox& List() const {
        return test_support::ControlOf<Win32ColumnListBox>(test_support::Win32ControlsOf(*driver), "tex_instype");
    }
};

TEST_F(PacksmithWin32Test, TheListingStandsAtTheFormsPixels) {
    for (const char* name : {"b.wii", "a.wii", "c.wii"})
        root.Write("work/" + std::string(name), MakePackage({std::string("Title ") + name, "", {}, ""}));
    Open();
    EXPECT_EQ(driver->Title(), "Packsmith");
    // The list is rows x 15 + 32 high, the window 329 x (list + 43) with the
    // forms' border, so its client area is 321 x (list + 16).
    EXPECT_EQ(driver->ClientSize(), (ui::Size{321, 77 + 16}));
    EXPECT_EQ(RectOf(List().Handle()), (Rect{8, 8, 305, 77}));
    EXPECT_EQ(RectOf(List().HeaderHandle()).height, 15);
    EXPECT_EQ(SendMessageW(List().ListHandle(), LB_GETITEMHEIGHT, 0, 0), 15);
    EXPECT_EQ(SendMessageW(List().HeaderHandle(), HDM_GETITEMCOUNT, 0, 0), 2);
    RECT section{};
    SendMessageW(List().HeaderHandle(), HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&section));
    EXPECT_EQ(section.right - section.left, 360);
    SendMessageW(List().HeaderHandle(), HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&section));
    EXPECT_EQ(section.right - section.left, 50);
    EXPECT_EQ(driver->Cells("tex_instype", 0), (ui::ColumnListBox::Row{"Title a.wii", "a.wii"}));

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

    EXPECT_TRUE(driver->Shows("tex_instype"));
    for (const char* hidden : {"lbl_author", "lbl_gp4path", "pb", "btn_install", "lbl_web"})
        EXPECT_FALSE(driver->Shows(hidden)) << hidden;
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
    driver->PickRow("tex_instype", 0);
    GetWindowRect(Window(), &placed);
    EXPECT_LE(placed.right, area.right);
    EXPECT_GE(placed.left, area.left);
}

// More packages than the screen holds: the window stops at the screen's
// height and the list scrolls under the wheel.
TEST_F(PacksmithWin32Test, AListTallerThanTheScreenScrolls) {
    for (int i = 0; i < 100; ++i)
        root.Write("work/p" + std::to_string(i) + ".wii", MakePackage({"Package " + std::to_string(i), "", {}, ""}));
    desktop.availableArea = {1024, 600};
    Open();
    EXPECT_EQ(RectOf(List().Handle()).height, 557);
    EXPECT_EQ(driver->ClientSize().height, 557 + 16);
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
