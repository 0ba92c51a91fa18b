// Gridmender's window as the system's own controls make it, clicked
// through its messages; the boxes and the dialog are answered by a fake
// desktop.

#include "fixtures/bytes.h"
#include "fixtures/jpeg_file.h"
#include "apps/gridmender/gridmender_window.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "tests/apps/gridmender/gridmender_install.h"
#include "tests/ui/win32/win32_driver.h"
#include "platform/code_page.h"
#include "ui/win32/win32_desktop.h"
#include "ui/win32/win32_program.h"

#include <dlgs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace {

using test_support::HandleOf;
using test_support::RectOf;
using ui::Rect;

class GridmenderWin32Test : public testing::Test {
protected:
    test_support::TempFolder work;
    test_support::WorkingFolder here{work.path()};
    test_support::FakeDesktop desktop;
    ui::win32::Win32ControlFactory factory;
    std::unique_ptr<gridmender::GridmenderWindow> form;

    void Open() {
        form = std::make_unique<gridmender::GridmenderWindow>(factory, desktop, work.path());
        factory.ShowWindow();
        test_support::Pump();
    }
    HWND Window() const { return factory.WindowHandle(); }
};

TEST_F(GridmenderWin32Test, TheWindowStandsAtTheFormsPixelsAroundItsPicture) {
    work.Write("GP4Image.jpg", fixtures::MakeJpeg(200, 300, {250, 200, 0}));
    Open();
    EXPECT_TRUE(desktop.boxes.empty()) << testing::PrintToString(desktop.Texts());
    EXPECT_EQ(test_support::TextOf(Window()), "Gridmender 2.3");
    // 540 x 400 with the forms' border: 532 x 366 inside.
    EXPECT_EQ(test_support::ClientSizeOf(Window()), (ui::Size{532, 366}));
    struct Control {
        const char* name;
        Rect bounds;
    };
    for (const Control& c : {Control{"Image1", {0, 0, 200, 300}}, Control{"Memo1", {200, 0, 332, 300}},
                             Control{"GroupBox1", {0, 300, 532, 66}}, Control{"ComboBox1", {80, 16, 532 - 181, 21}},
                             Control{"LMDEdit", {80, 40, 532 - 142 - 4 - 80, 19}}, Control{"Panel1", {532 - 142, 15, 140, 49}},
                             Control{"LMDExport", {52, 0, 81, 21}}, Control{"LMDButton2", {0, 25, 41, 19}},
                             Control{"LMDButton1", {51, 24, 81, 21}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RectOf(HandleOf(factory, c.name)), c.bounds);
    }
    for (const char* label : {"Label1", "Label2"}) {
        SCOPED_TRACE(label);
        const Rect bounds = RectOf(HandleOf(factory, label));
        EXPECT_EQ(bounds.left, 8);
        EXPECT_EQ(bounds.height, 13);
    }
    EXPECT_EQ(test_support::TextOf(HandleOf(factory, "GroupBox1")), "Please choose your GP4.exe file");
    // Browse shows whole: at each point of it the system finds the button.
    const HWND browse = HandleOf(factory, "LMDButton2");
    RECT button;
    GetWindowRect(browse, &button);
    for (const POINT at : {POINT{button.left, button.top + 9}, POINT{button.right - 1, button.bottom - 1}})
        EXPECT_EQ(WindowFromPoint(at), browse) << at.x << ", " << at.y;
    EXPECT_NE(SendMessageW(HandleOf(factory, "Image1"), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(test_support::TextOf(HandleOf(factory, "Memo1")),
              "No setting files is present in the Gridmender's folder.");

    // An ordinary border, centred, and pinned at its size.
    EXPECT_TRUE(GetWindowLongW(Window(), GWL_STYLE) & WS_THICKFRAME);
    RECT window, area;
    GetWindowRect(Window(), &window);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_LE(std::abs((window.left + window.right) - (area.left + area.right)), 1);
    EXPECT_LE(std::abs((window.top + window.bottom) - (area.top + area.bottom)), 1);
    MINMAXINFO limits{};
    SendMessageW(Window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, window.right - window.left);
    EXPECT_EQ(limits.ptMaxTrackSize.x, window.right - window.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, window.bottom - window.top);
    EXPECT_EQ(limits.ptMaxTrackSize.y, window.bottom - window.top);
}

TEST_F(GridmenderWin32Test, BrowseThenInstallWritesWhatTheCoreWrites) {
    const test_support::FakeGame game(0);
    const test_support::FakeGame expected(0);
    const fixtures::Bytes settings = test_support::SettingsForEveryGameFile();
    work.Write("b.car", settings);
    work.Write("a.car", settings);
    Open();

    // The same file through the core, into a game of its own.
    test_support::InstallThroughTheCore("b.car", 2, expected);

    desktop.fileAnswers = {game.ExeText()};
    test_support::Click(HandleOf(factory, "LMDButton2"));
    EXPECT_EQ(test_support::TextOf(HandleOf(factory, "LMDEdit")), game.ExeText());
    const HWND box = HandleOf(factory, "ComboBox1");
    ASSERT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 2);
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    test_support::Click(HandleOf(factory, "LMDExport"));
    EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Datas from b.car have been successfully installed."});
    test_support::ExpectSameGameFiles(expected, game);
}

// Without a picture, or with one that cannot be read, the summary shows
// whole: where the picture would stand, the screen shows the summary's
// face, not a box over it.
TEST_F(GridmenderWin32Test, WithoutAPictureTheSummaryShowsWhole) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a damaged picture" : "no picture");
        if (damaged) work.Write("GP4Image.jpg", "not a JPEG");
        test_support::FakeDesktop boxes;
        ui::win32::Win32ControlFactory controls;
        gridmender::GridmenderWindow window(controls, boxes, work.path());
        controls.ShowWindow();
        RedrawWindow(controls.WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        test_support::Pump();
        EXPECT_EQ(boxes.boxes.size(), damaged ? 1u : 0u);
        // Below the summary's one line, inside the picture's designed place.
        POINT at{8 + 100, 8 + 150};
        ClientToScreen(controls.WindowHandle(), &at);
        const HDC screen = GetDC(nullptr);
        const COLORREF shown = GetPixel(screen, at.x, at.y);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(shown, GetSysColor(COLOR_BTNFACE)) << std::hex << shown;
    }
}

// The fake desktop, but with the system's own open-file dialog.
class SystemFileDialog : public test_support::FakeDesktop {
public:
    std::optional<std::string> ChooseFileToOpen(const ui::OpenDialog& dialog) override {
        return system_.ChooseFileToOpen(dialog);
    }

private:
    ui::win32::Win32Desktop system_{"Gridmender 2.3", [] { return static_cast<HWND>(nullptr); }};
};

// The system's dialog, taken to the game's folder and answered with its
// GP4.exe as a user does it, leaves the working folder where it was, and
// the install after it reads the settings file of the window's folder.
TEST(GridmenderWin32DialogTest, BrowseWithTheSystemsDialogThenInstall) {
    test_support::TempFolder work;
    const test_support::WorkingFolder here{work.path()};
    const test_support::FakeGame game(0);
    const test_support::FakeGame expected(0);
    work.Write("classic.car", test_support::SettingsForEveryGameFile());
    test_support::InstallThroughTheCore("classic.car", 1, expected);
    SystemFileDialog desktop;
    ui::win32::Win32ControlFactory factory;
    gridmender::GridmenderWindow form(factory, desktop, work.path());
    factory.ShowWindow();
    test_support::Pump();

    // The file name field is a combo box in the explorer's dialog: a folder
    // typed there is opened, a file is confirmed.
    auto type = [](HWND dialog, const std::string& text) {
        SetDlgItemTextW(dialog, cmb13, platform::WideFromUtf8(text).c_str());
        test_support::PressDialogButton(dialog, IDOK);
    };
    test_support::WhenDialogOpens([&](HWND dialog) {
        type(dialog, game.folder.path().string());
        test_support::WhenDialogOpens([&](HWND sameDialog) { type(sameDialog, "GP4.exe"); });
    });
    test_support::Click(HandleOf(factory, "LMDButton2"));
    EXPECT_EQ(test_support::TextOf(HandleOf(factory, "LMDEdit")), game.ExeText());
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), work.path()));
    test_support::Click(HandleOf(factory, "LMDExport"));
    EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Datas from classic.car have been successfully installed."});
    test_support::ExpectSameGameFiles(expected, game);
}

// Focus starts on the settings box; Tab goes round every control, and the
// summary passes it on rather than taking it as text.
TEST_F(GridmenderWin32Test, FocusStartsOnTheSettingsBoxAndTabGoesRound) {
    work.Write("a.car", test_support::SettingsForEveryGameFile());
    Open();
    ASSERT_TRUE(test_support::WaitForFocus(Window()));
    auto focusedControl = [] {
        const HWND focused = GetFocus();
        // The settings box's edit field is a window of its own inside it.
        wchar_t className[16] = {};
        GetClassNameW(GetParent(focused), className, 16);
        return std::wstring(className) == L"ComboBox" ? GetParent(focused) : focused;
    };
    EXPECT_EQ(focusedControl(), HandleOf(factory, "ComboBox1"));
    const std::string summary = test_support::TextOf(HandleOf(factory, "Memo1"));
    for (const char* next : {"LMDEdit", "LMDExport", "LMDButton2", "LMDButton1", "Memo1", "ComboBox1"}) {
        test_support::PressKey(VK_TAB);
        EXPECT_EQ(focusedControl(), HandleOf(factory, next)) << next;
    }
    EXPECT_EQ(test_support::TextOf(HandleOf(factory, "Memo1")), summary);
}

TEST_F(GridmenderWin32Test, CloseEndsTheMessageLoopNormally) {
    Open();
    PostMessageW(HandleOf(factory, "LMDButton1"), BM_CLICK, 0, 0);
    EXPECT_EQ(ui::win32::RunMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(Window()));
}

}  // namespace
