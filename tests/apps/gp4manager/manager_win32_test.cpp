// The gp4manager window as the system's own controls make it, used through
// its messages; the question is the system's own box, answered with
// Return, the other boxes are answered by a fake desktop.

#include "apps/gp4manager/game_record.h"
#include "apps/gp4manager/manager_window.h"
#include "platform/code_page.h"
#include "tests/apps/gp4manager/fake_record.h"
#include "tests/apps/gp4manager/recorded_game.h"
#include "tests/apps/gp4manager/sample_runs.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "tests/ui/win32/win32_driver.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_desktop.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;
using test_support::HandleOf;
using test_support::RectOf;
using ui::Rect;
using ui::win32::Win32ColumnListBox;
using ui::win32::Win32PathBox;

// The fake desktop, but its questions are the system's boxes.
class SystemQuestions : public test_support::FakeDesktop {
public:
    bool AskYesNo(const std::string& text, ui::Answer onReturn) override {
        boxes.push_back({test_support::BoxKind::Question, text, onReturn});
        return system_.AskYesNo(text, onReturn);
    }

private:
    ui::win32::Win32Desktop system_{"GP4 Mod Manager", [] { return static_cast<HWND>(nullptr); }};
};

// Return, pressed where the focus is in the next box once it is open.
void PressReturnInTheNextBox() {
    test_support::WhenDialogOpens([](HWND box) {
        const HWND focused = GetFocus() != nullptr ? GetFocus() : box;
        PostMessageW(focused, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(focused, WM_KEYUP, VK_RETURN, 0xC0000001);
    });
}

class ManagerWin32Test : public ::testing::Test {
protected:
    ManagerWin32Test() { fs::create_directories(game); }

    void Open(gp4manager::GameRecord& record) {
        window = std::make_unique<gp4manager::ManagerWindow>(factory, desktop, root.path(),
                                                             platform::Utf8FromPath(game), record);
        factory.ShowWindow();
        test_support::Pump();
    }
    HWND Window() const { return factory.WindowHandle(); }
    Win32ColumnListBox& List() const { return test_support::ControlOf<Win32ColumnListBox>(factory, "lst_runs"); }
    Win32PathBox& PathBox() const { return test_support::ControlOf<Win32PathBox>(factory, "pth_game"); }
    HWND Details() const { return HandleOf(factory, "mem_details"); }

    test_support::TempFolder root;
    const fs::path game = root / "game";
    SystemQuestions desktop;
    ui::win32::Win32ControlFactory factory;
    std::unique_ptr<gp4manager::ManagerWindow> window;
};

TEST_F(ManagerWin32Test, TheWindowStandsAtTheFormsPixels) {
    test_support::FakeRecord record;
    record.list = test_support::FourRuns();
    Open(record);
    EXPECT_EQ(test_support::TextOf(Window()), "GP4 Mod Manager");
    EXPECT_EQ(test_support::ClientSizeOf(Window()), (ui::Size{585, 296}));
    struct Control {
        const char* name;
        Rect bounds;
    };
    for (const Control& c : {Control{"pth_game", {76, 8, 501, 17}}, Control{"lbl_state", {8, 32, 569, 13}},
                             Control{"lst_runs", {8, 51, 569, 92}}, Control{"mem_details", {8, 151, 569, 108}},
                             Control{"pb", {8, 269, 384, 17}}, Control{"btn_uninstall", {400, 267, 85, 21}},
                             Control{"btn_close", {492, 267, 85, 21}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RectOf(HandleOf(factory, c.name)), c.bounds);
        EXPECT_TRUE(IsWindowVisible(HandleOf(factory, c.name)));
    }
    EXPECT_EQ(SendMessageW(List().HeaderHandle(), HDM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(List().ListHandle(), LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(List().Cells(3)[3], "all overridden: sounds.wad");
    EXPECT_TRUE(GetWindowLongW(Details(), GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(IsWindowEnabled(HandleOf(factory, "btn_uninstall")));

    // A click picks a row and shows what its run changed.
    test_support::PickRow(List().ListHandle(), 2);
    EXPECT_EQ(test_support::TextOf(Details()).rfind("#3 'Red liveries'\r\n", 0), 0u);
    EXPECT_TRUE(IsWindowEnabled(HandleOf(factory, "btn_uninstall")));
}

TEST_F(ManagerWin32Test, TheKeysStartInTheListAndReachEveryControl) {
    test_support::FakeRecord record;
    record.list = test_support::FourRuns();
    record.plan = test_support::PlanOfBlue();
    Open(record);
    ASSERT_TRUE(test_support::WaitForFocus(Window()));
    EXPECT_EQ(GetFocus(), List().ListHandle());
    EXPECT_EQ(List().ItemIndex(), -1);

    // The first Down marks the first row and shows it; the next ones move on.
    test_support::PressKey(VK_DOWN);
    EXPECT_EQ(List().ItemIndex(), 0);
    EXPECT_EQ(test_support::TextOf(Details()).rfind("#1 'Blue liveries'\r\n", 0), 0u);
    test_support::PressKey(VK_DOWN);
    test_support::PressKey(VK_UP);
    EXPECT_EQ(List().ItemIndex(), 0);

    // The details are passed by.
    for (HWND next : {HandleOf(factory, "btn_uninstall"), HandleOf(factory, "btn_close"), PathBox().EditHandle(),
                      PathBox().BrowseHandle(), List().ListHandle()}) {
        test_support::PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), next);
    }

    // Del asks about the marked row in the system's box, where Return
    // answers Yes.
    PressReturnInTheNextBox();
    test_support::PressKey(VK_DELETE);
    ASSERT_EQ(desktop.boxes.size(), 2u) << testing::PrintToString(desktop.Texts());
    EXPECT_EQ(desktop.boxes[0].text, test_support::PlanOfBlue().Question());
    EXPECT_EQ(record.uninstalled, std::vector<int>{1});
    EXPECT_EQ(desktop.boxes[1].text.rfind("#1 'Blue liveries' is out of the game.", 0), 0u);
    EXPECT_EQ(GetFocus(), List().ListHandle());
}

// A row picked with the keys, Del, and Yes by Return take that package out
// through the game room's own uninstall: the archives are then what
// installing the others, in order, into the shipped game leaves, and the
// list is read again.
TEST_F(ManagerWin32Test, DelAndYesTakeThePickedPackageOutOfTheGame) {
    test_support::InstallRecorded(game, root / "packs", {0, 1, 2});
    gp4manager::RecordInGameFolder record;
    Open(record);
    ASSERT_TRUE(test_support::WaitForFocus(Window()));
    ASSERT_EQ(SendMessageW(List().ListHandle(), LB_GETCOUNT, 0, 0), 3);

    test_support::PressKey(VK_DOWN);
    test_support::PressKey(VK_DOWN);
    ASSERT_EQ(List().Cells(List().ItemIndex())[1], "Loud sounds");
    PressReturnInTheNextBox();
    test_support::PressKey(VK_DELETE);

    ASSERT_EQ(desktop.boxes.size(), 2u) << testing::PrintToString(desktop.Texts());
    EXPECT_EQ(desktop.boxes[0].kind, test_support::BoxKind::Question);
    EXPECT_NE(desktop.boxes[0].text.find("#2 'Loud sounds'"), std::string::npos) << desktop.boxes[0].text;
    EXPECT_EQ(desktop.boxes[1].kind, test_support::BoxKind::Message);
    EXPECT_EQ(desktop.boxes[1].text.rfind("#2 'Loud sounds' is out of the game.", 0), 0u) << desktop.boxes[1].text;
    EXPECT_EQ(test_support::ArchivesOf(game), test_support::ArchivesInstalling({0, 2}));
    ASSERT_EQ(SendMessageW(List().ListHandle(), LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(List().Cells(0)[0], "1");
    EXPECT_EQ(List().Cells(1)[0], "3");
    EXPECT_EQ(GetFocus(), List().ListHandle());
}

}  // namespace
