// The packsmith window logic against fake controls and a fake desktop,
// clicked as a user clicks it, with the files an install leaves checked
// byte for byte.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "apps/packsmith/packsmith_window.h"
#include "platform/code_page.h"
#include "platform/folder_lock.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/registered_game.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "ui/window_size.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::PackageLayout;
using fixtures::Pattern;
using test_support::BoxKind;
using test_support::Bytes;
using test_support::ListFolder;
using test_support::ReadAll;
using Texts = std::vector<std::string>;
using Row = ui::ColumnListBox::Row;
using Rows = std::vector<Row>;

// Tests append the path the box is to show and compare the whole text, line break included, so a
// changed wording fails each test that expects a missing file.
const std::string kMissingFile = "The required file doesn't exist:\n";
// The messages show the paths they compose with the system's separator.
#ifdef _WIN32
const std::string kShownSeparator = "\\";
#else
const std::string kShownSeparator = "/";
#endif

// Each test writes packages into the work folder, calls Open to build the window over fresh fake
// controls, then picks a row, sets the path and clicks as a user would. Message boxes, questions
// and started commands pile up in the one desktop, which outlives every window of a test, so tests
// that loop over cases clear the records they compare.
class PacksmithWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work);
        fs::create_directories(game);
        fs::create_directories(prefix);
        // The folder has to exist before it can become the working folder, so this follows the
        // create_directories calls. Tests that install from relative source names such as
        // tex/new.tex depend on it.
        cwd_.emplace(work);
    }

    void TearDown() override {
        // The window goes first, while the controls it was built over, the working folder and the
        // registry entry still stand.
        window.reset();
        cwd_.reset();
        registered_.reset();
    }

    // The game's registry entry; no value when `directory` is empty.
    void SetRegistry(const std::string& directory) {
        registered_.reset();
        // An empty text still makes the game's key, just without a directory value. That is a
        // different state from ClearRegistry, which leaves no key: the first empties the path box,
        // the second leaves the design's text in it.
        registered_.emplace(prefix, directory.empty() ? std::nullopt : std::optional<std::string>(directory));
    }
    void ClearRegistry() { registered_.reset(); }

    // The registry's text for the game folder prefix/drive_c/Games/GP4: the
    // drive letter of the Wine prefix on Linux, the folder itself on Windows.
    std::string RegisteredGameText() const {
#ifdef _WIN32
        // The path is turned to backslashes, because the text has to look like what Windows itself
        // would hold in the registry.
        return (prefix / "drive_c/Games/GP4").make_preferred().string();
#else
        return "C:\\Games\\GP4";
#endif
    }

    void AddPackage(const std::string& name, const PackageLayout& package) {
        root.Write("work/" + name, MakePackage(package));
    }

    // A package that puts one new texture into cars.wad and replaces one.
    PackageLayout CarsPackage(const std::string& command = "") {
        // The package holds only the names of its sources, so the files themselves must stand in
        // the work folder. A test that empties that folder has to call this again before it
        // installs.
        root.Write("work/tex/new.tex", Pattern(40, 7));
        root.Write("work/tex/old.tex", Pattern(25, 8));
        // The names are uneven on purpose: one source uses a backslash and one a slash, and the
        // targets are NEW.TEX and Old.tex where NewCars expects new.tex and old.tex. An install
        // that matched names by case would add a second old.tex instead of replacing the first.
        return {"Red cars", "by Someone", {{"cars.wad", {{"tex\\new.tex", "NEW.TEX"}, {"tex/old.tex", "Old.tex"}}}},
                command};
    }

    // The archive before an install: old.tex is there to be replaced, and keep.tex, which the
    // package does not name, must come through unchanged.
    Bytes OldCars() const {
        return MakeWad({{"old.tex", Pattern(10, 1)}, {"keep.tex", Pattern(12, 2)}});
    }
    // Order matters, since the tests compare whole files: the replaced entry keeps its place,
    // keep.tex stays second and the new entry goes to the end.
    Bytes NewCars() const {
        return MakeWad(
            {{"old.tex", Pattern(25, 8)}, {"keep.tex", Pattern(12, 2)}, {"new.tex", Pattern(40, 7)}});
    }

    // A new window over new controls; the desktop's record goes on.
    void Open() {
        // The old window refers to the old factory, which the next line destroys, so the window
        // has to go before it.
        window.reset();
        factory = std::make_unique<test_support::FakeFactory>();
        window = std::make_unique<packsmith::PacksmithWindow>(*factory, desktop, work);
    }

    test_support::FakeColumnListBox& List() const { return factory->Get<test_support::FakeColumnListBox>("tex_instype"); }
    test_support::FakePathBox& PathBox() const { return factory->Get<test_support::FakePathBox>("lbl_gp4path"); }
    test_support::FakeProgressMeter& Meter() const { return factory->Get<test_support::FakeProgressMeter>("pb"); }
    test_support::FakeButton& InstallButton() const { return factory->Get<test_support::FakeButton>("btn_install"); }
    test_support::FakeLabel& Author() const { return factory->Get<test_support::FakeLabel>("lbl_author"); }
    test_support::FakeWindow& Window() const { return factory->window(); }
    // The tool window's border adds 8 to the width and 27 to the height: the design's client area
    // of 585 x 137 becomes the 593 x 164 that ExpectChosen wants.
    ui::Size OuterSize() const { return ui::OuterSize(Window(), ui::WindowBorder::ToolWindow); }
    // Everything but the list. The two layouts share one client area, so these controls and the
    // list are to be visible in turn and not together; ExpectListing and ExpectChosen check both
    // halves.
    std::vector<const ui::Control*> ChosenControls() const {
        return {&InstallButton(), &Author(), &PathBox(), &Meter(), &factory->Get<test_support::FakeLabel>("lbl_web")};
    }
    // The list is rows x 15 + 32 high and the window adds 43, which gives the 75. For 3 rows the
    // list is 77 and the window 120. This holds only while the screen is tall enough for all rows;
    // the tests with a low screen check the sizes themselves.
    void ExpectListing(int rows) const {
        EXPECT_TRUE(List().Visible());
        for (const ui::Control* control : ChosenControls()) EXPECT_FALSE(control->Visible());
        EXPECT_EQ(OuterSize(), (ui::Size{329, rows * 15 + 75}));
    }
    void ExpectChosen() const {
        EXPECT_FALSE(List().Visible());
        for (const ui::Control* control : ChosenControls()) EXPECT_TRUE(control->Visible());
        EXPECT_EQ(OuterSize(), (ui::Size{593, 164}));
    }

    // The order of these members matters: the paths are built from root, the environment from
    // prefix, and the window from the factory, the desktop and work. They are destroyed in
    // reverse, so the temporary folder goes last.
    test_support::TempFolder root;
    const fs::path work = root / "work";
    const fs::path game = root / "game";
    const fs::path prefix = root / "prefix";
    // It stands from before SetUp until after TearDown, so that on Linux a window reads the
    // registry of this test's own prefix and not that of the user who runs the tests.
    const test_support::ScopedEnvironment wine{"WINEPREFIX", prefix.string()};
    test_support::FakeDesktop desktop;
    std::unique_ptr<test_support::FakeFactory> factory;
    std::unique_ptr<packsmith::PacksmithWindow> window;

private:
    // Both are optional because they cannot be made with the fixture: the working folder needs the
    // directory SetUp creates, and a test may set, replace or clear the registry entry as it goes.
    std::optional<test_support::WorkingFolder> cwd_;
    std::optional<test_support::RegisteredGame> registered_;
};

TEST_F(PacksmithWindowTest, TheFormStandsAsDesigned) {
    // One package is the least that gives a window to look at, since an empty folder ends the
    // program. It also fixes the list's height at 1 x 15 + 32 = 47.
    AddPackage("p.wii", {"Pack", "", {}, ""});
    Open();
    const ui::WindowDesign& design = factory->windowDesign;
    EXPECT_EQ(design.name, "mainform");
    EXPECT_EQ(design.title, "Packsmith");
    EXPECT_EQ(design.clientSize, (ui::Size{585, 137}));
    EXPECT_EQ(design.border, ui::WindowBorder::ToolWindow);
    EXPECT_TRUE(design.centred);
    EXPECT_EQ(design.font.family, "MS Sans Serif");
    EXPECT_EQ(design.font.pointSize, 8);

    struct Control {
        const char* name;
        ui::Rect bounds;
    };
    // lbl_author and tex_instype both start at 8, 8: the list lies over the labels' area, which
    // works because the layouts show one or the other.
    const Control controls[] = {
        {"lbl_author", {8, 8, 569, 57}}, {"lbl_gp4path", {8, 72, 569, 17}}, {"pb", {8, 96, 464, 17}},
        {"btn_install", {480, 96, 97, 17}}, {"lbl_web", {8, 120, 569, 17}},
        // The list's height follows its rows.
        {"tex_instype", {8, 8, 305, 1 * 15 + 32}},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(factory->ParentOf(c.name), "mainform");
        EXPECT_EQ(factory->Get<ui::Control>(c.name).Bounds(), c.bounds);
    }
    const ui::ListBoxStyle& list = List().style;
    EXPECT_EQ(list.headerHeight, 15);
    EXPECT_EQ(list.rowHeight, 15);
    ASSERT_EQ(list.sections.size(), 2u);
    EXPECT_EQ(list.sections[0].text, "Make a choice");
    // The title column is wider than the list's 305, so the file name column starts past the
    // list's right edge.
    EXPECT_EQ(list.sections[0].width, 360);
    EXPECT_TRUE(list.sections[0].fixedWidth);
    EXPECT_EQ(list.sections[1].text, "filename");
    EXPECT_EQ(list.sections[1].width, 50);
    EXPECT_EQ(PathBox().Text(), "Grand Prix 4 Path...");
    EXPECT_EQ(InstallButton().text, "Install");
    // Any text will do here; the test pins the label's place and style but not its wording.
    EXPECT_FALSE(factory->Get<test_support::FakeLabel>("lbl_web").text.empty());
    EXPECT_TRUE(factory->labelStyles.at("lbl_web").centred);
    EXPECT_TRUE(factory->labelStyles.at("lbl_author").wordWrap);
}

TEST_F(PacksmithWindowTest, ThePackagesOfTheFolderAreListedByTitleAndTheListFitsThem) {
    struct Case {
        std::vector<std::string> names;
        int listHeight;
        ui::Size outer;
    };
    // Each outer height is the list's height plus 43: 47 gives 90, 77 gives 120 and 167 gives 210.
    // The names in the second case mix upper and lower case, so the search has to accept .WII as
    // well as .wii.
    const Case cases[] = {
        {{"a.wii"}, 47, {329, 90}},
        {{"b.wii", "A.wii", "c.WII"}, 77, {329, 120}},
        {{"1.wii", "2.wii", "3.wii", "4.wii", "5.wii", "6.wii", "7.wii", "8.wii", "9.wii"}, 167, {329, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        // The working folder stays; only what it holds goes.
        for (const fs::directory_entry& entry : fs::directory_iterator(work)) fs::remove_all(entry.path());
        for (const std::string& name : c.names) AddPackage(name, {"Title " + name, "", {}, ""});
        // A file with another ending stands beside the packages in every case and must not add a
        // row.
        root.Write("work/readme.txt", "not a package");
        Open();
        ASSERT_EQ(List().RowCount(), static_cast<int>(c.names.size()));
        EXPECT_EQ(List().ItemIndex(), -1);
        EXPECT_EQ(List().Bounds().height, c.listHeight);
        ExpectListing(static_cast<int>(c.names.size()));
        EXPECT_EQ(Window().Title(), "Packsmith");
    }
    // The folder search's order, each title with its file name.
    EXPECT_EQ(List().rows[0], (Row{"Title 1.wii", "1.wii"}));
    // The window of the last case is still open after the loop, so rows 0 and 8 are the first and
    // last of its nine.
    EXPECT_EQ(List().rows[8], (Row{"Title 9.wii", "9.wii"}));
    EXPECT_TRUE(desktop.boxes.empty());
    // The design's "Grand Prix 4 Path..." is no change of the path box.
    EXPECT_EQ(window->GameFolder(), "");
}

// The list grows by its rule until the window fills the screen's height;
// beyond that the list keeps that height and scrolls.
TEST_F(PacksmithWindowTest, TheListGrowsUpToTheScreensHeight) {
    struct Case {
        int screenHeight, rows, listHeight;
    };
    // The window may be as high as the screen, so the list gets the screen's height less 43. On
    // 600 that is 557, just what 35 rows need (35 x 15 + 32), and row 36 no longer adds to it. On
    // 994 there is room for 951, so 60 rows get their full 932. On 40 nothing would be left, and
    // the list stops shrinking at 47, the height of one row.
    for (const Case& c : {Case{600, 35, 557}, Case{600, 36, 557}, Case{600, 1000, 557}, Case{994, 60, 932},
                          Case{40, 3, 47}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows on a screen " << c.screenHeight << " high");
        for (const fs::directory_entry& entry : fs::directory_iterator(work)) fs::remove_all(entry.path());
        for (int i = 0; i < c.rows; ++i) AddPackage(std::to_string(i) + ".wii", {"Title", "", {}, ""});
        desktop.availableArea = {1280, c.screenHeight};
        Open();
        ASSERT_EQ(List().RowCount(), c.rows);
        EXPECT_EQ(List().Bounds(), (ui::Rect{8, 8, 305, c.listHeight}));
        EXPECT_EQ(OuterSize(), (ui::Size{329, c.listHeight + 43}));
    }
}

// Rows below what the list shows at first wait for their titles until the
// window has been painted; a damaged file among them is reported then.
TEST_F(PacksmithWindowTest, RowsBelowTheFirstScreenfulGetTheirTitlesOnceTheWindowShows) {
    // The two damaged files are placed so that c falls among the rows shown at first and i among
    // those that wait, and each must be reported at its own time.
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) {
        const std::string file = std::string(name) + ".wii";
        if (file == "c.wii" || file == "i.wii") root.Write("work/" + file, Bytes{0xff, 0xff, 0xff, 0x7f, 'x'});
        else AddPackage(file, {std::string("Title ") + name, "", {}, ""});
    }
    desktop.availableArea = {1280, 160};  // a list 117 high shows 6 rows
    Open();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    // A search from the end that may match only at position 0 asks whether the text starts with
    // the path; what follows the colon is left open.
    EXPECT_EQ(desktop.boxes[0].text.rfind((work / "c.wii").string() + ":", 0), 0u) << desktop.boxes[0].text;
    // The list has room for 6 rows: (117 - 32) / 15 is 5 and a part of one. With c dropped, g
    // moves up into view, so its title is read at once too, while h, i and j still show their file
    // names in both columns.
    EXPECT_EQ(List().rows, (Rows{{"Title a", "a.wii"},
                                 {"Title b", "b.wii"},
                                 {"Title d", "d.wii"},
                                 {"Title e", "e.wii"},
                                 {"Title f", "f.wii"},
                                 {"Title g", "g.wii"},
                                 {"h.wii", "h.wii"},
                                 {"i.wii", "i.wii"},
                                 {"j.wii", "j.wii"}}));
    EXPECT_EQ(List().Bounds().height, 117);

    // Showing the window sets the waiting rows going: h and j get their titles, and i is reported
    // and leaves the list.
    Window().Show();
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[1].kind, BoxKind::Error);
    EXPECT_EQ(desktop.boxes[1].text.rfind((work / "i.wii").string() + ":", 0), 0u) << desktop.boxes[1].text;
    EXPECT_EQ(List().rows, (Rows{{"Title a", "a.wii"},
                                 {"Title b", "b.wii"},
                                 {"Title d", "d.wii"},
                                 {"Title e", "e.wii"},
                                 {"Title f", "f.wii"},
                                 {"Title g", "g.wii"},
                                 {"Title h", "h.wii"},
                                 {"Title j", "j.wii"}}));
    // Eight rows would need 8 x 15 + 32 = 152, still more than the screen allows, so losing a row
    // does not change the height.
    EXPECT_EQ(List().Bounds().height, 117);
    // With c and i gone, j has moved from index 9 to 7. The pick must open the file that now
    // belongs to the row, not the one first found at that index.
    List().Pick(7);
    EXPECT_EQ(Window().Title(), "Title j");
}

// The titles below are read a few at a time while the loop has nothing
// else to do, so that a click waits for none of them; a row picked before
// its title was read opens its own file, and the titles still waiting are
// then left unread.
TEST_F(PacksmithWindowTest, TitlesBelowAreReadAFewAtATimeAndAPickStopsThem) {
    // The numbers all have three digits, so sorting by name is sorting by number and row n is
    // package 100 + n.
    for (int i = 100; i < 200; ++i) AddPackage("p" + std::to_string(i) + ".wii", {"Title " + std::to_string(i), "", {}, ""});
    desktop.availableArea = {1280, 160};  // 6 rows show at first
    Open();
    ASSERT_TRUE(Window().onIdle);
    // The handler is called by hand to see a single round of work; true means that titles are
    // still waiting. Rows 0 to 5 had theirs from the start, and this round goes on through row 30,
    // which makes 25 titles.
    EXPECT_TRUE(Window().onIdle());
    EXPECT_EQ(List().rows[30], (Row{"Title 130", "p130.wii"}));
    EXPECT_EQ(List().rows[31], (Row{"p131.wii", "p131.wii"}));
    List().Pick(90);
    EXPECT_EQ(Window().Title(), "Title 190");
    // False tells the loop there is nothing more to do. Row 31 keeps its file name, which shows
    // that the pick ended the reading and did not just delay it.
    EXPECT_FALSE(Window().onIdle());
    EXPECT_EQ(List().rows[31], (Row{"p131.wii", "p131.wii"}));
}

TEST_F(PacksmithWindowTest, NoPackageFileEndsTheProgramBeforeTheWindowShows) {
    // Two near misses: a file that has .wii in its name but does not end in it, and a folder that
    // does. Neither may count as a package.
    root.Write("work/cars.wii.txt", "not a package");
    fs::create_directories(work / "folder.wii");
    Open();
    EXPECT_EQ(desktop.Texts(), Texts{"No installation infomation file found!"});
    EXPECT_EQ(desktop.ends, std::vector<int>{0});
    EXPECT_EQ(List().RowCount(), 0);
}

// A row shows its title and its file's name whole, whatever they hold, and
// a pick opens the file the folder search found for the row.
TEST_F(PacksmithWindowTest, TitlesAndNamesHoldingSeparatorsShowWholeAndInstall) {
    std::vector<std::string> names{"a;b.wii"};
#ifndef _WIN32
    // On Linux a backslash is an ordinary character in a file name. On Windows it separates
    // folders, so no such file can be made there.
    names.push_back("a\\b.wii");
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        for (const fs::directory_entry& entry : fs::directory_iterator(work)) fs::remove_all(entry.path());
        // The last case left a rebuilt archive and its backup here; each case has to start from
        // the old archive alone.
        fs::remove_all(game);
        root.Write("game/cars.wad", OldCars());
        PackageLayout package = CarsPackage();
        package.title = "Jordan;Mugen;1998";
        AddPackage(name, package);
        // This second package sorts after both names under test, so row 0 is the one to pick.
        AddPackage("z.wii", {"Other", "", {}, ""});
        desktop.boxes.clear();
        Open();
        EXPECT_EQ(List().rows[0], (Row{"Jordan;Mugen;1998", name}));
        List().Pick(0);
        EXPECT_EQ(Window().Title(), "Jordan;Mugen;1998");
        PathBox().SetText(game.string());
        InstallButton().Click();
        EXPECT_EQ(desktop.Texts(), Texts{"Installation Done!"});
        EXPECT_EQ(ReadAll(game / "cars.wad"), NewCars());
    }
}

TEST_F(PacksmithWindowTest, PackageTextsAreShownAsWindows1252) {
    // The bytes 0x80 and 0x9F tell Windows-1252 from Latin-1: here they are the euro sign and a
    // capital Y with diaeresis, there control characters. The source is not on disk, so that its
    // name, too, turns up in a message and can be checked.
    AddPackage("ligier.wii",
               {"\xC9quipe Ligier", "par l'\xE9quipe \x80 \x9F", {{"cars.wad", {{"\xE9t\xE9.tex", "a"}}}}, ""});
    Open();
    EXPECT_EQ(List().rows[0][0], "\u00C9quipe Ligier");
    List().Pick(0);
    EXPECT_EQ(Window().Title(), "\u00C9quipe Ligier");
    EXPECT_EQ(Author().text, "par l'\u00E9quipe \u20AC \u0178");
    EXPECT_EQ(desktop.Texts(), Texts{kMissingFile + "\u00E9t\u00E9.tex"});
}

TEST_F(PacksmithWindowTest, APackageThatNoLongerLoadsWhenPickedIsReportedAndTheListStays) {
    const PackageLayout pack{"Pack", "by A", {{"cars.wad", {{"a.tex", "a"}}}}, ""};
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"removed after start-up", [&] { fs::remove(work / "p.wii"); }},
        {"cut inside its target",
         [&] {
             // The end of the file is cut off, so the package can still be found and opened but
             // not read to its end.
             Bytes cut = MakePackage(pack);
             cut.resize(cut.size() - 200);
             root.Write("work/p.wii", cut);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddPackage("p.wii", pack);
        AddPackage("q.wii", {"Other", "", {}, ""});
        desktop.boxes.clear();
        Open();
        // The file is spoiled only after Open has read its title. The row is therefore listed as
        // usual, and the pick, which loads the package anew, is what fails.
        c.spoil();
        List().Pick(0);
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Error);
        EXPECT_NE(desktop.boxes[0].text.find("p.wii"), std::string::npos) << desktop.boxes[0].text;
        // A failed pick must leave nothing half done: title, visible controls and size are still
        // those of the listing with both rows.
        EXPECT_EQ(Window().Title(), "Packsmith");
        ExpectListing(2);

        // Another row still opens.
        List().Pick(1);
        EXPECT_EQ(Window().Title(), "Other");
        ExpectChosen();
    }
}

TEST_F(PacksmithWindowTest, AMissingSourceWarnsThenTheChosenLayoutOffersInstall) {
    root.Write("work/here.tex", "x");
    AddPackage("p.wii", {"Pack",
                         "Author text",
                         {{"cars.wad", {{"here.tex", "a"}, {"gone1.tex", "b"}, {"gone2.tex", "c"}}},
                          {"tracks.wad", {{"sub\\gone3.tex", "d"}}}},
                         ""});
    Open();
    std::vector<bool> listShownAtWarning;
    // The hook runs as each box appears, so it records what the window looked like at that moment.
    // It writes to a local variable and is taken off again right after the pick.
    desktop.onShow = [&](const test_support::ShownBox&) { listShownAtWarning.push_back(List().Visible()); };
    List().Pick(0);
    desktop.onShow = nullptr;
    // One warning for each archive, naming its first missing source: gone2.tex is missing as well
    // but stands behind gone1.tex in the same archive and is not mentioned. tracks.wad gets a
    // warning of its own.
    EXPECT_EQ(desktop.Texts(), (Texts{kMissingFile + "gone1.tex", kMissingFile + "sub" + kShownSeparator + "gone3.tex"}));
    // The warnings come first, then the layout switches.
    EXPECT_EQ(listShownAtWarning, std::vector<bool>({true, true}));
    ExpectChosen();
    // The folder to check comes next.
    EXPECT_EQ(Window().activeControl, static_cast<ui::Control*>(&PathBox()));
    EXPECT_EQ(Author().text, "Author text");
    EXPECT_EQ(Window().Title(), "Pack");
}

TEST_F(PacksmithWindowTest, ThePathBoxTakesTheRegistrysFolder) {
    const fs::path registered = prefix / "drive_c/Games/GP4";
    fs::create_directories(registered);
    struct Case {
        const char* what;
        std::optional<std::string> registry;  // none: no key
        std::string expectedText;
    };
    // An absent key and an empty one differ: without the key the box keeps the design's text,
    // while a key without a directory puts an empty text in it.
    const Case cases[] = {
        {"no key", std::nullopt, "Grand Prix 4 Path..."},
        {"a key without a directory", "", ""},
        {"the registered folder", RegisteredGameText(), fs::canonical(registered).string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRegistry();
        if (c.registry) SetRegistry(*c.registry);
        AddPackage("p.wii", {"Pack", "", {}, ""});
        Open();
        EXPECT_EQ(PathBox().Text(), c.expectedText);
        // Set by the program, the text is a change of the box too.
        EXPECT_EQ(window->GameFolder(), c.registry ? c.expectedText + "\\" : "");
    }
}

TEST_F(PacksmithWindowTest, InstallRebuildsTheArchiveWithTheMeterPaintedAtEveryStep) {
    fs::create_directories(prefix / "drive_c/Games/GP4");
    root.Write("prefix/drive_c/Games/GP4/cars.wad", OldCars());
    SetRegistry(RegisteredGameText());
    AddPackage("red.wii", CarsPackage());
    Open();
    // The folder is resolved first because the window, too, shows the registered folder with its
    // links resolved.
    const fs::path gameFolder = fs::canonical(prefix / "drive_c/Games/GP4");
    List().Pick(0);
    std::optional<std::size_t> paintsAtDone;
    // Checking inside the hook proves the order: when the message appears, the archive is already
    // rebuilt and the meter is back at 0. After the click it could no longer be told which came
    // first.
    desktop.onShow = [&](const test_support::ShownBox&) {
        paintsAtDone = Meter().paints.size();
        EXPECT_EQ(ReadAll(gameFolder / "cars.wad"), NewCars());
        EXPECT_EQ(Meter().Value(), 0);
    };
    InstallButton().Click();
    desktop.onShow = nullptr;
    EXPECT_EQ(desktop.Texts(), Texts{"Installation Done!"});
    EXPECT_EQ(ReadAll(gameFolder / "cars.wad"), NewCars());
    EXPECT_EQ(ReadAll(gameFolder / "cars.wad.bak"), OldCars());
    // Only the archive and its backup may remain; a leftover working file of the rebuild would
    // show up here.
    EXPECT_EQ(ListFolder(gameFolder), (std::vector<std::string>{"cars.wad", "cars.wad.bak"}));
    // The maximum, a step for the archive and each of its entries, then the
    // reset, each shown before the message.
    using Painted = test_support::FakeProgressMeter::Painted;
    // Each pair is the maximum and the value at one paint. Comparing the whole list also catches a
    // step painted twice or left out.
    const std::vector<Painted> expected{{6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 0}};
    EXPECT_EQ(Meter().paints, expected);
    EXPECT_EQ(paintsAtDone, expected.size());
    EXPECT_TRUE(desktop.ends.empty());
}

TEST_F(PacksmithWindowTest, WithoutTheKeyThePlaceholderPathMissesTheArchiveAndEndsTheProgram) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("red.wii", CarsPackage());
    Open();
    List().Pick(0);
    // Before a pick the folder is empty, as the listing test checks; by now the design's text
    // counts as the path. It names no folder here, so the install looks for cars.wad in a place
    // that does not exist.
    EXPECT_EQ(window->GameFolder(), "Grand Prix 4 Path...\\");
    InstallButton().Click();
    EXPECT_EQ(desktop.Texts(), Texts{kMissingFile + "Grand Prix 4 Path..." + kShownSeparator + "cars.wad"});
    EXPECT_EQ(desktop.ends, std::vector<int>{0});
    EXPECT_EQ(ListFolder(game), std::vector<std::string>{"cars.wad"});
    EXPECT_EQ(ReadAll(game / "cars.wad"), OldCars());
    // The placeholder is a relative path, so anything the failed install made from it would land
    // in the working folder.
    EXPECT_EQ(ListFolder(work), (std::vector<std::string>{"red.wii", "tex"}));
}

TEST_F(PacksmithWindowTest, TheGameFolderFollowsThePathBoxHoweverItIsSet) {
    const std::string folder = game.string();
    struct Case {
        const char* what;
        std::function<void()> setFolder;
        std::string expectedGameFolder;
    };
    // A backslash is added without looking at what is there, so a typed one ends up doubled, and
    // the install must still find the archive. In the last case no folder answer is waiting, which
    // the fake desktop takes as a cancelled browser.
    const Case cases[] = {
        {"typed with a trailing backslash, which still gets another", [&] { PathBox().SetText(folder + "\\"); },
         folder + "\\\\"},
        {"chosen in the folder browser, which opens at the box's text",
         [&] {
             PathBox().SetText("/somewhere/else");
             desktop.folderAnswers.push_back(folder);
             PathBox().PressBrowse();
             EXPECT_EQ(desktop.folderStarts.back(), "/somewhere/else");
             EXPECT_EQ(desktop.folderPrompts.back(),
                       "Choose the folder of Grand Prix 4: the one that holds GP4.exe and the game's .wad archives.");
         },
         folder + "\\"},
        {"a cancelled browser changing nothing",
         [&] {
             PathBox().SetText(folder);
             PathBox().PressBrowse();
             EXPECT_EQ(PathBox().Text(), folder);
         },
         folder + "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(game);
        root.Write("game/cars.wad", OldCars());
        AddPackage("red.wii", CarsPackage());
        desktop.boxes.clear();
        Open();
        List().Pick(0);
        c.setFolder();
        EXPECT_EQ(window->GameFolder(), c.expectedGameFolder);
        InstallButton().Click();
        EXPECT_EQ(desktop.Texts(), Texts{"Installation Done!"});
        EXPECT_EQ(ReadAll(game / "cars.wad"), NewCars());
    }
}

// The system's chooser may leave the working folder where the user went:
// the package's sources are still read from the package's folder.
TEST_F(PacksmithWindowTest, AChooserThatMovesTheWorkingFolderChangesNothingOfTheInstall) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("red.wii", CarsPackage());
    Open();
    List().Pick(0);
    desktop.choosersMoveTo = game;
    desktop.folderAnswers.push_back(game.string());
    PathBox().PressBrowse();
    // Without this check the test could pass with the working folder never moved, and would then
    // prove nothing.
    ASSERT_EQ(fs::current_path(), fs::canonical(game));
    InstallButton().Click();
    EXPECT_EQ(desktop.Texts(), Texts{"Installation Done!"});
    EXPECT_EQ(ReadAll(game / "cars.wad"), NewCars());
}

TEST_F(PacksmithWindowTest, ASecondInstallChangesNothingAndStartsTheCommandAgain) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("red.wii", CarsPackage("setup.exe /quiet"));
    Open();
    List().Pick(0);
    PathBox().SetText(game.string());
    // One yes for each of the two installs, since each asks about the command again.
    desktop.answers = {true, true};
    InstallButton().Click();
    const Bytes firstCars = ReadAll(game / "cars.wad");
    const Bytes firstBackup = ReadAll(game / "cars.wad.bak");
    EXPECT_EQ(Meter().Maximum(), 6);

    InstallButton().Click();
    EXPECT_EQ(ReadAll(game / "cars.wad"), firstCars);
    EXPECT_EQ(ReadAll(game / "cars.wad.bak"), firstBackup);
    EXPECT_EQ(ListFolder(game), (std::vector<std::string>{"cars.wad", "cars.wad.bak"}));
    EXPECT_EQ(desktop.started, Texts({"setup.exe /quiet", "setup.exe /quiet"}));
    // The second run has a total of 0: the meter keeps its earlier range.
    EXPECT_EQ(Meter().Maximum(), 6);
    EXPECT_EQ(Meter().Value(), 0);
    const Texts texts = desktop.Texts();
    // Each run shows the final message and then the question, so index 2 is the second run's
    // message.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "Installation Done!");
}

// A follow-up program that cannot start is told in the error box, with what
// the system's opener said; the install is over all the same.
TEST_F(PacksmithWindowTest, AFollowUpProgramThatCannotStartEndsInTheErrorBox) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("red.wii", CarsPackage("setup.exe"));
    Open();
    List().Pick(0);
    PathBox().SetText(game.string());
    desktop.answers = {true};
    desktop.startFailure = "Cannot open \"setup.exe\" through the desktop: file not found";
    InstallButton().Click();
    // The final message, the question and then the error, in that order: the failed start does not
    // take back the message that the install is done.
    ASSERT_EQ(desktop.boxes.size(), 3u);
    EXPECT_EQ(desktop.boxes[2].kind, BoxKind::Error);
    EXPECT_EQ(desktop.boxes[2].text, *desktop.startFailure);
    EXPECT_EQ(ReadAll(game / "cars.wad"), NewCars());
    // The package was emptied: a second install changes nothing more.
    desktop.answers = {false};
    // The answer is no this time, so the opener is not tried again and the folder's contents are
    // all that is checked.
    InstallButton().Click();
    EXPECT_EQ(ListFolder(game), (std::vector<std::string>{"cars.wad", "cars.wad.bak"}));
    EXPECT_EQ(ReadAll(game / "cars.wad.bak"), OldCars());
}

#ifndef _WIN32
// The prefix's registry file is damaged: the window says so, and goes on as
// without the game's key.
TEST_F(PacksmithWindowTest, ARegistryThatCannotBeReadIsToldAndTheWindowGoesOn) {
    root.Write("prefix/system.reg", "WINE REGISTRY Version 2\n[Software\\\\Infogrames\n");
    AddPackage("red.wii", CarsPackage());
    Open();
    EXPECT_EQ(desktop.Texts(),
              Texts{(prefix / "system.reg").string() +
                    ": damaged at line 2: a key name without its closing \"]\"; its keys are not read"});
    EXPECT_EQ(PathBox().Text(), "Grand Prix 4 Path...");
    ExpectListing(1);
}
#endif

TEST_F(PacksmithWindowTest, TheFollowUpCommandIsShownAndStartsOnlyOnYes) {
    struct Case {
        std::string command;
        std::optional<bool> answer;  // none: no question expected
        std::string expectedShown;
        Texts expectedStarted;
    };
    // The odd command is written as two literals because the a after \xE9 is itself a hexadecimal
    // digit and would be drawn into the escape. The empty command stands for a package without a
    // follow-up: no question and no start.
    const Case cases[] = {
        {"readme.txt", true, "readme.txt", {"readme.txt"}},
        {"C:\\Windows\\evil.bat", false, "C:\\Windows\\evil.bat", {}},
        // Windows-1252 text: shown and started as the text it stands for.
        {"L\xE9" "ame \x80.txt", true, "L\u00E9ame \u20AC.txt", {"L\u00E9ame \u20AC.txt"}},
        {"", std::nullopt, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        root.Write("game/cars.wad", OldCars());
        AddPackage("red.wii", CarsPackage(c.command));
        desktop.boxes.clear();
        desktop.started.clear();
        Open();
        List().Pick(0);
        PathBox().SetText(game.string());
        bool startedBeforeDone = false;
        // At the final message nothing may have been started yet; checking only after the click
        // would not show whether the command ran before or after it.
        desktop.onShow = [&](const test_support::ShownBox& box) {
            if (box.text == "Installation Done!") startedBeforeDone = !desktop.started.empty();
        };
        if (c.answer) desktop.answers = {*c.answer};
        InstallButton().Click();
        desktop.onShow = nullptr;
        EXPECT_FALSE(startedBeforeDone);
        EXPECT_EQ(desktop.started, c.expectedStarted);
        if (!c.answer) {
            EXPECT_EQ(desktop.Texts(), Texts{"Installation Done!"});
            continue;
        }
        ASSERT_EQ(desktop.boxes.size(), 2u);
        EXPECT_EQ(desktop.boxes[0].text, "Installation Done!");
        EXPECT_EQ(desktop.boxes[1].kind, BoxKind::Question);
        // The command has to stand on a line of its own, whole, so that the user can read exactly
        // what a yes would start.
        EXPECT_NE(desktop.boxes[1].text.find("\n" + c.expectedShown + "\n"), std::string::npos)
            << desktop.boxes[1].text;
    }
}

TEST_F(PacksmithWindowTest, APackageWithoutTargetsChangesNothing) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("empty.wii", {"Nothing", "", {}, ""});
    Open();
    List().Pick(0);
    PathBox().SetText(game.string());
    InstallButton().Click();
    EXPECT_EQ(desktop.Texts(), Texts{"Installation Done!"});
    EXPECT_EQ(ListFolder(game), std::vector<std::string>{"cars.wad"});
    // With no archive to count, the total is 0 and is not made the meter's maximum, which stays at
    // 100.
    EXPECT_EQ(Meter().Maximum(), 100);
    EXPECT_EQ(Meter().Value(), 0);
}

TEST_F(PacksmithWindowTest, ErrorsOfTheInstallEndInTheErrorBoxAndTheWindowGoesOn) {
    struct Case {
        const char* what;
        PackageLayout package;
        std::string expectedStart;  // "@" stands for the game folder
        bool heldByAnotherRun = false;
    };
    const PackageLayout good{"Pack", "", {{"cars.wad", {}}}, ""};
    // The first case carries a command as well, to show that a failed install neither asks about
    // it nor starts it. In the second, the name leads from game/sub up to game/cars.wad, which
    // really exists, so a refusal cannot be mistaken for a missing file.
    const Case cases[] = {
        {"source gone", {"Pack", "", {{"cars.wad", {{"gone.tex", "a.tex"}}}}, "run.exe"}, "Cannot open file "},
        {"hostile name", {"Pack", "", {{"..\\cars.wad", {}}}, ""}, "The package names an archive outside"},
        {"another run at work in the game folder", good, "@: another run is changing its game files (", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(game);
        root.Write("game/cars.wad", OldCars());
        root.Write("game/sub/cars.wad", OldCars());
        AddPackage("p.wii", c.package);
        Open();
        List().Pick(0);
        PathBox().SetText((game / "sub").string());
        // Picking the package with the missing source already showed a warning. It is cleared here
        // so that the one box counted below is the install's own.
        desktop.boxes.clear();
        // The lock is held by this test itself in the place of another run. It is declared inside
        // the loop, so it is let go at the end of the case and does not block the next.
        std::optional<platform::FolderLock> otherRun;
        if (c.heldByAnotherRun) otherRun.emplace(platform::FolderLock::Take(game / "sub", "installing a package"));
        std::string expectedStart = c.expectedStart;
        if (expectedStart.starts_with("@")) expectedStart.replace(0, 1, platform::Utf8FromPath(game / "sub"));
        InstallButton().Click();
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Error);
        EXPECT_EQ(desktop.boxes[0].text.rfind(expectedStart, 0), 0u) << desktop.boxes[0].text;
        EXPECT_TRUE(desktop.ends.empty());
        EXPECT_TRUE(desktop.started.empty());
        ExpectChosen();
        // The archive above the chosen folder is checked too, because that is where the name with
        // the two dots points.
        EXPECT_EQ(ReadAll(game / "cars.wad"), OldCars());
        EXPECT_EQ(ReadAll(game / "sub/cars.wad"), OldCars());
        EXPECT_EQ(ListFolder(game / "sub"), std::vector<std::string>{"cars.wad"});
    }
}

TEST_F(PacksmithWindowTest, ADamagedPackageFileIsReportedAndTheOthersAreListed) {
    // The damaged file sorts first, so the reading must go on after a failure for b.wii to be
    // listed at all.
    root.Write("work/a_broken.wii", Bytes{0xff, 0xff, 0xff, 0x7f, 'x'});
    AddPackage("b.wii", {"Good", "", {}, ""});
    Open();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(desktop.boxes[0].text.rfind((work / "a_broken.wii").string() + ":", 0), 0u) << desktop.boxes[0].text;
    EXPECT_EQ(List().rows, (Rows{{"Good", "b.wii"}}));
    // The size follows the rows that are left, not the files found: one row gives a window 90
    // high, where two would give 105.
    ExpectListing(1);
}

}  // namespace
