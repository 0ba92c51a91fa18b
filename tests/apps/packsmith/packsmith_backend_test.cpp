// The packsmith window over the real controls of the toolkit this test
// program is built for, used with the mouse and the keyboard as the player
// uses it; the boxes are answered by a fake desktop. Both toolkits run
// these cases.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "tests/apps/packsmith/packsmith_backend.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::Key;
using test_support::PacksmithBackendTest;
using test_support::ReadAll;

// Follows one install from start to finish: a row picked in tex_instype turns the window into the
// chosen package's layout, the typed path becomes the game folder, and the button merges the
// package into cars.wad and then offers to start the package's command.
TEST_F(PacksmithBackendTest, PickARowTypeTheFolderInstallAndStartTheCommand) {
    const fixtures::Bytes oldCars = MakeWad({{"old.tex", Pattern(10, 1)}});
    root.Write("game/cars.wad", oldCars);
    root.Write("work/new.tex", Pattern(40, 7));
    // In order: the title, the author text, the wads to change with the files each one takes, and
    // the command offered after the install.
    root.Write("work/red.wii",
               MakePackage({"Red cars", "by Someone", {{"cars.wad", {{"new.tex", "new.tex"}}}}, "readme.txt"}));
    Open();
    driver->PickRow("tex_instype", 0);
    EXPECT_EQ(driver->Title(), "Red cars");
    // The size follows from the controls checked below: the lowest, lbl_web, ends at 120 + 17 =
    // 137, and the widest end at 8 + 569 = 577, which leaves a margin of 8 before 585.
    EXPECT_EQ(driver->ClientSize(), (ui::Size{585, 137}));
    EXPECT_FALSE(driver->Shows("tex_instype"));
    struct Control {
        const char* name;
        ui::Rect bounds;
    };
    for (const Control& c : {Control{"lbl_author", {8, 8, 569, 57}}, Control{"lbl_gp4path", {8, 72, 569, 17}},
                             Control{"pb", {8, 96, 464, 17}}, Control{"btn_install", {480, 96, 97, 17}},
                             Control{"lbl_web", {8, 120, 569, 17}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(driver->Shows(c.name));
        EXPECT_EQ(driver->Bounds(c.name), c.bounds);
    }
    EXPECT_EQ(driver->Lines("lbl_author"), std::vector<std::string>{"by Someone"});

    driver->Type("lbl_gp4path", game.string());
    // GameFolder ends in a backslash on either toolkit, though the typed path has none.
    EXPECT_EQ(window->GameFolder(), game.string() + "\\");
    // Queued before the click, because the boxes come up while the click is handled. The yes lets
    // readme.txt start.
    desktop.answers = {true};
    driver->Click("btn_install");
    // Stops the test here if the count is wrong, since the next line reads the first text by
    // index.
    ASSERT_EQ(desktop.Texts().size(), 2u) << testing::PrintToString(desktop.Texts());
    EXPECT_EQ(desktop.Texts()[0], "Installation Done!");
    EXPECT_EQ(desktop.started, std::vector<std::string>{"readme.txt"});
    // Whole files are compared, so old.tex must survive unchanged and new.tex must come after it.
    // The .bak beside it must hold the bytes from before the install.
    EXPECT_EQ(ReadAll(game / "cars.wad"), MakeWad({{"old.tex", Pattern(10, 1)}, {"new.tex", Pattern(40, 7)}}));
    EXPECT_EQ(ReadAll(game / "cars.wad.bak"), oldCars);
    EXPECT_EQ(driver->MeterPosition("pb"), 0);
}

// A package file's name and title show whole, whatever they hold, and the
// row picked installs its own file.
struct OddName {
    // Becomes the end of the test's name, where googletest takes only letters, digits and
    // underscores, so the file name itself can't serve.
    const char* what;
    std::string name;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OddName.
void PrintTo(const OddName& row, std::ostream* out) { *out << row.name; }

class APackageWhoseNameHolds : public PacksmithBackendTest, public testing::WithParamInterface<OddName> {};

TEST_P(APackageWhoseNameHolds, IsPickedAndInstalled) {
    const std::string& name = GetParam().name;
    root.Write("game/cars.wad", MakeWad({{"old.tex", Pattern(10, 1)}}));
    root.Write("work/new.tex", Pattern(40, 7));
    // The title holds a semicolon too, so a list that split its cells at one would fail the check
    // of both cells below.
    root.Write("work/" + name, MakePackage({"Red; cars", "", {{"cars.wad", {{"new.tex", "new.tex"}}}}, ""}));
    // A second row that changes no wad: if the pick led to this package instead, cars.wad would
    // lack new.tex at the end.
    root.Write("work/z.wii", MakePackage({"Other", "", {}, ""}));
    Open();
    EXPECT_EQ(driver->Cells("tex_instype", 0), (ui::ColumnListBox::Row{"Red; cars", name}));
    driver->PickRow("tex_instype", 0);
    EXPECT_EQ(driver->Title(), "Red; cars");
    driver->Type("lbl_gp4path", game.string());
    driver->Click("btn_install");
    // With an empty command there is no second box, so no answer is queued.
    EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Installation Done!"});
    EXPECT_EQ(ReadAll(game / "cars.wad"), MakeWad({{"old.tex", Pattern(10, 1)}, {"new.tex", Pattern(40, 7)}}));
}

const OddName kOddNames[] = {
    {"ASemicolon", "a;b.wii"},
#ifndef _WIN32
    // No file name of Windows holds one.
    {"ABackslash", "a\\b.wii"},
#endif
};

INSTANTIATE_TEST_SUITE_P(PacksmithBackend, APackageWhoseNameHolds, testing::ValuesIn(kOddNames),
                         [](const testing::TestParamInfo<OddName>& info) { return info.param.what; });

TEST_F(PacksmithBackendTest, TheFolderBrowserFillsThePathBox) {
    root.Write("work/p.wii", MakePackage({"Pack", "", {}, ""}));
    Open();
    driver->PickRow("tex_instype", 0);
    desktop.folderAnswers = {game.string()};
    driver->Click("lbl_gp4path browse");
    EXPECT_EQ(desktop.folderStarts, std::vector<std::string>{"Grand Prix 4 Path..."});
    // The box shows the path just as the browser gave it; only GameFolder adds the backslash.
    EXPECT_EQ(driver->Lines("lbl_gp4path edit"), std::vector<std::string>{game.string()});
    EXPECT_EQ(window->GameFolder(), game.string() + "\\");
}

TEST_F(PacksmithBackendTest, TheKeyboardPicksARowAndReachesEveryControlOfTheChosenLayout) {
    for (const char* name : {"a.wii", "b.wii", "c.wii"})
        root.Write("work/" + std::string(name), MakePackage({std::string("Title ") + name, "", {}, ""}));
    Open();
    // Keys go to whichever control has the focus, so the rest means nothing unless the list has
    // it.
    ASSERT_TRUE(driver->HasFocus("tex_instype"));
    // Down selects the first row, and picking follows at once.
    driver->Press(Key::Down);
    EXPECT_EQ(driver->Title(), "Title a.wii");
    EXPECT_FALSE(driver->Shows("tex_instype"));

    EXPECT_TRUE(driver->HasFocus("lbl_gp4path edit"));
    // The third Tab comes back round to the edit box, which shows that these three are the only
    // stops. The Tab after the loop therefore lands on the browse button again.
    for (const char* next : {"lbl_gp4path browse", "btn_install", "lbl_gp4path edit"}) {
        driver->Press(Key::Tab);
        EXPECT_TRUE(driver->HasFocus(next)) << next;
    }

    // Return and Space press the focused button.
    driver->Press(Key::Tab);
    ASSERT_TRUE(driver->HasFocus("lbl_gp4path browse"));
    driver->Press(Key::Return);
    EXPECT_EQ(desktop.folderStarts, std::vector<std::string>{"Grand Prix 4 Path..."});
    driver->Press(Key::Tab);
    ASSERT_TRUE(driver->HasFocus("btn_install"));
    for (Key key : {Key::Return, Key::Space}) {
        // Emptied for each key, so that the single box expected below must come from that press
        // and not from the one before.
        desktop.boxes.clear();
        driver->Press(key);
        EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Installation Done!"})
            << (key == Key::Return ? "Return" : "Space");
    }
}

// Unlike Down, Return doesn't move a selection, so with no row marked the list has to fall back on
// row 0 and mark it as well.
TEST_F(PacksmithBackendTest, ReturnPicksTheFirstRowBeforeAnyIsMarked) {
    for (const char* name : {"a.wii", "b.wii"})
        root.Write("work/" + std::string(name), MakePackage({std::string("Title ") + name, "", {}, ""}));
    Open();
    driver->Press(Key::Return);
    EXPECT_EQ(driver->Title(), "Title a.wii");
    EXPECT_EQ(driver->MarkedRow("tex_instype"), 0);
}

}  // namespace
