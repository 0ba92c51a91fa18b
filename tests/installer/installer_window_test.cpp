// The packsmith window, clicked as a user clicks it, with the files an
// install leaves checked byte for byte.

#include "installer/installer_window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wad_fixture.h"
#include "ui/column_list_box.h"
#include "ui/message_box.h"
#include "ui/path_box.h"
#include "ui/program_end.h"
#include "ui/program_starter.h"
#include "ui/progress_meter.h"
#include "ui/window_size.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::ListFolder;
using test_support::MakePackage;
using test_support::MakeWad;
using test_support::PackageSpec;
using test_support::Pattern;
using test_support::ReadAll;

const QString kMissingFile = "The required file doesn't exist:\n";

class InstallerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work);
        fs::create_directories(game);
        fs::create_directories(prefix);
        if (const char* old = std::getenv("WINEPREFIX")) oldPrefix_ = old;
        setenv("WINEPREFIX", prefix.c_str(), 1);
        cwd_.emplace(work);
        ui::SetApplicationTitle("Packsmith");
        ui::SetProgramEndForTest([this](int status) { ends.push_back(status); });
        ui::SetProgramOpenerForTest([this](const QString& command) { started << command; });
    }

    void TearDown() override {
        window.reset();
        ui::SetProgramEndForTest({});
        ui::SetProgramOpenerForTest({});
        cwd_.reset();
        oldPrefix_ ? setenv("WINEPREFIX", oldPrefix_->c_str(), 1) : unsetenv("WINEPREFIX");
    }

    // The game's registry entry in the Wine prefix; no value when `directory`
    // is empty.
    void SetRegistry(const std::string& directory) {
        std::string hive =
            "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
            "[Software\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir] 1700000001\n";
        if (!directory.empty()) {
            std::string escaped;
            for (char c : directory) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
            hive += "\"Directory\"=\"" + escaped + "\"\n";
        }
        root.Write("prefix/system.reg", hive);
    }

    void AddPackage(const std::string& name, const PackageSpec& spec) {
        root.Write("work/" + name, MakePackage(spec));
    }

    // A package that puts one new texture into cars.wad and replaces one.
    PackageSpec CarsPackage(const std::string& command = "") {
        root.Write("work/tex/new.tex", Pattern(40, 7));
        root.Write("work/tex/old.tex", Pattern(25, 8));
        return {"Red cars", "by Someone", {{"cars.wad", {{"tex\\new.tex", "NEW.TEX"}, {"tex/old.tex", "Old.tex"}}}},
                command};
    }

    Bytes OldCars() const {
        return MakeWad({{"old.tex", Pattern(10, 1)}, {"keep.tex", Pattern(12, 2)}});
    }
    Bytes NewCars() const {
        return MakeWad({{"old.tex", Pattern(25, 8)}, {"keep.tex", Pattern(12, 2)}, {"new.tex", Pattern(40, 7)}});
    }

    void Open() {
        window = std::make_unique<installer::Tmainform>();
        if (!ends.empty()) return;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    ui::ColumnListBox& List() const { return *window->findChild<ui::ColumnListBox*>("tex_instype"); }
    ui::PathBox& PathBox() const { return *window->findChild<ui::PathBox*>("lbl_gp4path"); }
    ui::ProgressMeter& Meter() const { return *window->findChild<ui::ProgressMeter*>("pb"); }
    QPushButton& InstallButton() const { return *window->findChild<QPushButton*>("btn_install"); }
    QLabel& Author() const { return *window->findChild<QLabel*>("lbl_author"); }
    QSize OuterSize() const { return ui::OuterSize(*window, ui::kToolWindowBorder); }

    void Pick(int row) {
        ui::ColumnListBox& list = List();
        const QRect rect = list.visualItemRect(list.topLevelItem(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }
    void Install() { QTest::mouseClick(&InstallButton(), Qt::LeftButton); }

    void TypeGameFolder(const QString& text) {
        QLineEdit* edit = PathBox().findChild<QLineEdit*>();
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    test_support::TempFolder root;
    const fs::path work = root / "work";
    const fs::path game = root / "game";
    const fs::path prefix = root / "prefix";
    ui::MessageRecorder boxes;
    std::vector<int> ends;
    QStringList started;
    std::unique_ptr<installer::Tmainform> window;

private:
    std::optional<std::string> oldPrefix_;
    std::optional<test_support::WorkingFolder> cwd_;
};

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
    EXPECT_EQ(List().ItemIndex(), -1);
    EXPECT_EQ(List().height(), 77);
    EXPECT_EQ(OuterSize(), QSize(329, 120));
    EXPECT_TRUE(List().isVisible());
    for (QWidget* hidden : {static_cast<QWidget*>(&InstallButton()), static_cast<QWidget*>(&Author()),
                            static_cast<QWidget*>(&PathBox()), static_cast<QWidget*>(&Meter())})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(window->windowTitle(), "Packsmith");
    EXPECT_TRUE(boxes.boxes().empty());
    // The design's "Grand Prix 4 Path..." is no change of the path box.
    EXPECT_EQ(window->GameFolder(), "");
}

TEST_F(InstallerWindowTest, EveryRowFitsTheSizedList) {
    for (char c = 'a'; c < 'a' + 9; ++c) AddPackage(std::string(1, c) + ".wii", {"Package " + std::string(1, c), "", {}, ""});
    Open();
    ASSERT_EQ(List().RowCount(), 9);
    EXPECT_EQ(List().height(), 9 * 15 + 32);
    EXPECT_EQ(OuterSize(), QSize(329, 9 * 15 + 75));
    const QRect last = List().visualItemRect(List().topLevelItem(8));
    EXPECT_EQ(last.height(), 15);
    EXPECT_LE(last.bottom(), List().viewport()->height());
}

TEST_F(InstallerWindowTest, NoPackageFileEndsTheProgramBeforeTheWindowShows) {
    root.Write("work/cars.wii.txt", "not a package");
    fs::create_directories(work / "folder.wii");
    Open();
    EXPECT_EQ(boxes.Texts(), QStringList{"No installation infomation file found!"});
    EXPECT_EQ(boxes.boxes()[0].title, "Packsmith");
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_FALSE(window->isVisible());
}

TEST_F(InstallerWindowTest, ATitleWithASemicolonStillOpensItsOwnFile) {
    AddPackage("jordan.wii", {"Jordan;Mugen 1998", "Team by J.", {}, ""});
    AddPackage("other.wii", {"Other", "", {}, ""});
    Open();
    EXPECT_EQ(List().Column(0, 0), "Jordan");
    EXPECT_EQ(List().topLevelItem(0)->text(0), "Jordan");
    Pick(0);
    EXPECT_EQ(window->windowTitle(), "Jordan;Mugen 1998");
    EXPECT_EQ(Author().text(), "Team by J.");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(InstallerWindowTest, AMissingSourceWarnsThenTheChosenLayoutOffersInstall) {
    root.Write("work/here.tex", "x");
    AddPackage("p.wii", {"Pack",
                         "Author text",
                         {{"cars.wad", {{"here.tex", "a"}, {"gone1.tex", "b"}, {"gone2.tex", "c"}}},
                          {"tracks.wad", {{"gone3.tex", "d"}}}},
                         ""});
    Open();
    Pick(0);
    EXPECT_EQ(boxes.Texts(), QStringList({kMissingFile + "gone1.tex", kMissingFile + "gone3.tex"}));
    EXPECT_EQ(OuterSize(), QSize(593, 164));
    EXPECT_FALSE(List().isVisible());
    EXPECT_TRUE(InstallButton().isVisible());
    EXPECT_TRUE(InstallButton().isEnabled());
    EXPECT_TRUE(Author().isVisible());
    EXPECT_TRUE(PathBox().isVisible());
    EXPECT_TRUE(Meter().isVisible());
    EXPECT_EQ(Author().text(), "Author text");
    EXPECT_EQ(window->windowTitle(), "Pack");
}

TEST_F(InstallerWindowTest, TheRegistryFillsThePathBoxAndTheInstallRebuildsTheArchive) {
    fs::create_directories(prefix / "drive_c/Games/GP4");
    root.Write("prefix/drive_c/Games/GP4/cars.wad", OldCars());
    SetRegistry("C:\\Games\\GP4");
    AddPackage("red.wii", CarsPackage());
    Open();
    const fs::path gameFolder = fs::canonical(prefix / "drive_c/Games/GP4");
    EXPECT_EQ(PathBox().Text(), QString::fromStdString(gameFolder.string()));
    EXPECT_EQ(window->GameFolder(), QString::fromStdString(gameFolder.string()) + "\\");
    Pick(0);
    Install();
    EXPECT_EQ(boxes.Texts(), QStringList{"Installation Done!"});
    EXPECT_EQ(ReadAll(gameFolder / "cars.wad"), NewCars());
    EXPECT_EQ(ReadAll(gameFolder / "cars.wad.bak"), OldCars());
    EXPECT_EQ(ListFolder(gameFolder), (std::vector<std::string>{"cars.wad", "cars.wad.bak"}));
    EXPECT_EQ(Meter().Value(), 0);
    EXPECT_EQ(Meter().Maximum(), 2 + 2 * 2);
    EXPECT_TRUE(ends.empty());
}

TEST_F(InstallerWindowTest, AKeyWithoutADirectoryLeavesThePathBoxEmpty) {
    SetRegistry("");
    AddPackage("p.wii", {"Pack", "", {}, ""});
    Open();
    EXPECT_EQ(PathBox().Text(), "");
}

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
    EXPECT_EQ(ListFolder(work), (std::vector<std::string>{"red.wii", "tex"}));
}

TEST_F(InstallerWindowTest, ATrailingBackslashStillGetsAnother) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("red.wii", CarsPackage());
    Open();
    Pick(0);
    TypeGameFolder(QString::fromStdString(game.string()) + "\\");
    EXPECT_EQ(window->GameFolder(), QString::fromStdString(game.string()) + "\\\\");
    Install();
    EXPECT_EQ(boxes.Texts(), QStringList{"Installation Done!"});
    EXPECT_EQ(ReadAll(game / "cars.wad"), NewCars());
}

TEST_F(InstallerWindowTest, TheFolderBrowserSetsTheGameFolder) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("red.wii", CarsPackage());
    Open();
    Pick(0);
    ui::SetFolderChooserForTest([this](QWidget*, const QString&) { return QString::fromStdString(game.string()); });
    QTest::mouseClick(PathBox().findChild<QToolButton*>(), Qt::LeftButton);
    ui::SetFolderChooserForTest({});
    EXPECT_EQ(window->GameFolder(), QString::fromStdString(game.string()) + "\\");
    Install();
    EXPECT_EQ(ReadAll(game / "cars.wad"), NewCars());
}

TEST_F(InstallerWindowTest, ASecondInstallChangesNothingAndStartsTheCommandAgain) {
    root.Write("game/cars.wad", OldCars());
    AddPackage("red.wii", CarsPackage("setup.exe /quiet"));
    Open();
    Pick(0);
    TypeGameFolder(QString::fromStdString(game.string()));
    boxes.AnswerNext(true);
    Install();
    const Bytes firstCars = ReadAll(game / "cars.wad");
    const Bytes firstBackup = ReadAll(game / "cars.wad.bak");
    EXPECT_EQ(Meter().Maximum(), 6);

    boxes.AnswerNext(true);
    Install();
    EXPECT_EQ(ReadAll(game / "cars.wad"), firstCars);
    EXPECT_EQ(ReadAll(game / "cars.wad.bak"), firstBackup);
    EXPECT_EQ(ListFolder(game), (std::vector<std::string>{"cars.wad", "cars.wad.bak"}));
    EXPECT_EQ(started, QStringList({"setup.exe /quiet", "setup.exe /quiet"}));
    // The second run has a total of 0: the meter keeps its earlier range.
    EXPECT_EQ(Meter().Maximum(), 6);
    EXPECT_EQ(Meter().Value(), 0);
    const QStringList texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[2], "Installation Done!");
}

TEST_F(InstallerWindowTest, TheFollowUpCommandIsShownAndStartsOnlyOnYes) {
    struct Case {
        std::string command;
        std::optional<bool> answer;  // none: no question expected
        QStringList expectedStarted;
    };
    const Case cases[] = {
        {"readme.txt", true, {"readme.txt"}},
        {"C:\\Windows\\evil.bat", false, {}},
        {"", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        root.Write("game/cars.wad", OldCars());
        AddPackage("red.wii", CarsPackage(c.command));
        boxes.Clear();
        started.clear();
        Open();
        Pick(0);
        TypeGameFolder(QString::fromStdString(game.string()));
        bool startedBeforeDone = false;
        boxes.onShow = [&](const ui::ShownBox& box) {
            if (box.text == "Installation Done!") startedBeforeDone = !started.isEmpty();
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
        EXPECT_TRUE(boxes.boxes()[1].text.contains("\n" + QString::fromStdString(c.command) + "\n"));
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
    EXPECT_EQ(Meter().Maximum(), 100);
    EXPECT_EQ(Meter().Value(), 0);
}

TEST_F(InstallerWindowTest, ErrorsOfTheInstallEndInTheErrorBoxAndTheWindowGoesOn) {
    struct Case {
        const char* what;
        PackageSpec package;
        QString expectedStart;
    };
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
        boxes.Clear();
        Install();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Error);
        EXPECT_TRUE(boxes.boxes()[0].text.startsWith(c.expectedStart)) << boxes.boxes()[0].text.toStdString();
        EXPECT_TRUE(ends.empty());
        EXPECT_TRUE(started.isEmpty());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(ReadAll(game / "cars.wad"), OldCars());
        EXPECT_EQ(ReadAll(game / "sub/cars.wad"), OldCars());
        EXPECT_EQ(ListFolder(game / "sub"), std::vector<std::string>{"cars.wad"});
    }
}

TEST_F(InstallerWindowTest, ADamagedPackageFileIsReportedAndTheOthersAreListed) {
    root.Write("work/a_broken.wii", Bytes{0xff, 0xff, 0xff, 0x7f, 'x'});
    AddPackage("b.wii", {"Good", "", {}, ""});
    Open();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_TRUE(boxes.boxes()[0].text.contains("a_broken.wii")) << boxes.boxes()[0].text.toStdString();
    ASSERT_EQ(List().RowCount(), 1);
    EXPECT_EQ(List().RowText(0), "Good;b.wii");
    EXPECT_EQ(OuterSize(), QSize(329, 90));
}

}  // namespace
