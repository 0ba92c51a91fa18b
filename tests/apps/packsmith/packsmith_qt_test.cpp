// What only Qt's packsmith window has to show: its name, font and frame,
// a meter that paints while the install blocks the event loop, and a list
// that fits, scrolls and stays on the screen. The cases both toolkits
// share are in packsmith_backend_test.cpp.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "tests/apps/packsmith/packsmith_backend.h"
#include "tests/ui/qt/paint_counter.h"
#include "tests/ui/qt/qt_window_driver.h"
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
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>

namespace {

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::QtControlOf;

class PacksmithQtTest : public test_support::PacksmithBackendTest {
protected:
    QWidget& Window() const { return test_support::QtWindowOf(*driver); }
    ui::qt::QtColumnListBox& List() const { return QtControlOf<ui::qt::QtColumnListBox>(*driver, "tex_instype"); }
    // The window with the forms' frame.
    QSize Outer() const { return Window().size() + QSize(8, 27); }
};

TEST_F(PacksmithQtTest, TheWindowStandsAsDesignedAndEveryRowFits) {
    for (char c = 'a'; c < 'a' + 9; ++c)
        root.Write("work/" + std::string(1, c) + ".wii", MakePackage({"Package " + std::string(1, c), "", {}, ""}));
    Open();
    EXPECT_EQ(Window().objectName(), "mainform");
    EXPECT_EQ(Window().windowTitle(), "Packsmith");
    EXPECT_EQ(Window().font().family(), "MS Sans Serif");
    EXPECT_EQ(Window().font().pixelSize(), 11);
    // The font the programs pick, whatever the machine's default.
    EXPECT_EQ(QFontInfo(Window().font()).family(), "Liberation Sans");
    const Qt::WindowFlags flags = Window().windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Window().minimumSize(), Window().maximumSize());
    EXPECT_EQ(Outer(), QSize(329, 9 * 15 + 75));

    struct Control {
        const char* name;
        QRect geometry;
    };
    for (const Control& c : {Control{"lbl_author", {8, 8, 569, 57}}, Control{"lbl_gp4path", {8, 72, 569, 17}},
                             Control{"pb", {8, 96, 464, 17}}, Control{"btn_install", {480, 96, 97, 17}},
                             Control{"lbl_web", {8, 120, 569, 17}}, Control{"tex_instype", {8, 8, 305, 9 * 15 + 32}}}) {
        SCOPED_TRACE(c.name);
        QWidget& control = QtControlOf<QWidget>(*driver, c.name);
        EXPECT_EQ(control.parentWidget(), &Window());
        EXPECT_EQ(control.geometry(), c.geometry);
    }
    EXPECT_TRUE(List().isVisible());
    EXPECT_FALSE(QtControlOf<QPushButton>(*driver, "btn_install").isVisible());
    EXPECT_EQ(QtControlOf<QPushButton>(*driver, "btn_install").text(), "Install");
    EXPECT_EQ(QtControlOf<QLabel>(*driver, "lbl_web").alignment(), Qt::AlignCenter);
    EXPECT_TRUE(QtControlOf<QLabel>(*driver, "lbl_author").wordWrap());
    EXPECT_EQ(QtControlOf<QLabel>(*driver, "lbl_author").textFormat(), Qt::PlainText);
    EXPECT_EQ(driver->Lines("lbl_gp4path edit"), std::vector<std::string>{"Grand Prix 4 Path..."});

    const QRect last = List().visualItemRect(List().topLevelItem(8));
    EXPECT_EQ(last.height(), 15);
    EXPECT_LE(last.bottom(), List().viewport()->height());
}

// The meter paints each change at once: no event loop runs until the
// install is over.
TEST_F(PacksmithQtTest, TheMeterPaintsEachStepWhileTheInstallRuns) {
    root.Write("game/cars.wad", MakeWad({{"old.tex", Pattern(10, 1)}}));
    root.Write("work/new.tex", Pattern(40, 7));
    root.Write("work/red.wii", MakePackage({"Red cars", "", {{"cars.wad", {{"new.tex", "new.tex"}}}}, ""}));
    Open();
    driver->PickRow("tex_instype", 0);
    driver->Type("lbl_gp4path", game.string());
    QApplication::processEvents();
    test_support::PaintCounter meterPaints;
    QtControlOf<ui::qt::QtProgressMeter>(*driver, "pb").findChild<QProgressBar*>()->installEventFilter(&meterPaints);
    std::optional<int> paintsAtDone;
    desktop.onShow = [&](const test_support::ShownBox&) { paintsAtDone = meterPaints.paints; };
    driver->Click("btn_install");
    desktop.onShow = nullptr;
    EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Installation Done!"});
    ASSERT_TRUE(paintsAtDone);
    EXPECT_GE(*paintsAtDone, 4);  // the maximum, two steps and the reset
}

// The listing stands near the screen's right edge; the Chosen layout, much
// wider, stays on the screen.
TEST_F(PacksmithQtTest, TheChosenLayoutStaysOnTheScreen) {
    root.Write("work/p.wii", MakePackage({"Pack", "", {}, ""}));
    Open();
    const QRect area = Window().screen()->availableGeometry();
    Window().move(area.right() - Window().frameGeometry().width() - 10, area.top() + 20);
    driver->PickRow("tex_instype", 0);
    EXPECT_TRUE(area.contains(Window().frameGeometry())) << Window().frameGeometry().x();
}

// Keys that come before the window has read the titles below its first
// screenful, before it even has the focus, act on the rows as they show:
// End picks the last package.
TEST_F(PacksmithQtTest, EndBeforeTheTitlesBelowAreReadPicksTheLastRow) {
    for (int i = 0; i < 100; ++i)
        root.Write("work/p" + std::to_string(100 + i) + ".wii",
                   MakePackage({"Package " + std::to_string(i), "", {}, ""}));
    desktop.availableArea = {1024, 600};
    Make();
    dynamic_cast<ui::qt::QtControlFactory&>(driver->Factory()).ShowWindow();
    ASSERT_EQ(List().Cells(99), (ui::ColumnListBox::Row{"p199.wii", "p199.wii"}));
    QTest::keyClick(&List(), Qt::Key_End);
    EXPECT_EQ(Window().windowTitle(), "Package 99");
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
