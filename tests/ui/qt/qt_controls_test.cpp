// The Qt controls do what the window logic relies on: the user's acts fire
// their events, the meter paints at once, rows show their columns.

#include "tests/ui/qt/paint_counter.h"
#include "ui/qt/column_list_box.h"
#include "ui/qt/path_box.h"
#include "ui/qt/progress_meter.h"
#include "ui/qt/qt_controls.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using test_support::PaintCounter;

// Two columns, 360 and 50 wide; the tests expect both the header and the rows to be 15 high.
const ui::ListBoxStyle kStyle{15, 15, {{"Make a choice", 360, true}, {"filename", 50, false}}};

TEST(QtColumnListBoxTest, RowsShowTheirColumnsUnderAFixedHeader) {
    ui::qt::QtColumnListBox list(nullptr, kStyle);
    // The semicolons must not split a cell, and the third cell has no header column to stand
    // under.
    const int row = list.AddRow({"Jordan; Mugen 1998", "a;b.wii", "beyond the header"});
    // What the user sees: each text whole, under the header's columns only.
    EXPECT_EQ(list.topLevelItem(row)->text(0), "Jordan; Mugen 1998");
    EXPECT_EQ(list.topLevelItem(row)->text(1), "a;b.wii");
    // The cell without a column is still kept and read back, so a row can carry more than it
    // shows.
    EXPECT_EQ(list.Cells(row), (ui::ColumnListBox::Row{"Jordan; Mugen 1998", "a;b.wii", "beyond the header"}));
    list.SetRow(row, {"Jordan", "jordan.wii"});
    EXPECT_EQ(list.topLevelItem(row)->text(0), "Jordan");
    EXPECT_EQ(list.header()->height(), 15);
    EXPECT_FALSE(list.header()->sectionsClickable());
    EXPECT_EQ(list.header()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(list.header()->sectionSize(0), 360);
    EXPECT_EQ(list.header()->sectionSize(1), 50);
    EXPECT_EQ(list.headerItem()->text(0), "Make a choice");
    EXPECT_EQ(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    list.SetItemIndex(0);
    EXPECT_EQ(list.ItemIndex(), 0);
    // -1 stands for no selection, both when set and when read.
    list.SetItemIndex(-1);
    EXPECT_EQ(list.ItemIndex(), -1);
    list.Clear();
    EXPECT_EQ(list.RowCount(), 0);
}

// The rows keep their height in any font, as the machine may pick fonts of
// other heights.
TEST(QtColumnListBoxTest, EveryRowIsAsHighAsTheStyleSaysInAnyFont) {
    // The largest font is taller than the 15 pixel row, the smallest well below it, so a height
    // derived from the font would fail at one end or the other.
    for (int pixels : {6, 11, 24}) {
        SCOPED_TRACE(pixels);
        ui::qt::QtColumnListBox list(nullptr, kStyle);
        QFont font = list.font();
        font.setPixelSize(pixels);
        list.setFont(font);
        list.setGeometry(0, 0, 305, 121);
        list.AddRow({"one", "1.wii"});
        list.AddRow({"two", "2.wii"});
        list.show();
        for (int row : {0, 1}) EXPECT_EQ(list.visualItemRect(list.topLevelItem(row)).height(), 15);
    }
}

TEST(QtColumnListBoxTest, AClickOnARowPicksItAndFiresOnce) {
    ui::qt::QtColumnListBox list(nullptr, kStyle);
    list.setGeometry(0, 0, 305, 121);
    list.AddRow({"one", "1.wii"});
    list.AddRow({"two", "2.wii"});
    list.show();
    std::vector<int> picks;
    list.onPick = [&](int row) { picks.push_back(row); };
    // visualItemRect answers in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    const QRect second = list.visualItemRect(list.topLevelItem(1));
    EXPECT_EQ(second.height(), 15);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(picks, std::vector<int>{1});
    EXPECT_EQ(list.ItemIndex(), 1);

    // Below the last row there is nothing to pick.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 2));
    // Still the one earlier pick: a click on empty space must not fire with a row of -1 or repeat
    // the last row.
    EXPECT_EQ(picks, std::vector<int>{1});
}

TEST(QtProgressMeterTest, EveryChangePaintsWithoutTheEventLoop) {
    ui::qt::QtProgressMeter meter(nullptr);
    meter.resize(464, 17);
    meter.show();
    // Qt sends no paint events to a window that is not exposed yet, so the counts below would stay
    // at zero without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    PaintCounter counter;
    // The filter sits on the inner bar, the widget that draws the progress, and goes on only after
    // the window is up, to leave the first paints out.
    meter.findChild<QProgressBar*>()->installEventFilter(&counter);
    meter.SetMaximum(3);
    // No events are processed between the change and this reading, so a repaint merely scheduled
    // for later would not be counted.
    const int afterMaximum = counter.paints;
    EXPECT_GT(afterMaximum, 0);
    meter.SetValue(1);
    EXPECT_GT(counter.paints, afterMaximum);
    EXPECT_EQ(meter.findChild<QProgressBar*>()->maximum(), 3);
    EXPECT_EQ(meter.findChild<QProgressBar*>()->value(), 1);
}

TEST(QtPathBoxTest, TypingAndTheProgramChangeTheTextAndTheButtonAsksToBrowse) {
    ui::qt::QtPathBox box(nullptr);
    int changes = 0, browses = 0;
    box.onChange = [&] { ++changes; };
    box.onBrowse = [&] { ++browses; };
    box.SetText("C:\\Games\\GP4");
    EXPECT_EQ(changes, 1);
    // The key goes to the inner line edit and lands at the end of the text, so SetText must leave
    // the cursor there.
    QTest::keyClick(box.findChild<QLineEdit*>(), Qt::Key_Backslash);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(box.Text(), "C:\\Games\\GP4\\");
    // The button only fires the event; opening a chooser is left to whoever handles it.
    QTest::mouseClick(box.findChild<QToolButton*>(), Qt::LeftButton);
    EXPECT_EQ(browses, 1);
}

// Lines past the first screenful enter the box once it has been painted;
// the lines read back are all of them at any time.
TEST(QtMemoTest, LinesStandAsSetAndTheFirstShows) {
    // Both counts exceed what 200 pixels can show; the larger one leaves far more lines to enter
    // after the first paint.
    for (const int count : {100, 3000}) {
        SCOPED_TRACE(count);
        ui::qt::QtMemo memo(nullptr);
        memo.resize(200, 200);
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
        // An empty last line is easily lost when lines are joined and split again; it also makes
        // the block count one more than `count`, such as 101 for 100.
        lines.push_back("");
        memo.SetLines(lines);
        // Read before the memo is shown, when nothing has been painted yet: the list must already
        // be complete.
        EXPECT_EQ(memo.Lines(), lines);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
        // Runs the event loop so that the lines held back until the first paint can enter the
        // document.
        QTest::qWait(50);
        EXPECT_EQ(memo.document()->blockCount(), count + 1);
        EXPECT_EQ(memo.Lines(), lines);
        // Lines entering late must not drag the cursor or the scroll position away from the top.
        EXPECT_EQ(memo.textCursor().position(), 0);
        EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
        // Filling the box must not count as an edit, or an undo could take the lines out again.
        EXPECT_FALSE(memo.document()->isUndoAvailable());
    }
}

}  // namespace
