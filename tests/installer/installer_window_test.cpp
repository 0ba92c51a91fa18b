// The packsmith window, clicked as a user clicks it, with the files an
// install leaves checked byte for byte.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "installer/installer_window.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/paint_counter.h"
#include "ui/column_list_box.h"
#include "ui/message_box.h"
#include "ui/path_box.h"
#include "ui/program_end.h"
#include "ui/program_starter.h"
#include "ui/progress_meter.h"
#include "ui/window_size.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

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
using test_support::Bytes;
using test_support::ListFolder;
using test_support::ReadAll;

// Start of the warning text, line break included; the tests append the name exactly as the window
// should show it.
const QString kMissingFile = "The required file doesn't exist:\n";

using test_support::PaintCounter;

// Each test gets its own work folder for packages, game folder and Wine prefix under one temporary
// root. Message boxes, the end of the program and started commands are recorded instead of carried
// out, so a test can click through a whole install and then look at boxes, ends and started.
class InstallerWindowTest : public ::testing::Test {
protected:
    // The folders come first, as the working folder can only move to work once it exists. The
    // window is left to Open, so that a test can first write the packages and the registry that
    // the window reads while it is built.
    void SetUp() override {
        fs::create_directories(work);
        fs::create_directories(game);
        fs::create_directories(prefix);
        cwd_.emplace(work);
        ui::SetApplicationTitle("Packsmith");
        // Both hooks capture this fixture, which is why TearDown has to take them out again.
        ui::SetProgramEndForTest([this](int status) { ends.push_back(status); });
        ui::SetProgramOpenerForTest([this](const std::string& command) { started.push_back(command); });
    }

    // The window goes first, while the hooks it may call are still in place. The hooks are then
    // cleared so that none outlives the fixture or the test's locals, and the working folder is
    // left before the temporary root is destroyed.
    void TearDown() override {
        window.reset();
        ui::SetProgramEndForTest({});
        ui::SetProgramOpenerForTest({});
        ui::SetFolderChooserForTest({});
        cwd_.reset();
    }

    // The game's registry entry in the Wine prefix; no value when `directory`
    // is empty.
    void SetRegistry(const std::string& directory) {
        // The hive is text in which a backslash is written twice, and the C++ literal doubles each
        // of those again. The key itself is written in every case, so an empty directory gives a
        // key without a value, which differs from having no key.
        std::string hive =
            "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
            "[Software\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir] 1700000001\n";
        if (!directory.empty()) {
            std::string escaped;
            // C:\Games\GP4 is stored as C:\\Games\\GP4, the form a quoted value has in the hive.
            for (char c : directory) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
            hive += "\"Directory\"=\"" + escaped + "\"\n";
        }
        root.Write("prefix/system.reg", hive);
    }

    // Packages go to the work folder, the current one, where the window looks for them. Tests that
    // loop over cases write the same name again to replace the package of the case before.
    void AddPackage(const std::string& name, const PackageLayout& package) {
        root.Write("work/" + name, MakePackage(package));
    }

    // A package that puts one new texture into cars.wad and replaces one.
    PackageLayout CarsPackage(const std::string& command = "") {
        // The sources lie in the work folder, since their names are taken relative to the current
        // folder. The two names use different slashes, and the entry names differ in case from
        // those in the archive, so one install covers both kinds of matching.
        root.Write("work/tex/new.tex", Pattern(40, 7));
        root.Write("work/tex/old.tex", Pattern(25, 8));
        return {"Red cars", "by Someone", {{"cars.wad", {{"tex\\new.tex", "NEW.TEX"}, {"tex/old.tex", "Old.tex"}}}},
                command};
    }

    // Two entries, of which the package replaces old.tex and leaves keep.tex alone.
    Bytes OldCars() const {
        return MakeWad({{"old.tex", Pattern(10, 1)}, {"keep.tex", Pattern(12, 2)}});
    }
    // What the install must produce byte for byte. The replaced entry keeps its place and its old
    // spelling although the package says Old.tex, and grows from 10 to 25 bytes. The added entry
    // goes to the end, with NEW.TEX in lower case.
    Bytes NewCars() const {
        return MakeWad(
            {{"old.tex", Pattern(25, 8)}, {"keep.tex", Pattern(12, 2)}, {"new.tex", Pattern(40, 7)}});
    }

    // A window that asked for the program's end while being built stays hidden, as the real
    // program would be gone by then. The ASSERT leaves only this method, not the calling test. On
    // a second call the new window is built before the old one is destroyed.
    void Open() {
        window = std::make_unique<installer::Tmainform>();
        if (!ends.empty()) return;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // These accessors find the controls by object name and dereference the result unchecked, so
    // they need an opened window and unchanged names.
    ui::ColumnListBox& List() const { return *window->findChild<ui::ColumnListBox*>("tex_instype"); }
    ui::PathBox& PathBox() const { return *window->findChild<ui::PathBox*>("lbl_gp4path"); }
    ui::ProgressMeter& Meter() const { return *window->findChild<ui::ProgressMeter*>("pb"); }
    QPushButton& InstallButton() const { return *window->findChild<QPushButton*>("btn_install"); }
    QLabel& Author() const { return *window->findChild<QLabel*>("lbl_author"); }
    QLabel& Credit() const { return *window->findChild<QLabel*>("lbl_web"); }
    // Size with the tool window's border added, as the expected sizes in these tests include it.
    QSize OuterSize() const { return ui::OuterSize(*window, ui::kToolWindowBorder); }
    // The controls that are hidden while the list is up and appear once a package has been picked.
    std::vector<QWidget*> ChosenControls() const {
        return {&InstallButton(), &Author(), &PathBox(), &Meter(), &Credit()};
    }

    // An item view takes its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates, so the click goes there and not to the list itself. The row is the position in
    // the shown order, not the order in which packages were written.
    void Pick(int row) {
        ui::ColumnListBox& list = List();
        const QRect rect = list.visualItemRect(list.topLevelItem(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }
    void Install() { QTest::mouseClick(&InstallButton(), Qt::LeftButton); }

    // Sends the text key by key, so the path box sees the same edits as from a user. The old text
    // is cleared first, or the typed path would be added to the placeholder.
    void TypeGameFolder(const QString& text) {
        QLineEdit* edit = PathBox().findChild<QLineEdit*>();
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // The order of these members matters: the paths are built from root, and the environment from
    // prefix. Destruction runs the other way, so the window goes before the recorders its hooks
    // write to, and root goes last.
    test_support::TempFolder root;
    const fs::path work = root / "work";
    const fs::path game = root / "game";
    const fs::path prefix = root / "prefix";
    // Points the registry lookup at the test's own prefix, so a Wine prefix on the machine running
    // the tests has no effect.
    const test_support::ScopedEnvironment wine{"WINEPREFIX", prefix.string()};
    ui::MessageRecorder boxes;
    // One exit status for each request to end the program. It is not cleared between windows, so
    // after such a request Open would leave a later window hidden.
    std::vector<int> ends;
    // Kept as plain bytes, not QString, since a command must reach the starter with its bytes
    // unchanged.
    std::vector<std::string> started;
    std::unique_ptr<installer::Tmainform> window;

private:
    // Optional because the folder it moves into is made only in SetUp, after the members are
    // constructed.
    std::optional<test_support::WorkingFolder> cwd_;
};

// The rows come sorted by file name without regard to case, so A.wii stands before b.wii, and the
// extension matches in either case. Three rows give a list of 3 * 15 + 32 = 77 pixels and a window
// of 3 * 15 + 75 = 120.
TEST_F(InstallerWindowTest, ThreePackagesGiveThreeRowsInTheListingLayout) {
    AddPackage("b.wii", {"Blue cars", "", {}, ""});
    AddPackage("A.wii", {"Alpha tracks", "", {}, ""});
    AddPackage("c.WII", {"Cockpits", "", {}, ""});
    root.Write("work/readme.txt", "not a package");
    Open();
    ASSERT_EQ(List().RowCount(), 3);
    EXPECT_EQ(List().RowText(0), "Alpha tracks;A.wii");
    EXPECT_EQ(List().RowText(1), "Blue cars;b.wii");
    EXPECT_EQ(List().RowText(2), "Cockpits;c.WII");
    // No row is chosen at the start, so a package is loaded only when the user picks one.
    EXPECT_EQ(List().ItemIndex(), -1);
    EXPECT_EQ(List().height(), 77);
    EXPECT_EQ(OuterSize(), QSize(329, 120));
    EXPECT_TRUE(List().isVisible());
    for (QWidget* hidden : ChosenControls()) EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(window->windowTitle(), "Packsmith");
    EXPECT_TRUE(boxes.boxes().empty());
    // The design's "Grand Prix 4 Path..." is no change of the path box.
    EXPECT_EQ(window->GameFolder(), "");
}

TEST_F(InstallerWindowTest, TheFormStandsAsDesigned) {
    AddPackage("p.wii", {"Pack", "", {}, ""});
    Open();
    EXPECT_EQ(window->objectName(), "mainform");
    EXPECT_EQ(window->font().family(), "MS Sans Serif");
    EXPECT_EQ(window->font().pointSize(), 8);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Equal limits mean the user cannot resize the window; the program still does so when the
    // layout changes.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    struct Control {
        const char* name;
        QRect geometry;
    };
    // The geometry is relative to the parent, so these numbers hold only together with the check
    // that the form itself is the parent.
    const Control controls[] = {
        {"lbl_author", {8, 8, 569, 57}}, {"lbl_gp4path", {8, 72, 569, 17}}, {"pb", {8, 96, 464, 17}},
        {"btn_install", {480, 96, 97, 17}}, {"lbl_web", {8, 120, 569, 17}},
        // The list's height follows its rows.
        {"tex_instype", {8, 8, 305, 1 * 15 + 32}},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        const auto* control = window->findChild<QWidget*>(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), window.get());
        EXPECT_EQ(control->geometry(), c.geometry);
    }

    ui::ColumnListBox& list = List();
    EXPECT_EQ(list.headerItem()->text(0), "Make a choice");
    EXPECT_EQ(list.headerItem()->text(1), "filename");
    // At 360 pixels the first column is wider than the whole 305 pixel list. With the scroll bar
    // off and the header fixed, the file name column stays out of the user's view.
    EXPECT_EQ(list.header()->sectionSize(0), 360);
    EXPECT_EQ(list.header()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(list.header()->sectionSize(1), 50);
    EXPECT_FALSE(list.header()->sectionsClickable());
    EXPECT_EQ(list.HeaderHeight(), 15);
    EXPECT_EQ(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(PathBox().Text(), "Grand Prix 4 Path...");
    EXPECT_EQ(InstallButton().text(), "Install");
    EXPECT_FALSE(Credit().text().isEmpty());
    EXPECT_EQ(Credit().alignment(), Qt::AlignCenter);
    EXPECT_TRUE(Author().wordWrap());
    EXPECT_EQ(Author().textFormat(), Qt::PlainText);
}

// Nine rows make the list 9 * 15 + 32 = 167 pixels high and the window 210. Checking the last row
// against the viewport shows that header and frame are covered by the 32 extra pixels.
TEST_F(InstallerWindowTest, EveryRowFitsTheSizedList) {
    for (char c = 'a'; c < 'a' + 9; ++c)
        AddPackage(std::string(1, c) + ".wii", {"Package " + std::string(1, c), "", {}, ""});
    Open();
    ASSERT_EQ(List().RowCount(), 9);
    EXPECT_EQ(List().height(), 9 * 15 + 32);
    EXPECT_EQ(OuterSize(), QSize(329, 9 * 15 + 75));
    const QRect last = List().visualItemRect(List().topLevelItem(8));
    EXPECT_EQ(last.height(), 15);
    EXPECT_LE(last.bottom(), List().viewport()->height());
}

TEST_F(InstallerWindowTest, NoPackageFileEndsTheProgramBeforeTheWindowShows) {
    // Neither entry counts as a package: one only has .wii in the middle of its name, the other is
    // a folder.
    root.Write("work/cars.wii.txt", "not a package");
    fs::create_directories(work / "folder.wii");
    Open();
    EXPECT_EQ(boxes.Texts(), QStringList{"No installation infomation file found!"});
    EXPECT_EQ(boxes.boxes()[0].title, "Packsmith");
    // The end is asked for once, with status 0, straight after the box has been shown.
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_FALSE(window->isVisible());
}

// Row texts use the semicolon to separate columns, so a title that holds one shifts the parts. The
// row must still lead to jordan.wii, and after the pick the window title shows the package's full
// title, not the shortened first column.
TEST_F(InstallerWindowTest, ATitleWithASemicolonStillOpensItsOwnFile) {
    AddPackage("jordan.wii", {"Jordan;Mugen;1998", "Team by J.", {}, ""});
    AddPackage("other.wii", {"Other", "", {}, ""});
    Open();
    // The file name takes the place of the title's second part.
    EXPECT_EQ(List().RowText(0), "Jordan;jordan.wii;1998");
    EXPECT_EQ(List().Column(0, 0), "Jordan");
    EXPECT_EQ(List().topLevelItem(0)->text(0), "Jordan");
    Pick(0);
    EXPECT_EQ(window->windowTitle(), "Jordan;Mugen;1998");
    EXPECT_EQ(Author().text(), "Team by J.");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(InstallerWindowTest, PackageTextsAreShownAsWindows1252) {
    // The bytes 0x80 and 0x9F are the telling ones: in Windows-1252 they are the euro sign and a Y
    // with diaeresis, in Latin-1 control characters. A plain Latin-1 conversion would pass on the
    // accented letters and fail here.
    AddPackage("ligier.wii",
               {"\xC9quipe Ligier", "par l'\xE9quipe \x80 \x9F", {{"cars.wad", {{"\xE9t\xE9.tex", "a"}}}}, ""});
    Open();
    EXPECT_EQ(List().topLevelItem(0)->text(0), QString::fromUtf8("\u00C9quipe Ligier"));
    Pick(0);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("\u00C9quipe Ligier"));
    EXPECT_EQ(Author().text(), QString::fromUtf8("par l'\u00E9quipe \u20AC \u0178"));
    // File names from the package go through the same conversion before they appear in a warning.
    EXPECT_EQ(boxes.Texts(), QStringList{kMissingFile + QString::fromUtf8("\u00E9t\u00E9.tex")});
}

TEST_F(InstallerWindowTest, APackageThatNoLongerLoadsWhenPickedIsReportedAndTheListStays) {
    const PackageLayout pack{"Pack", "by A", {{"cars.wad", {{"a.tex", "a"}}}}, ""};
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"removed after start-up", [&] { fs::remove(work / "p.wii"); }},
        {"cut inside its target",
         [&] {
             // The last 200 bytes are the 128 of the command and 72 of the only entry name, so the
             // file now ends inside its target while the title remains readable.
             Bytes cut = MakePackage(pack);
             cut.resize(cut.size() - 200);
             root.Write("work/p.wii", cut);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes a whole p.wii again, as the case before removed or cut it.
        AddPackage("p.wii", pack);
        AddPackage("q.wii", {"Other", "", {}, ""});
        boxes.Clear();
        Open();
        // Spoiled only after the window has listed the package, so the failure comes from the load
        // at the pick and not from reading the title at start-up.
        c.spoil();
        Pick(0);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Error);
        EXPECT_TRUE(boxes.boxes()[0].text.contains("p.wii")) << boxes.boxes()[0].text.toStdString();
        // A failed load must leave the window as it was: the old title, the list in view and no
        // install button.
        EXPECT_EQ(window->windowTitle(), "Packsmith");
        EXPECT_TRUE(List().isVisible());
        EXPECT_FALSE(InstallButton().isVisible());
        EXPECT_EQ(OuterSize(), QSize(329, 2 * 15 + 75));

        // Another row still opens.
        Pick(1);
        EXPECT_EQ(window->windowTitle(), "Other");
        EXPECT_EQ(OuterSize(), QSize(593, 164));
    }
}

// One warning per target, for its first missing source: gone2.tex goes unmentioned because
// gone1.tex already stands for cars.wad. Missing sources do not block the layout or the install
// button.
TEST_F(InstallerWindowTest, AMissingSourceWarnsThenTheChosenLayoutOffersInstall) {
    root.Write("work/here.tex", "x");
    AddPackage("p.wii", {"Pack",
                         "Author text",
                         {{"cars.wad", {{"here.tex", "a"}, {"gone1.tex", "b"}, {"gone2.tex", "c"}}},
                          {"tracks.wad", {{"gone3.tex", "d"}}}},
                         ""});
    Open();
    std::vector<bool> listShownAtWarning;
    // The state has to be taken while the box is up, since after the pick the list is hidden. The
    // hook captures a local and is removed as soon as the pick is over.
    boxes.onShow = [&](const ui::ShownBox&) { listShownAtWarning.push_back(List().isVisible()); };
    Pick(0);
    boxes.onShow = nullptr;
    EXPECT_EQ(boxes.Texts(), QStringList({kMissingFile + "gone1.tex", kMissingFile + "gone3.tex"}));
    // The warnings come first, then the layout switches.
    EXPECT_EQ(listShownAtWarning, std::vector<bool>({true, true}));
    EXPECT_EQ(OuterSize(), QSize(593, 164));
    EXPECT_FALSE(List().isVisible());
    for (QWidget* shown : ChosenControls()) EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    EXPECT_TRUE(InstallButton().isEnabled());
    EXPECT_EQ(Author().text(), "Author text");
    EXPECT_EQ(window->windowTitle(), "Pack");
}

TEST_F(InstallerWindowTest, TheRegistryFillsThePathBoxAndTheInstallRebuildsTheArchive) {
    // C:\Games\GP4 in the registry stands for this folder, as drive C of a Wine prefix is its
    // drive_c folder.
    fs::create_directories(prefix / "drive_c/Games/GP4");
    root.Write("prefix/drive_c/Games/GP4/cars.wad", OldCars());
    SetRegistry("C:\\Games\\GP4");
    AddPackage("red.wii", CarsPackage());
    Open();
    // The path box is expected to hold the resolved path, so the comparison must not depend on
    // links in the way to the temporary folder.
    const fs::path gameFolder = fs::canonical(prefix / "drive_c/Games/GP4");
    EXPECT_EQ(PathBox().Text(), QString::fromStdString(gameFolder.string()));
    // The game folder is the box's text with one backslash added, on which the archive names are
    // then appended.
    EXPECT_EQ(window->GameFolder(), QString::fromStdString(gameFolder.string()) + "\\");
    Pick(0);
    // The meter paints each change at once: no event loop runs until the
    // install is over.
    QApplication::processEvents();
    PaintCounter meterPaints;
    Meter().findChild<QProgressBar*>()->installEventFilter(&meterPaints);
    // Stays empty if no box is shown, so the check below also proves that the hook ran.
    std::optional<int> paintsAtDone;
    // Runs while the closing box is up. By then the rebuilt archive must be in place and the meter
    // back at 0, so the message does not come ahead of the work.
    boxes.onShow = [&](const ui::ShownBox&) {
        paintsAtDone = meterPaints.paints;
        EXPECT_EQ(ReadAll(gameFolder / "cars.wad"), NewCars());
        EXPECT_EQ(Meter().Value(), 0);
    };
    Install();
    boxes.onShow = nullptr;
    // The maximum, five steps and the reset.
    ASSERT_TRUE(paintsAtDone);
    EXPECT_GE(*paintsAtDone, 7);
    EXPECT_EQ(boxes.Texts(), QStringList{"Installation Done!"});
    EXPECT_EQ(ReadAll(gameFolder / "cars.wad"), NewCars());
    EXPECT_EQ(ReadAll(gameFolder / "cars.wad.bak"), OldCars());
    // Just the archive and its backup may remain; a working file left by the rebuild would show up
    // here.
    EXPECT_EQ(ListFolder(gameFolder), (std::vector<std::string>{"cars.wad", "cars.wad.bak"}));
    EXPECT_EQ(Meter().Value(), 0);
    EXPECT_EQ(Meter().Maximum(), 2 + 2 * 2);
    EXPECT_TRUE(ends.empty());
}

// A key without a value empties the box, while a missing key leaves the placeholder, as the next
// test shows.
TEST_F(InstallerWindowTest, AKeyWithoutADirectoryLeavesThePathBoxEmpty) {
    SetRegistry("");
    AddPackage("p.wii", {"Pack", "", {}, ""});
    Open();
    EXPECT_EQ(PathBox().Text(), "");
}

// No registry is written here, so the placeholder stays in the box. Picking a package takes that
// text as the game folder, the archive is not found under it, and the program ends without the
// closing message.
TEST_F(InstallerWindowTest, WithoutTheKeyThePlaceholderPathMissesTheArchiveAndEndsTheProgram) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("red.wii", CarsPackage());
    Open();
    EXPECT_EQ(PathBox().Text(), "Grand Prix 4 Path...");
    Pick(0);
    EXPECT_EQ(window->GameFolder(), "Grand Prix 4 Path...\\");
    Install();
    EXPECT_EQ(boxes.Texts(), QStringList{kMissingFile + "Grand Prix 4 Path...\\cars.wad"});
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_EQ(ListFolder(game), std::vector<std::string>{"cars.wad"});
    EXPECT_EQ(ReadAll(game / "cars.wad"), OldCars());
    // The placeholder reads as a relative path, so a stray file or folder made from it would turn
    // up in the work folder.
    EXPECT_EQ(ListFolder(work), (std::vector<std::string>{"red.wii", "tex"}));
}

TEST_F(InstallerWindowTest, TheGameFolderFollowsThePathBoxHoweverItIsSet) {
    const QString folder = QString::fromStdString(game.string());
    struct Case {
        const char* what;
        std::function<void()> setFolder;
        QString expectedGameFolder;
    };
    // The typed path ends in two backslashes, and the install must still find the archive through
    // it.
    const Case cases[] = {
        {"typed with a trailing backslash, which still gets another", [&] { TypeGameFolder(folder + "\\"); },
         folder + "\\\\"},
        {"chosen in the folder browser",
         [&] {
             // Stands in for the folder dialog and returns at once, so the click on the box's
             // button does not wait for a user. TearDown removes it.
             ui::SetFolderChooserForTest([&](QWidget*, const QString&) { return folder; });
             QTest::mouseClick(PathBox().findChild<QToolButton*>(), Qt::LeftButton);
         },
         folder + "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the archive and backup the case before left, so that each case installs into a
        // fresh game folder.
        fs::remove_all(game);
        root.Write("game/cars.wad", OldCars());
        AddPackage("red.wii", CarsPackage());
        boxes.Clear();
        Open();
        Pick(0);
        c.setFolder();
        EXPECT_EQ(window->GameFolder(), c.expectedGameFolder);
        Install();
        EXPECT_EQ(boxes.Texts(), QStringList{"Installation Done!"});
        EXPECT_EQ(ReadAll(game / "cars.wad"), NewCars());
    }
}

TEST_F(InstallerWindowTest, ASecondInstallChangesNothingAndStartsTheCommandAgain) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("red.wii", CarsPackage("setup.exe /quiet"));
    Open();
    Pick(0);
    TypeGameFolder(QString::fromStdString(game.string()));
    // The answer must be set before the click, because the question is asked and answered inside
    // Install. Each run asks once, so each needs its own answer.
    boxes.AnswerNext(true);
    Install();
    const Bytes firstCars = ReadAll(game / "cars.wad");
    // A second run that backed up again would put the new archive into the .bak file and lose the
    // original; this copy lets the test notice it.
    const Bytes firstBackup = ReadAll(game / "cars.wad.bak");
    EXPECT_EQ(Meter().Maximum(), 6);

    boxes.AnswerNext(true);
    Install();
    EXPECT_EQ(ReadAll(game / "cars.wad"), firstCars);
    EXPECT_EQ(ReadAll(game / "cars.wad.bak"), firstBackup);
    EXPECT_EQ(ListFolder(game), (std::vector<std::string>{"cars.wad", "cars.wad.bak"}));
    EXPECT_EQ(started, std::vector<std::string>({"setup.exe /quiet", "setup.exe /quiet"}));
    // The second run has a total of 0: the meter keeps its earlier range.
    EXPECT_EQ(Meter().Maximum(), 6);
    EXPECT_EQ(Meter().Value(), 0);
    const QStringList texts = boxes.Texts();
    // Two boxes for each run, the closing message and then the question, so the second run's
    // message is at index 2.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[2], "Installation Done!");
}

TEST_F(InstallerWindowTest, TheFollowUpCommandIsShownAndStartsOnlyOnYes) {
    struct Case {
        std::string command;
        std::optional<bool> answer;  // none: no question expected
        QString expectedShown;
        std::vector<std::string> expectedStarted;
    };
    // The literals with an accented letter are split because the a that follows is a hex digit and
    // would otherwise become part of the escape. The last case has no command, so no question may
    // be asked.
    const Case cases[] = {
        {"readme.txt", true, "readme.txt", {"readme.txt"}},
        {"C:\\Windows\\evil.bat", false, "C:\\Windows\\evil.bat", {}},
        // Windows-1252 text: shown as such, started with its bytes unchanged.
        {"L\xE9" "ame \x80.txt", true, QString::fromUtf8("L\u00E9ame \u20AC.txt"), {"L\xE9" "ame \x80.txt"}},
        {"", std::nullopt, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The case before has already installed into cars.wad, so the old archive is put back.
        root.Write("game/cars.wad", OldCars());
        AddPackage("red.wii", CarsPackage(c.command));
        boxes.Clear();
        started.clear();
        Open();
        Pick(0);
        TypeGameFolder(QString::fromStdString(game.string()));
        bool startedBeforeDone = false;
        // Notes whether the command had already been started when the closing message came up; it
        // must wait for that message and for the answer.
        boxes.onShow = [&](const ui::ShownBox& box) {
            if (box.text == "Installation Done!") startedBeforeDone = !started.empty();
        };
        if (c.answer) boxes.AnswerNext(*c.answer);
        Install();
        boxes.onShow = nullptr;
        EXPECT_FALSE(startedBeforeDone);
        EXPECT_EQ(started, c.expectedStarted);
        if (!c.answer) {
            EXPECT_EQ(boxes.Texts(), QStringList{"Installation Done!"});
            continue;
        }
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[0].text, "Installation Done!");
        EXPECT_EQ(boxes.boxes()[1].kind, ui::BoxKind::Question);
        // The line breaks on both sides check that the command stands whole on a line of its own
        // in the question.
        EXPECT_TRUE(boxes.boxes()[1].text.contains("\n" + c.expectedShown + "\n"))
            << boxes.boxes()[1].text.toStdString();
    }
}

TEST_F(InstallerWindowTest, APackageWithoutTargetsChangesNothing) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("empty.wii", {"Nothing", "", {}, ""});
    Open();
    Pick(0);
    TypeGameFolder(QString::fromStdString(game.string()));
    Install();
    EXPECT_EQ(boxes.Texts(), QStringList{"Installation Done!"});
    EXPECT_EQ(ListFolder(game), std::vector<std::string>{"cars.wad"});
    // With nothing to do the install sets no range, so the meter still has the maximum of 100 it
    // began with.
    EXPECT_EQ(Meter().Maximum(), 100);
    EXPECT_EQ(Meter().Value(), 0);
}

TEST_F(InstallerWindowTest, ErrorsOfTheInstallEndInTheErrorBoxAndTheWindowGoesOn) {
    struct Case {
        const char* what;
        PackageLayout package;
        QString expectedStart;
    };
    // From game/sub, the name ..\cars.wad leads to game/cars.wad, which does exist. The refusal is
    // therefore due to the name, not to a missing archive.
    const Case cases[] = {
        {"source gone", {"Pack", "", {{"cars.wad", {{"gone.tex", "a.tex"}}}}, "run.exe"}, "Cannot open file "},
        {"hostile name", {"Pack", "", {{"..\\cars.wad", {}}}, ""}, "The package names an archive outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(game);
        root.Write("game/cars.wad", OldCars());
        AddPackage("p.wii", c.package);
        boxes.Clear();
        Open();
        Pick(0);
        TypeGameFolder(QString::fromStdString((game / "sub").string()));
        fs::create_directories(game / "sub");
        root.Write("game/sub/cars.wad", OldCars());
        // Drops the missing-source warning that the pick in the first case has shown, so that only
        // boxes from the install are counted.
        boxes.Clear();
        Install();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Error);
        EXPECT_TRUE(boxes.boxes()[0].text.startsWith(c.expectedStart)) << boxes.boxes()[0].text.toStdString();
        // Unlike a missing archive, these errors do not end the program. The command of the first
        // case must not be started either, as its install failed.
        EXPECT_TRUE(ends.empty());
        EXPECT_TRUE(started.empty());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(ReadAll(game / "cars.wad"), OldCars());
        EXPECT_EQ(ReadAll(game / "sub/cars.wad"), OldCars());
        EXPECT_EQ(ListFolder(game / "sub"), std::vector<std::string>{"cars.wad"});
    }
}

TEST_F(InstallerWindowTest, ADamagedPackageFileIsReportedAndTheOthersAreListed) {
    // The first four bytes are a little-endian title length of 0x7FFFFFFF, with a single byte of
    // title behind it.
    root.Write("work/a_broken.wii", Bytes{0xff, 0xff, 0xff, 0x7f, 'x'});
    AddPackage("b.wii", {"Good", "", {}, ""});
    Open();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_TRUE(boxes.boxes()[0].text.contains("a_broken.wii")) << boxes.boxes()[0].text.toStdString();
    ASSERT_EQ(List().RowCount(), 1);
    EXPECT_EQ(List().RowText(0), "Good;b.wii");
    // Only the readable package counts towards the height: 1 * 15 + 75 = 90.
    EXPECT_EQ(OuterSize(), QSize(329, 90));
}

}  // namespace
