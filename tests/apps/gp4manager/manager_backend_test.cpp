// The gp4manager window over the real controls of the toolkit this test
// program is built for, used with the mouse and the keyboard as the player
// uses it; the question of an uninstall is the system's own box, the other
// boxes are answered by a fake desktop. Both toolkits run these cases.

#include "tests/apps/gp4manager/manager_backend.h"
#include "tests/apps/gp4manager/recorded_game.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using test_support::Key;
using test_support::ManagerBackendTest;

// Whether `lines` open with `first`, with more after it.
testing::AssertionResult OpensWith(const std::vector<std::string>& lines, const std::string& first) {
    if (lines.size() > 1 && lines[0] == first) return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(lines) << " does not open with \"" << first << "\"";
}

TEST_F(ManagerBackendTest, TheWindowStandsAtTheFormsPixels) {
    OpenOnFourRuns();
    EXPECT_EQ(driver->Title(), "GP4 Mod Manager");
    EXPECT_EQ(driver->ClientSize(), (ui::Size{585, 296}));
    struct Control {
        const char* name;
        ui::Rect bounds;
    };
    for (const Control& c : {Control{"pth_game", {76, 8, 501, 17}}, Control{"lbl_state", {8, 32, 569, 13}},
                             Control{"lst_runs", {8, 51, 569, 92}}, Control{"mem_details", {8, 151, 569, 108}},
                             Control{"pb", {8, 269, 384, 17}}, Control{"btn_uninstall", {400, 267, 85, 21}},
                             Control{"btn_close", {492, 267, 85, 21}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(driver->Bounds(c.name), c.bounds);
        EXPECT_TRUE(driver->Shows(c.name));
    }
    EXPECT_EQ(driver->RowCount("lst_runs"), 4);
    EXPECT_EQ(driver->Cells("lst_runs", 3)[3], "all overridden: sounds.wad");
    EXPECT_TRUE(driver->ReadOnly("mem_details"));
    EXPECT_FALSE(driver->Enabled("btn_uninstall"));

    // A click picks a row and shows what its run changed.
    driver->PickRow("lst_runs", 2);
    EXPECT_TRUE(OpensWith(driver->Lines("mem_details"), "#3 'Red liveries'"));
    EXPECT_TRUE(driver->Enabled("btn_uninstall"));
}

TEST_F(ManagerBackendTest, TheKeysStartInTheListAndReachEveryControl) {
    OpenOnFourRuns();
    ASSERT_TRUE(driver->HasFocus("lst_runs"));
    EXPECT_EQ(driver->MarkedRow("lst_runs"), -1);
    EXPECT_TRUE(driver->Lines("mem_details").empty());

    // The first Down marks the first row and shows it; the next ones move on.
    driver->Press(Key::Down);
    EXPECT_EQ(driver->MarkedRow("lst_runs"), 0);
    EXPECT_TRUE(OpensWith(driver->Lines("mem_details"), "#1 'Blue liveries'"));
    driver->Press(Key::Down);
    driver->Press(Key::Up);
    EXPECT_EQ(driver->MarkedRow("lst_runs"), 0);

    // The details are passed by.
    for (const char* next : {"btn_uninstall", "btn_close", "pth_game edit", "pth_game browse", "lst_runs"}) {
        driver->Press(Key::Tab);
        EXPECT_TRUE(driver->HasFocus(next)) << next;
    }
}

// Del asks about the marked row in the system's box; No leaves the run in,
// Yes takes it out and says so, and the keys are back in the list.
struct DelCase {
    ui::Answer answer;
    std::vector<int> uninstalled;
    std::optional<std::string> said;  // how the box after the question opens
};

void PrintTo(const DelCase& row, std::ostream* out) { *out << (row.answer == ui::Answer::Yes ? "Yes" : "No"); }

class DelAndTheAnswer : public ManagerBackendTest, public testing::WithParamInterface<DelCase> {};

TEST_P(DelAndTheAnswer, DecideWhetherTheMarkedRunGoes) {
    const DelCase& row = GetParam();
    fourRuns.plan = test_support::PlanOfBlue();
    OpenOnFourRuns();
    driver->Press(Key::Down);
    driver->AnswerTheNextBox(row.answer);
    driver->Press(Key::Delete);
    ASSERT_EQ(desktop.boxes.size(), row.said ? 2u : 1u) << testing::PrintToString(desktop.Texts());
    EXPECT_EQ(desktop.boxes[0].text, test_support::PlanOfBlue().Question());
    EXPECT_EQ(fourRuns.uninstalled, row.uninstalled);
    if (row.said) {
        EXPECT_EQ(desktop.boxes[1].text.rfind(*row.said, 0), 0u) << desktop.boxes[1].text;
    }
    EXPECT_TRUE(driver->HasFocus("lst_runs"));
}

INSTANTIATE_TEST_SUITE_P(ManagerBackend, DelAndTheAnswer,
                         testing::Values(DelCase{ui::Answer::No, {}, std::nullopt},
                                         DelCase{ui::Answer::Yes, {1}, "#1 'Blue liveries' is out of the game."}),
                         [](const testing::TestParamInfo<DelCase>& info) {
                             return info.param.answer == ui::Answer::Yes ? "Yes" : "No";
                         });

// A row picked with the keys, Del, and Yes by Return take that package out
// through the game room's own uninstall: the archives are then what
// installing the others, in order, into the shipped game leaves, and the
// list is read again.
TEST_F(ManagerBackendTest, DelAndYesTakeThePickedPackageOutOfTheGame) {
    test_support::InstallRecorded(game, root / "packs", {0, 1, 2});
    gp4manager::RecordInGameFolder record;
    Open(record);
    ASSERT_EQ(driver->RowCount("lst_runs"), 3);

    driver->Press(Key::Down);
    driver->Press(Key::Down);
    ASSERT_EQ(driver->Cells("lst_runs", driver->MarkedRow("lst_runs"))[1], "Loud sounds");
    driver->AnswerTheNextBox(ui::Answer::Yes);
    driver->Press(Key::Delete);

    ASSERT_EQ(desktop.boxes.size(), 2u) << testing::PrintToString(desktop.Texts());
    EXPECT_EQ(desktop.boxes[0].kind, test_support::BoxKind::Question);
    EXPECT_NE(desktop.boxes[0].text.find("#2 'Loud sounds'"), std::string::npos) << desktop.boxes[0].text;
    EXPECT_EQ(desktop.boxes[1].kind, test_support::BoxKind::Message);
    EXPECT_EQ(desktop.boxes[1].text.rfind("#2 'Loud sounds' is out of the game.", 0), 0u) << desktop.boxes[1].text;
    EXPECT_EQ(test_support::ArchivesOf(game), test_support::ArchivesInstalling({0, 2}));
    ASSERT_EQ(driver->RowCount("lst_runs"), 2);
    EXPECT_EQ(driver->Cells("lst_runs", 0)[0], "1");
    EXPECT_EQ(driver->Cells("lst_runs", 1)[0], "3");
    EXPECT_TRUE(driver->HasFocus("lst_runs"));
}

}  // namespace
