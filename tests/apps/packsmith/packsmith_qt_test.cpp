// The packsmith window as Qt makes it, clicked with the mouse; the boxes
// are answered by a fake desktop.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "apps/packsmith/packsmith_window.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "tests/ui/qt/paint_counter.h"
#include "ui/qt/column_list_box.h"
#include "ui/qt/path_box.h"
#include "ui/qt/progress_meter.h"
#include "ui/qt/qt_factory.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;
using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::ReadAll;

class PacksmithQtTest : public ::testing::Test {
protected:
    PacksmithQtTest() {
        fs::create_directories(work);
        fs::create_directories(prefix);
        cwd_.emplace(work);
    }

    void Open() {
        window = std::make_unique<packsmith::PacksmithWindow>(factory, desktop, work);
        factory.ShowWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    }

    QWidget* Window() const { return factory.WindowWidget(); }
    template <typename Widget>
    Widget& Find(const char* name) const {
        auto* widget = Window()->findChild<Widget*>(name);
        if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
        return *widget;
    }
    ui::qt::QtColumnListBox& List() const { return Find<ui::qt::QtColumnListBox>("tex_instype"); }
    QLineEdit& PathEdit() const { return *Find<ui::qt::QtPathBox>("lbl_gp4path").findChild<QLineEdit*>(); }
    QSize Outer() const { return Window()->size() + QSize(8, 27); }
    void PickAndInstallThePackageNamed(const std::string& name);

    test_support::TempFolder root;
    const fs::path work = root / "work";
    const fs::path game = root / "game";
    const fs::path prefix = root / "prefix";
    const test_support::ScopedEnvironment wine{"WINEPREFIX", prefix.string()};
    test_support::FakeDesktop desktop;
    ui::qt::QtControlFactory factory;
    std::unique_ptr<packsmith::PacksmithWindow> window;

private:
    std::optional<test_support::WorkingFolder> cwd_;
};

TEST_F(PacksmithQtTest, TheWindowStandsAsDesignedAndEveryRowFits) {
    for (char c = 'a'; c < 'a' + 9; ++c)
        root.Write("work/" + std::string(1, c) + ".wii", MakePackage({"Package " + std::string(1, c), "", {}, ""}));
    Open();
    EXPECT_EQ(Window()->objectName(), "mainform");
    EXPECT_EQ(Window()->windowTitle(), "Packsmith");
    EXPECT_EQ(Window()->font().family(), "MS Sans Serif");
    EXPECT_EQ(Window()->font().pixelSize(), 11);
    // The font the programs pick, whatever the machine's default.
    EXPECT_EQ(QFontInfo(Window()->font()).family(), "Liberation Sans");
    const Qt::WindowFlags flags = Window()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Window()->minimumSize(), Window()->maximumSize());
    EXPECT_EQ(Outer(), QSize(329, 9 * 15 + 75));

    struct Control {
        const char* name;
        QRect geometry;
    };
    for (const Control& c : {Control{"lbl_author", {8, 8, 569, 57}}, Control{"lbl_gp4path", {8, 72, 569, 17}},
                             Control{"pb", {8, 96, 464, 17}}, Control{"btn_install", {480, 96, 97, 17}},
                             Control{"lbl_web", {8, 120, 569, 17}}, Control{"tex_instype", {8, 8, 305, 9 * 15 + 32}}}) {
        SCOPED_TRACE(c.name);
        QWidget& control = Find<QWidget>(c.name);
        EXPECT_EQ(control.parentWidget(), Window());
        EXPECT_EQ(control.geometry(), c.geometry);
    }
    EXPECT_TRUE(List().isVisible());
    EXPECT_FALSE(Find<QPushButton>("btn_install").isVisible());
    EXPECT_EQ(Find<QPushButton>("btn_install").text(), "Install");
    EXPECT_EQ(Find<QLabel>("lbl_web").alignment(), Qt::AlignCenter);
    EXPECT_TRUE(Find<QLabel>("lbl_author").wordWrap());
    EXPECT_EQ(Find<QLabel>("lbl_author").textFormat(), Qt::PlainText);
    EXPECT_EQ(PathEdit().text(), "Grand Prix 4 Path...");

    const QRect last = List().visualItemRect(List().topLevelItem(8));
    EXPECT_EQ(last.height(), 15);
    EXPECT_LE(last.bottom(), List().viewport()->height());
}

TEST_F(PacksmithQtTest, PickARowTypeTheFolderAndInstall) {
    const fixtures::Bytes oldCars = MakeWad({{"old.tex", Pattern(10, 1)}});
    root.Write("game/cars.wad", oldCars);
    root.Write("work/new.tex", Pattern(40, 7));
    root.Write("work/red.wii", MakePackage({"Red cars", "by Someone", {{"cars.wad", {{"new.tex", "new.tex"}}}}, ""}));
    Open();
    const QRect row = List().visualItemRect(List().topLevelItem(0));
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(Window()->windowTitle(), "Red cars");
    EXPECT_EQ(Outer(), QSize(593, 164));
    EXPECT_FALSE(List().isVisible());
    EXPECT_TRUE(Find<QPushButton>("btn_install").isVisible());
    EXPECT_EQ(Find<QLabel>("lbl_author").text(), "by Someone");

    QLineEdit& path = PathEdit();
    path.clear();
    QTest::keyClicks(&path, QString::fromStdString(game.string()));
    EXPECT_EQ(window->GameFolder(), game.string() + "\\");

    // The meter paints each change at once: no event loop runs until the
    // install is over.
    QApplication::processEvents();
    test_support::PaintCounter meterPaints;
    Find<ui::qt::QtProgressMeter>("pb").findChild<QProgressBar*>()->installEventFilter(&meterPaints);
    std::optional<int> paintsAtDone;
    desktop.onShow = [&](const test_support::ShownBox&) { paintsAtDone = meterPaints.paints; };
    QTest::mouseClick(&Find<QPushButton>("btn_install"), Qt::LeftButton);
    desktop.onShow = nullptr;
    EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Installation Done!"});
    ASSERT_TRUE(paintsAtDone);
    EXPECT_GE(*paintsAtDone, 4);  // the maximum, two steps and the reset
    EXPECT_EQ(ReadAll(game / "cars.wad"),
              MakeWad({{"old.tex", Pattern(10, 1)}, {"new.tex", Pattern(40, 7)}}));
    EXPECT_EQ(ReadAll(game / "cars.wad.bak"), oldCars);
}

// A package file's name and title show whole, whatever they hold, and the
// row picked installs its own file.
void PacksmithQtTest::PickAndInstallThePackageNamed(const std::string& name) {
    root.Write("game/cars.wad", MakeWad({{"old.tex", Pattern(10, 1)}}));
    root.Write("work/new.tex", Pattern(40, 7));
    root.Write("work/" + name, MakePackage({"Red; cars", "", {{"cars.wad", {{"new.tex", "new.tex"}}}}, ""}));
    root.Write("work/z.wii", MakePackage({"Other", "", {}, ""}));
    Open();
    EXPECT_EQ(List().topLevelItem(0)->text(0), "Red; cars");
    EXPECT_EQ(List().topLevelItem(0)->text(1), QString::fromStdString(name));
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, List().visualItemRect(List().topLevelItem(0)).center());
    EXPECT_EQ(Window()->windowTitle(), "Red; cars");
    PathEdit().setText(QString::fromStdString(game.string()));
    QTest::mouseClick(&Find<QPushButton>("btn_install"), Qt::LeftButton);
    EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Installation Done!"});
    EXPECT_EQ(ReadAll(game / "cars.wad"), MakeWad({{"old.tex", Pattern(10, 1)}, {"new.tex", Pattern(40, 7)}}));
}

TEST_F(PacksmithQtTest, APackageWhoseNameHoldsASemicolonIsPickedAndInstalled) {
    PickAndInstallThePackageNamed("a;b.wii");
}

TEST_F(PacksmithQtTest, APackageWhoseNameHoldsABackslashIsPickedAndInstalled) {
    PickAndInstallThePackageNamed("a\\b.wii");
}

// The listing stands near the screen's right edge; the Chosen layout, much
// wider, stays on the screen.
TEST_F(PacksmithQtTest, TheChosenLayoutStaysOnTheScreen) {
    root.Write("work/p.wii", MakePackage({"Pack", "", {}, ""}));
    Open();
    const QRect area = Window()->screen()->availableGeometry();
    Window()->move(area.right() - Window()->frameGeometry().width() - 10, area.top() + 20);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, List().visualItemRect(List().topLevelItem(0)).center());
    EXPECT_TRUE(area.contains(Window()->frameGeometry())) << Window()->frameGeometry().x();
}

// Keys go where the focus is, as the player's keyboard sends them.
void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

TEST_F(PacksmithQtTest, TheKeyboardPicksARowAndReachesEveryControlOfTheChosenLayout) {
    for (const char* name : {"a.wii", "b.wii", "c.wii"})
        root.Write("work/" + std::string(name), MakePackage({std::string("Title ") + name, "", {}, ""}));
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    ASSERT_EQ(QApplication::focusWidget(), &List());
    // Down selects the first row, and picking follows at once.
    Press(Qt::Key_Down);
    EXPECT_EQ(Window()->windowTitle(), "Title a.wii");
    EXPECT_FALSE(List().isVisible());

    QWidget* browse = Find<ui::qt::QtPathBox>("lbl_gp4path").findChild<QToolButton*>();
    QWidget* install = &Find<QPushButton>("btn_install");
    EXPECT_EQ(QApplication::focusWidget(), &PathEdit());
    for (QWidget* next : {browse, install, static_cast<QWidget*>(&PathEdit())}) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }

    // Return and Space press the focused button.
    browse->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(desktop.folderStarts, std::vector<std::string>{"Grand Prix 4 Path..."});
    install->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        desktop.boxes.clear();
        Press(key);
        EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Installation Done!"}) << key;
    }
}

TEST_F(PacksmithQtTest, ReturnPicksTheFirstRowBeforeAnyIsMarked) {
    for (const char* name : {"a.wii", "b.wii"})
        root.Write("work/" + std::string(name), MakePackage({std::string("Title ") + name, "", {}, ""}));
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    Press(Qt::Key_Return);
    EXPECT_EQ(Window()->windowTitle(), "Title a.wii");
    EXPECT_EQ(List().ItemIndex(), 0);
}

// Keys that come before the window has read the titles below its first
// screenful, before it even has the focus, act on the rows as they show:
// End picks the last package.
TEST_F(PacksmithQtTest, EndBeforeTheTitlesBelowAreReadPicksTheLastRow) {
    for (int i = 0; i < 100; ++i)
        root.Write("work/p" + std::to_string(100 + i) + ".wii", MakePackage({"Package " + std::to_string(i), "", {}, ""}));
    desktop.availableArea = {1024, 600};
    window = std::make_unique<packsmith::PacksmithWindow>(factory, desktop, work);
    factory.ShowWindow();
    ASSERT_EQ(List().Cells(99), (ui::ColumnListBox::Row{"p199.wii", "p199.wii"}));
    QTest::keyClick(&List(), Qt::Key_End);
    EXPECT_EQ(Window()->windowTitle(), "Package 99");
    EXPECT_FALSE(List().isVisible());
}

// More packages than the screen holds: the window stops at the screen's
// height and the list scrolls under the wheel.
TEST_F(PacksmithQtTest, AListTallerThanTheScreenScrolls) {
    for (int i = 0; i < 100; ++i)
        root.Write("work/p" + std::to_string(i) + ".wii", MakePackage({"Package " + std::to_string(i), "", {}, ""}));
    desktop.availableArea = {1024, 600};
    Open();
    EXPECT_EQ(Outer().height(), 600);
    EXPECT_EQ(List().height(), 557);
    QScrollBar& bar = *List().verticalScrollBar();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_GT(bar.maximum(), 0);
    QWheelEvent wheel(QPointF(50, 50), List().viewport()->mapToGlobal(QPointF(50, 50)), {}, {0, -120},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(List().viewport(), &wheel);
    EXPECT_GT(bar.value(), 0);
    EXPECT_EQ(List().ItemIndex(), -1);
    // The rows below the first screenful have their titles once it painted.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return List().Cells(99) == ui::ColumnListBox::Row{"Package 99", "p99.wii"}; }));
}

}  // namespace
