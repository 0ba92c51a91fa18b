// Both Win32 windows at the DPI the test command runs this program at (96,
// 120 and 144): every rectangle of the forms and the font grow with the
// DPI, no text is cut, and a move to a monitor of another DPI lays the
// window out anew for it.

#include "apps/gridmender/gridmender_window.h"
#include "apps/packsmith/packsmith_window.h"
#include "fixtures/jpeg_file.h"
#include "fixtures/package_file.h"
#include "fixtures/settings_file.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "tests/ui/win32/win32_driver.h"
#include "ui/win32/win32_controls.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using test_support::HandleOf;
using ui::Rect;

// The DPI the program runs at, as the system gives it.
int SystemDpi() { return ui::win32::DpiOf(nullptr); }

// A rectangle of the forms as it stands on the screen at `dpi`.
Rect Scaled(Rect design, int dpi) {
    ui::win32::DpiScale scale;
    scale.SetDpi(dpi);
    return scale.ToPixels(design);
}

int Scaled(int design, int dpi) { return MulDiv(design, dpi, 96); }

// The width and height `text` takes in the font of `control`.
SIZE TextExtent(HWND control, const std::wstring& text) {
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return extent;
}

int FontHeight(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

// The control's own text shows whole inside it: as wide and as high as the
// control's client area, less `margin` pixels on each side.
void ExpectTextFits(HWND control, int margin) {
    const std::wstring text = ui::win32::TextOf(control);
    RECT client;
    GetClientRect(control, &client);
    const SIZE extent = TextExtent(control, text);
    EXPECT_LE(extent.cx, client.right - 2 * margin) << test_support::TextOf(control);
    EXPECT_LE(extent.cy, client.bottom) << test_support::TextOf(control);
}

TEST(Win32DpiTest, TheProgramRunsAtTheDpiAsked) {
    const char* asked = std::getenv("GP4_TEST_DPI");
    ASSERT_NE(asked, nullptr) << "run through scripts/wine-dpi-test.sh";
    EXPECT_EQ(SystemDpi(), std::atoi(asked));
}

class DpiWindowTest : public testing::Test {
protected:
    test_support::TempFolder work;
    test_support::TempFolder prefix;
    test_support::ScopedEnvironment wine{"WINEPREFIX", prefix.path().string()};
    test_support::FakeDesktop desktop;
    ui::win32::Win32ControlFactory factory;
    const int dpi = SystemDpi();

    HWND Handle(const char* name) const { return HandleOf(factory, name); }
    void ExpectPlaces(std::initializer_list<std::pair<const char*, Rect>> places, int atDpi) const {
        for (const auto& [name, design] : places) {
            SCOPED_TRACE(name);
            EXPECT_EQ(test_support::RectOf(Handle(name)), Scaled(design, atDpi));
        }
    }
};

TEST_F(DpiWindowTest, PacksmithGrowsWithTheDpiAndCutsNoText) {
    for (const char* name : {"a.wii", "b.wii", "c.wii"})
        work.Write(name, fixtures::MakePackage({std::string("Parts and liveries ") + name, "by Someone", {}, ""}));
    packsmith::PacksmithWindow window(factory, desktop, work.path());
    factory.ShowWindow();
    test_support::Pump();
    auto& list = test_support::ControlOf<ui::win32::Win32ColumnListBox>(factory, "tex_instype");
    EXPECT_EQ(test_support::ClientSizeOf(factory.WindowHandle()), (ui::Size{Scaled(321, dpi), Scaled(93, dpi)}));
    ExpectPlaces({{"tex_instype", {8, 8, 305, 77}}}, dpi);
    EXPECT_EQ(test_support::RectOf(list.HeaderHandle()).height, Scaled(15, dpi));
    const int rowHeight = static_cast<int>(SendMessageW(list.ListHandle(), LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(rowHeight, Scaled(15, dpi));
    EXPECT_EQ(FontHeight(list.ListHandle()), -MulDiv(8, dpi, 72));
    EXPECT_LE(TextExtent(list.ListHandle(), L"Parts and liveries a.wii").cy, rowHeight);
    RECT section{};
    SendMessageW(list.HeaderHandle(), HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&section));
    EXPECT_EQ(section.right - section.left, Scaled(360, dpi));

    test_support::PickRow(list.ListHandle(), 0);
    EXPECT_EQ(test_support::ClientSizeOf(factory.WindowHandle()), (ui::Size{Scaled(585, dpi), Scaled(137, dpi)}));
    ExpectPlaces({{"lbl_author", {8, 8, 569, 57}},
                  {"lbl_gp4path", {8, 72, 569, 17}},
                  {"pb", {8, 96, 464, 17}},
                  {"btn_install", {480, 96, 97, 17}},
                  {"lbl_web", {8, 120, 569, 17}}},
                 dpi);
    auto& path = test_support::ControlOf<ui::win32::Win32PathBox>(factory, "lbl_gp4path");
    EXPECT_EQ(test_support::RectOf(path.BrowseHandle()).width, Scaled(22, dpi));
    for (const char* name : {"lbl_author", "lbl_web"}) ExpectTextFits(Handle(name), 0);
    ExpectTextFits(Handle("btn_install"), 2);
    ExpectTextFits(path.BrowseHandle(), 2);
    EXPECT_LE(TextExtent(path.EditHandle(), L"Grand Prix 4 Path...").cy, test_support::ClientSizeOf(path.EditHandle()).height);
}

// The forms' places of Gridmender's controls without a picture, once the
// summary fills the top and the path box ends before Browse.
const std::initializer_list<std::pair<const char*, Rect>> kGridmenderPlaces = {
    {"Memo1", {0, 0, 393, 224}},       {"GroupBox1", {0, 224, 393, 66}}, {"ComboBox1", {80, 16, 211, 21}},
    {"LMDEdit", {80, 40, 167, 19}},    {"Panel1", {251, 15, 140, 49}},   {"LMDExport", {52, 0, 81, 21}},
    {"LMDButton2", {0, 25, 41, 19}},   {"LMDButton1", {51, 24, 81, 21}}};

void ExpectGridmenderTextsFit(const ui::win32::Win32ControlFactory& factory) {
    for (const char* label : {"Label1", "Label2"}) ExpectTextFits(HandleOf(factory, label), 0);
    for (const char* button : {"LMDExport", "LMDButton2", "LMDButton1"}) ExpectTextFits(HandleOf(factory, button), 2);
    const HWND settings = HandleOf(factory, "ComboBox1");
    EXPECT_LE(TextExtent(settings, L"classic.car").cy, test_support::RectOf(settings).height - 4);
}

TEST_F(DpiWindowTest, GridmenderGrowsWithTheDpiAndCutsNoText) {
    work.Write("classic.car", fixtures::SampleVersion3SettingsFile());
    gridmender::GridmenderWindow window(factory, desktop, work.path());
    factory.ShowWindow();
    test_support::Pump();
    EXPECT_TRUE(desktop.boxes.empty()) << testing::PrintToString(desktop.Texts());
    EXPECT_EQ(test_support::ClientSizeOf(factory.WindowHandle()), (ui::Size{Scaled(393, dpi), Scaled(290, dpi)}));
    ExpectPlaces(kGridmenderPlaces, dpi);
    EXPECT_EQ(FontHeight(Handle("Memo1")), -MulDiv(8, dpi, 72));
    ExpectGridmenderTextsFit(factory);
}

TEST_F(DpiWindowTest, GridmendersPictureGrowsWithTheDpi) {
    work.Write("GP4Image.jpg", fixtures::MakeJpeg(200, 300, {250, 200, 0}));
    gridmender::GridmenderWindow window(factory, desktop, work.path());
    factory.ShowWindow();
    test_support::Pump();
    EXPECT_TRUE(desktop.boxes.empty()) << testing::PrintToString(desktop.Texts());
    ExpectPlaces({{"Image1", {0, 0, 200, 300}}, {"Memo1", {200, 0, 332, 300}}, {"GroupBox1", {0, 300, 532, 66}}}, dpi);
    BITMAP shown{};
    GetObjectW(reinterpret_cast<HBITMAP>(SendMessageW(Handle("Image1"), STM_GETIMAGE, IMAGE_BITMAP, 0)), sizeof shown,
               &shown);
    EXPECT_EQ(shown.bmWidth, Scaled(200, dpi));
    EXPECT_EQ(shown.bmHeight, Scaled(300, dpi));
}

// Moved to a monitor of another DPI and back, the window is laid out anew
// each time, its font too.
TEST_F(DpiWindowTest, AMoveToAnotherDpiLaysTheWindowOutAnew) {
    work.Write("classic.car", fixtures::SampleVersion3SettingsFile());
    gridmender::GridmenderWindow window(factory, desktop, work.path());
    factory.ShowWindow();
    test_support::Pump();
    const HWND main = factory.WindowHandle();
    for (const int other : {dpi == 144 ? 120 : 144, dpi}) {
        SCOPED_TRACE(other);
        RECT suggested;
        GetWindowRect(main, &suggested);
        SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
        test_support::Pump();
        EXPECT_EQ(test_support::ClientSizeOf(main), (ui::Size{Scaled(393, other), Scaled(290, other)}));
        ExpectPlaces(kGridmenderPlaces, other);
        EXPECT_EQ(FontHeight(Handle("LMDExport")), -MulDiv(8, other, 72));
        ExpectGridmenderTextsFit(factory);
    }
}

}  // namespace
