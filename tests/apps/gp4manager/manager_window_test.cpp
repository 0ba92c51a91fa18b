// The gp4manager window logic against fake controls, a fake desktop and a
// fake record, acted on as a player acts on it.

#include "apps/gp4manager/command_line.h"
#include "apps/gp4manager/manager_window.h"
#include "platform/code_page.h"
#include "tests/apps/gp4manager/fake_record.h"
#include "tests/apps/gp4manager/sample_runs.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/registered_game.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::BoxKind;
using test_support::FakeButton;
using test_support::FakeColumnListBox;
using test_support::FakeLabel;
using test_support::FakeMemo;
using test_support::FakePathBox;
using test_support::FakeProgressMeter;
using Texts = std::vector<std::string>;
using Row = ui::ColumnListBox::Row;
using Rows = std::vector<Row>;
using test_support::By;
using test_support::FourRuns;
using test_support::Package;
using test_support::PlanOfBlue;

// Runs the real ManagerWindow over fakes: a test fills `record` and `desktop`, calls Open, acts on
// the fake controls and then checks what the controls, the record and the desktop kept. `record`
// and `desktop` outlive each window, so what they collected carries over from one Open to the next
// unless the test clears it.
class ManagerWindowTest : public ::testing::Test {
protected:
    // The folders must exist before the working folder is moved into `work`. That move comes
    // before any Open, because a game folder named relatively is expected under `work`.
    void SetUp() override {
        fs::create_directories(work);
        fs::create_directories(game);
        fs::create_directories(prefix);
        cwd_.emplace(work);
        // The window shows the times on this machine's clock: on the tests',
        // Greenwich's.
        zone_.emplace("TZ", "UTC0");
        // The C library keeps its own copy of the zone; without this call it could go on using the
        // one it read before TZ changed.
        ResetZone();
    }
    // The window goes first: factory_ is declared after it and would otherwise be destroyed before
    // it, taking away the factory the window was made on. The working folder is let go before
    // `root` is destroyed, since Windows does not delete a process's current folder. The zone is
    // read again only once TZ is no longer held.
    void TearDown() override {
        window.reset();
        cwd_.reset();
        zone_.reset();
        ResetZone();
    }
    static void ResetZone() {
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
    }

    // A window of its own each time, as the program makes it at its start.
    void Open(std::optional<std::string> argument) {
        // The old window must go before the next line replaces the factory it was made on.
        window.reset();
        factory_ = std::make_unique<test_support::FakeFactory>();
        window = std::make_unique<gp4manager::ManagerWindow>(*factory_, desktop, work, std::move(argument), record);
    }
    // Valid only after Open, as factory_ is null until then. A reference to a control goes stale
    // at the next Open; the accessors below look theirs up by name on each call and so reach the
    // newest window's.
    test_support::FakeFactory& Factory() const { return *factory_; }
    void OpenOnTheGame() { Open(platform::Utf8FromPath(game)); }

    FakeColumnListBox& List() const { return Factory().Get<FakeColumnListBox>("lst_runs"); }
    FakePathBox& PathBox() const { return Factory().Get<FakePathBox>("pth_game"); }
    FakeLabel& State() const { return Factory().Get<FakeLabel>("lbl_state"); }
    FakeMemo& Details() const { return Factory().Get<FakeMemo>("mem_details"); }
    FakeButton& UninstallButton() const { return Factory().Get<FakeButton>("btn_uninstall"); }
    FakeButton& CloseButton() const { return Factory().Get<FakeButton>("btn_close"); }
    FakeProgressMeter& Meter() const { return Factory().Get<FakeProgressMeter>("pb"); }

    // The initialisers below build on each other in the order of declaration: `root` gives the
    // paths, and `prefix` gives WINEPREFIX its value. Moving either further down would have the
    // others read it before it is constructed.
    test_support::TempFolder root;
    const fs::path work = root / "work";
    const fs::path game = root / "game";
    const fs::path prefix = root / "prefix";
    const test_support::ScopedEnvironment wine{"WINEPREFIX", platform::Utf8FromPath(prefix)};
    test_support::FakeDesktop desktop;
    test_support::FakeRecord record;
    std::unique_ptr<gp4manager::ManagerWindow> window;

private:
    std::unique_ptr<test_support::FakeFactory> factory_;
    std::optional<test_support::WorkingFolder> cwd_;
    std::optional<test_support::ScopedEnvironment> zone_;
};

TEST_F(ManagerWindowTest, TheWindowStandsAsDesignedWithTheKeysInTheList) {
    record.list = FourRuns();
    OpenOnTheGame();
    const ui::WindowDesign& design = Factory().windowDesign;
    EXPECT_EQ(design.name, "managerform");
    EXPECT_EQ(design.title, "GP4 Mod Manager");
    EXPECT_EQ(design.border, ui::WindowBorder::ToolWindow);
    EXPECT_TRUE(design.centred);
    EXPECT_EQ(design.font.family, "MS Sans Serif");
    EXPECT_EQ(design.font.pointSize, 8);
    // Tab goes list, Uninstall, Close, path box and its "...": the order
    // the focusable controls are made in.
    const Texts& names = Factory().Names();
    auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("lst_runs"), at("btn_uninstall"));
    EXPECT_LT(at("btn_uninstall"), at("btn_close"));
    EXPECT_LT(at("btn_close"), at("pth_game"));
    EXPECT_TRUE(Details().style.readOnly);
    EXPECT_EQ(Factory().Get<FakeLabel>("lbl_game").text, "Game folder:");
    EXPECT_EQ(UninstallButton().text, "Uninstall");
    EXPECT_EQ(CloseButton().text, "Close");
    Texts sections;
    for (const ui::HeaderSection& section : List().style.sections) sections.push_back(section.text);
    EXPECT_EQ(sections, (Texts{"No.", "Title", "Installed", "Changed"}));

    EXPECT_EQ(Factory().window().activeControl, &List());
    EXPECT_EQ(List().ItemIndex(), -1);
    EXPECT_TRUE(UninstallButton().visible);
    EXPECT_FALSE(UninstallButton().enabled);
    EXPECT_TRUE(Details().lines.empty());

    // State line, list as high as its rows, details, then the buttons.
    EXPECT_EQ(State().bounds, (ui::Rect{8, 32, 569, 13}));
    // Four rows of 15 pixels and 32 more give 92. From there down each top follows: 51 + 92 + 8 =
    // 151 for the details, 151 + 108 + 8 = 267 for the buttons, and 267 + 21 + 8 = 296 for the
    // client height.
    EXPECT_EQ(List().bounds, (ui::Rect{8, 51, 569, 4 * 15 + 32}));
    EXPECT_EQ(Details().bounds, (ui::Rect{8, 151, 569, 108}));
    EXPECT_EQ(UninstallButton().bounds, (ui::Rect{400, 267, 85, 21}));
    EXPECT_EQ(CloseButton().bounds, (ui::Rect{492, 267, 85, 21}));
    EXPECT_EQ(Meter().bounds, (ui::Rect{8, 269, 384, 17}));
    EXPECT_EQ(Factory().window().clientSize, (ui::Size{585, 296}));
}

TEST_F(ManagerWindowTest, EveryRunHasItsRowInTheOrderTheyRan) {
    record.list = FourRuns();
    OpenOnTheGame();
    EXPECT_EQ(record.reads, std::vector<fs::path>{game});
    // The first column is the run's own number, not its place: the fourth row is run #5. Its last
    // column says that everything was overridden, since later runs replaced all that it wrote.
    EXPECT_EQ(List().rows, (Rows{
                               {"1", "Blue liveries", "2024-05-01 17:03", "cars.wad"},
                               {"2", "classic.car, season.car", "2024-05-02 08:00", "GP4.exe, cars.wad"},
                               {"3", "Red liveries", "2024-05-03 17:03", "cars.wad, tracks.wad"},
                               {"5", "Old sounds", "2024-05-05 17:03", "all overridden: sounds.wad"},
                           }));
    EXPECT_EQ(State().text, "Pick a run to see what it changed; Uninstall takes it out of the game.");
}

TEST_F(ManagerWindowTest, ARowPickedShowsWhatItsRunChangedAndWhatOverrodeIt) {
    record.list = FourRuns();
    OpenOnTheGame();
    struct Case {
        int row;
        Texts expected;
    };
    // `row` is the place in the list, so 3 means run #5. Between them the cases cover archive
    // entries replaced and added, bytes written at an offset given in decimal and hex (4660 is
    // 0x1234), singular against plural, and a run of which nothing is left.
    const Case cases[] = {
        {0,
         {"#1 'Blue liveries'", "Package file: pack1.wii", "Author: by Someone", "        www.example.org",
          "Installed: 2024-05-01 17:03", "", "cars.wad: 1 entry replaced, 1 added",
          "  car_a.tex replaced from files\\car_a.tex, overridden by #3 'Red liveries'", "  car_b.tex added"}},
        {1,
         {"#2 'classic.car, season.car'", "Team settings: classic.car, season.car", "Installed: 2024-05-02 08:00", "",
          "GP4.exe: 1 range written", "  16 bytes at 4660 (0x1234)", "", "cars.wad: 1 range written",
          "  1 byte at 100 (0x64) of car_collision_mesh.ct, overridden by #3 'Red liveries'"}},
        {3,
         {"#5 'Old sounds'", "Package file: pack5.wii", "Installed: 2024-05-05 17:03",
          "Later runs wrote again everything it wrote: nothing of it is in the game now.", "",
          "sounds.wad: 1 entry replaced, 0 added", "  s.wav replaced, overridden by #6 'New sounds'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // All the cases share one window, so each pick must replace the lines of the one before,
        // not add to them.
        List().Pick(c.row);
        EXPECT_EQ(Details().lines, c.expected);
        EXPECT_TRUE(UninstallButton().enabled);
    }
}

TEST_F(ManagerWindowTest, DriftIsToldAboveTheListOneLineForEachFile) {
    record.list = FourRuns();
    const std::string longLine(200, 'x');
    // Only the third field reaches the state line, as it stands; whether a run is known, as #3
    // here, or not, as for GP4.exe, changes nothing in the text.
    record.list.drift = {{"cars.wad", By(3, "Red liveries"), "cars.wad changed outside the record after #3: do this"},
                         {"GP4.exe", std::nullopt, longLine}};
    OpenOnTheGame();
    EXPECT_EQ(State().text, "cars.wad changed outside the record after #3: do this\n" + longLine);
    // The long line wraps onto three lines: four in all.
    EXPECT_EQ(State().bounds, (ui::Rect{8, 32, 569, 4 * 13}));
    // The list moves down with the label: 32 + 52 + 6 = 90, where a label of one line puts it at
    // 51.
    EXPECT_EQ(List().bounds.top, 32 + 4 * 13 + 6);
    EXPECT_EQ(List().rows.size(), 4u);
}

TEST_F(ManagerWindowTest, UninstallAsksAndTakesTheRunOutWithTheMeterThenListsTheRecordAgain) {
    record.list = FourRuns();
    record.plan = PlanOfBlue();
    // What the record lists once the uninstall has gone through: the same runs without the first,
    // so #2 comes to the top.
    record.afterUninstall = FourRuns();
    record.afterUninstall->runs.erase(record.afterUninstall->runs.begin());
    OpenOnTheGame();
    struct Case {
        const char* how;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the button", [this] { UninstallButton().Click(); }},
        {"Del", [this] { List().PressDelete(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The Yes of the previous pass left the record without run #1, so the full list is put
        // back before the window reads it. The boxes, numbers and paints of that pass are emptied
        // too, because both passes use one window and one record.
        record.list = FourRuns();
        PathBox().SetText("");  // read again when it names the game once more
        PathBox().SetText(platform::Utf8FromPath(game));
        desktop.boxes.clear();
        record.uninstalled.clear();
        Meter().paints.clear();
        List().Pick(0);

        // No: nothing is taken out.
        desktop.answers = {false};
        c.act();
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Question);
        // The record's own question.
        EXPECT_EQ(desktop.boxes[0].text, PlanOfBlue().Question());
        EXPECT_EQ(desktop.boxes[0].onReturn, ui::Answer::Yes);
        EXPECT_TRUE(record.uninstalled.empty());
        EXPECT_EQ(List().rows.size(), 4u);

        // Yes: taken out, the meter steps and is empty again, and the list
        // is the record's anew, with no row marked and the keys in it.
        desktop.boxes.clear();
        desktop.answers = {true};
        // Taken after the path box has caused its own read, so that the difference below counts
        // only the read that follows the uninstall.
        const std::size_t readsBefore = record.reads.size();
        c.act();
        EXPECT_EQ(record.uninstalled, std::vector<int>{1});
        // The first paint stands at 0 and the fourth at 3. They are looked up by place because the
        // meter ends at 0 again, as the check after them shows.
        EXPECT_EQ(Meter().paints.front(), (FakeProgressMeter::Painted{4, 0}));
        EXPECT_EQ(Meter().paints.at(3), (FakeProgressMeter::Painted{4, 3}));
        EXPECT_EQ(Meter().Value(), 0);
        EXPECT_EQ(record.reads.size(), readsBefore + 1);
        ASSERT_EQ(desktop.boxes.size(), 2u);
        EXPECT_EQ(desktop.boxes[1].kind, BoxKind::Message);
        EXPECT_EQ(desktop.boxes[1].text,
                  "#1 'Blue liveries' is out of the game.\ncars.wad was rebuilt from its starting point with #2, #3.");
        EXPECT_EQ(List().rows.size(), 3u);
        EXPECT_EQ(List().rows[0][0], "2");
        // No row stays marked, so a second Del cannot take out the run that has moved into the
        // first place.
        EXPECT_EQ(List().ItemIndex(), -1);
        EXPECT_FALSE(UninstallButton().enabled);
        EXPECT_TRUE(Details().lines.empty());
        EXPECT_EQ(Factory().window().activeControl, &List());
    }
}

TEST_F(ManagerWindowTest, WithNoRowMarkedNothingIsAskedOrTakenOut) {
    record.list = FourRuns();
    OpenOnTheGame();
    // Both ways in are tried. The handler itself has to look for a marked row, since below it is
    // called although the button is disabled, and without one it must not even ask the record for
    // a plan.
    List().PressDelete();
    UninstallButton().onClick();  // as a backend would, were the button pressed
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_TRUE(record.planned.empty());
}

TEST_F(ManagerWindowTest, AnUninstallTheRecordRefusesIsToldInItsOwnWordsAndNothingIsAsked) {
    record.list = FourRuns();
    record.refusal = "cars.wad changed outside the record after #3 'Red liveries': to go on, make it the new start.";
    OpenOnTheGame();
    List().Pick(0);
    UninstallButton().Click();
    EXPECT_EQ(desktop.Texts(), Texts{*record.refusal});
    EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Message);
    // The plan was asked for by the run's number, 1, not by the row's index, 0. The refusal came
    // at that step, so no question and no uninstall followed.
    EXPECT_EQ(record.planned, std::vector<int>{1});
    EXPECT_TRUE(record.uninstalled.empty());
    EXPECT_EQ(List().rows.size(), 4u);
}

TEST_F(ManagerWindowTest, AFailingUninstallEndsInTheErrorBoxAndClaimsNothing) {
    record.list = FourRuns();
    // The plan succeeds and only the uninstall itself fails, so the question is still asked and
    // the error comes as the second box.
    record.plan = PlanOfBlue();
    record.uninstallFailure = "cars.wad: cannot be read: Input/output error; every file is as it was";
    OpenOnTheGame();
    List().Pick(0);
    desktop.answers = {true};
    const std::size_t readsBefore = record.reads.size();
    UninstallButton().Click();
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[1].kind, BoxKind::Error);
    EXPECT_EQ(desktop.boxes[1].text, *record.uninstallFailure);
    // The list is the record's as the failure left it, with the run still in.
    EXPECT_EQ(record.reads.size(), readsBefore + 1);
    EXPECT_EQ(List().rows.size(), 4u);
    EXPECT_EQ(List().rows[0][1], "Blue liveries");
    EXPECT_EQ(Meter().Value(), 0);
}

TEST_F(ManagerWindowTest, WithoutARecordTheArchivesShowAsShippedOrChangedAndNothingWrites) {
    record.list.state = game::InstalledList::State::NoRecord;
    // The flag decides the last column, true giving "as shipped" and false "changed"; the sentence
    // after it is shown under the archive's name once its row is picked.
    record.archives = {{game / "cars.wad", true, "It holds the bytes of cars.wad.orig, kept as the game shipped it."},
                       {game / "tracks.wad", false, "A change kept it as it was before as tracks.wad.bak."}};
    OpenOnTheGame();
    EXPECT_EQ(State().text, "Nothing has been installed here by these tools yet. The game's archives:");
    EXPECT_EQ(List().rows, (Rows{{"", "cars.wad", "", "as shipped"}, {"", "tracks.wad", "", "changed"}}));
    EXPECT_FALSE(UninstallButton().visible);
    EXPECT_FALSE(Meter().visible);
    List().Pick(1);
    EXPECT_EQ(Details().lines, (Texts{"tracks.wad: changed", "A change kept it as it was before as tracks.wad.bak."}));
    // Unlike the case with no row marked, a row is picked here, and Del must still do nothing
    // because there is no run behind it.
    List().PressDelete();
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_TRUE(record.planned.empty());
}

TEST_F(ManagerWindowTest, ARecordThatCannotBeReadSaysWhyAndOffersNothingThatWrites) {
    struct Case {
        const char* what;
        std::optional<std::string> readFailure;
        std::string expected;
    };
    // A read that fails outright is told in the failure's own words; one that succeeds but finds
    // the record unreadable is told by the list's `problem`.
    const Case cases[] = {
        {"unreadable", std::nullopt, "gp4tools.record.json: at runs[2].changes: not a list. To go on: ..."},
        {"busy", "the game folder is in use by another run of these tools; try again once it is over",
         "the game folder is in use by another run of these tools; try again once it is over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The runs and the problem are filled in for both cases, so the checks below show that the
        // runs of an unreadable record are not listed, and that in the busy case the failure wins
        // over the problem.
        record.list = FourRuns();
        record.list.state = game::InstalledList::State::Unreadable;
        record.list.problem = cases[0].expected;
        record.readFailure = c.readFailure;
        desktop.boxes.clear();
        Open(platform::Utf8FromPath(game));
        EXPECT_EQ(State().text, c.expected);
        EXPECT_TRUE(List().rows.empty());
        EXPECT_FALSE(UninstallButton().visible);
        EXPECT_FALSE(Meter().visible);
        EXPECT_TRUE(desktop.boxes.empty());
    }
}

TEST_F(ManagerWindowTest, TheFolderComesFromTheCommandLineElseFromTheRegistry) {
    fs::create_directories(prefix / "drive_c/Games/GP4");
    // The game stays registered through all the cases, so those that name a folder, and the one
    // with an empty text, show that the registry is not used for them. On Windows the entry holds
    // the native path, elsewhere a C: path that the window has to show as a folder under the
    // prefix's drive_c.
    const test_support::RegisteredGame registered(prefix,
#ifdef _WIN32
                                                  platform::Utf8FromPath((prefix / "drive_c/Games/GP4").make_preferred())
#else
                                                  std::string("C:\\Games\\GP4")
#endif
    );
    fs::create_directories(work / "here");
    record.list = FourRuns();
    struct Case {
        const char* what;
        std::optional<std::string> argument;
        std::string expectedText;
        std::optional<fs::path> expectedRead;
        std::string expectedState;
    };
    const std::string choose =
        "Choose the folder of Grand Prix 4: the one that holds GP4.exe and the game's .wad archives.";
    // No argument (nullopt) falls back on the registry; an empty one counts as given and names
    // nothing. A relative one is taken from the working folder. `expectedState` is compared only
    // where no read is expected.
    const Case cases[] = {
        {"named", platform::Utf8FromPath(game), platform::Utf8FromPath(game), game, ""},
        {"named from the working folder", "here", platform::Utf8FromPath(work / "here"), work / "here", ""},
        // As the user of this system knows the folder.
        {"registered", std::nullopt, platform::Utf8FromPath((prefix / "drive_c/Games/GP4").make_preferred()),
         prefix / "drive_c/Games/GP4", ""},
        {"none there", platform::Utf8FromPath(root / "nowhere"), platform::Utf8FromPath(root / "nowhere"),
         std::nullopt, "There is no folder " + platform::Utf8FromPath(root / "nowhere") + ". " + choose},
        {"none named", "", "", std::nullopt, choose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record.reads.clear();
        Open(c.argument);
        EXPECT_EQ(PathBox().text, c.expectedText);
        if (c.expectedRead) {
            ASSERT_EQ(record.reads.size(), 1u);
            // Compares the folders the two paths lead to, however they are spelt; it needs them to
            // exist.
            EXPECT_TRUE(fs::equivalent(record.reads[0], *c.expectedRead)) << record.reads[0];
            EXPECT_EQ(List().rows.size(), 4u);
        } else {
            EXPECT_TRUE(record.reads.empty());
            EXPECT_EQ(State().text, c.expectedState);
            EXPECT_TRUE(List().rows.empty());
            EXPECT_FALSE(UninstallButton().visible);
            // Nothing to list: the keys start where the folder is named.
            EXPECT_EQ(Factory().window().activeControl, &PathBox());
        }
    }
}

TEST_F(ManagerWindowTest, TheListFollowsThePathBoxAtOnceAndItsChooser) {
    const fs::path other = root / "other";
    fs::create_directories(other);
    record.list = FourRuns();
    OpenOnTheGame();
    ASSERT_EQ(record.reads.size(), 1u);

    // Cut to one run before the box changes, so that a single row can only come from a fresh read.
    record.list.runs.resize(1);
    PathBox().SetText(platform::Utf8FromPath(other));
    EXPECT_EQ(record.reads.back(), other);
    EXPECT_EQ(List().rows.size(), 1u);

    // One answer for two presses of the browse button: the second press finds none left and counts
    // as cancelled.
    desktop.folderAnswers = {platform::Utf8FromPath(game)};
    PathBox().PressBrowse();
    EXPECT_EQ(desktop.folderStarts, Texts{platform::Utf8FromPath(other)});
    EXPECT_EQ(PathBox().text, platform::Utf8FromPath(game));
    EXPECT_EQ(record.reads.back(), game);

    // A cancelled chooser leaves the box and the list as they are.
    PathBox().PressBrowse();
    EXPECT_EQ(PathBox().text, platform::Utf8FromPath(game));
    EXPECT_EQ(record.reads.size(), 3u);
}

TEST_F(ManagerWindowTest, WhatTheRecordPutRightAsItWasReadIsToldInABox) {
    record.list = FourRuns();
    record.recoveryMessage = "An install cut off before it took effect was undone: cars.wad is as it was.";
    OpenOnTheGame();
    EXPECT_EQ(desktop.Texts(), Texts{"An install cut off before it took effect was undone: cars.wad is as it was."});
    EXPECT_EQ(List().rows.size(), 4u);
}

TEST_F(ManagerWindowTest, ARecordWithNoRunLeftSaysSoAndOffersNoUninstall) {
    // The state is Read, not NoRecord: a record that exists but has no runs gets a text of its
    // own.
    record.list.state = game::InstalledList::State::Read;
    OpenOnTheGame();
    EXPECT_EQ(State().text, "Nothing that these tools installed is in the game now.");
    EXPECT_TRUE(List().rows.empty());
    EXPECT_FALSE(UninstallButton().visible);
}

TEST_F(ManagerWindowTest, TheListStopsAtTheScreensHeightAndScrolls) {
    record.list.state = game::InstalledList::State::Read;
    for (int i = 1; i <= 100; ++i) record.list.runs.push_back(Package(i, "Package", {}));
    // Set before Open, which lays the window out. At its full height the list would take 100 * 15
    // + 32 = 1532 pixels.
    desktop.availableArea = {1024, 600};
    OpenOnTheGame();
    EXPECT_EQ(List().rows.size(), 100u);
    // The window's outer height is the screen's.
    EXPECT_EQ(Factory().window().clientSize.height + 27, 600);
    // 600 less 27 outside the client area, 51 above the list and 153 below it (gap, details, gap,
    // buttons, margin) leaves 369 pixels.
    EXPECT_EQ(List().bounds.height, 600 - 27 - 51 - (8 + 108 + 8 + 21 + 8));
}

TEST_F(ManagerWindowTest, CloseEndsTheWindow) {
    record.list = FourRuns();
    OpenOnTheGame();
    CloseButton().Click();
    EXPECT_TRUE(Factory().window().closed);
}

TEST(ManagerCommandLineTest, TheCommandLineNamesTheGameOrAsksForAText) {
    using Asks = gp4manager::CommandLine::Asks;
    struct Case {
        Texts arguments;
        Asks expectedAsks;
        std::optional<std::string> expectedFolder;
        std::string expectedProblem;
    };
    // After "--" an argument is a folder even if it looks like an option. Otherwise --help wins
    // even behind a folder, and then no folder is reported. A leading slash does not mark an
    // option, so a Linux path passes. A problem is given only for wrong usage.
    const Case cases[] = {
        {{}, Asks::Window, std::nullopt, ""},
        {{"C:\\Games\\GP4"}, Asks::Window, "C:\\Games\\GP4", ""},
        {{"/home/me/gp4"}, Asks::Window, "/home/me/gp4", ""},
        {{"--", "--help"}, Asks::Window, "--help", ""},
        {{"--help"}, Asks::Help, std::nullopt, ""},
        {{"-h"}, Asks::Help, std::nullopt, ""},
        {{"gp4", "--help"}, Asks::Help, std::nullopt, ""},
        {{"--version"}, Asks::Version, std::nullopt, ""},
        {{"--game"}, Asks::WrongUsage, std::nullopt, "There is no option --game."},
        {{"a", "b"}, Asks::WrongUsage, std::nullopt, "One game folder only: a and b were given."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const gp4manager::CommandLine line = gp4manager::ReadCommandLine(c.arguments);
        EXPECT_EQ(line.asks, c.expectedAsks);
        EXPECT_EQ(line.gameFolder, c.expectedFolder);
        EXPECT_EQ(line.problem, c.expectedProblem);
    }
}

}  // namespace
