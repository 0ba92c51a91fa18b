#include "ui/column_list_box.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ColumnListBoxTest : public ::testing::Test {
protected:
    ColumnListBoxTest() {
        list.setHeaderLabels({"Make a choice", "filename"});
        list.FixSectionWidth(0, 360);
        list.SetSectionWidth(1, 50);
        list.setGeometry(0, 0, 305, 121);
    }
    ui::ColumnListBox list;
};

TEST_F(ColumnListBoxTest, ColumnsAreThePartsBetweenSemicolons) {
    struct Case {
        QString row;
        int column;
        QString text;
        QString expectedRow;
    };
    const Case cases[] = {
        {"Title", 1, "a.wii", "Title;a.wii"},
        {"A;B", 1, "a.wii", "A;a.wii"},
        {"A;B;C", 1, "a.wii", "A;a.wii;C"},
        {"", 1, "a.wii", ";a.wii"},
        {"Title", 3, "x", "Title;;;x"},
        {"Old;a.wii", 0, "New", "New;a.wii"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        list.Clear();
        const int row = list.AddRow(c.row);
        list.SetColumn(row, c.column, c.text);
        EXPECT_EQ(list.RowText(row), c.expectedRow);
        EXPECT_EQ(list.Column(row, c.column), c.text);
    }
}

TEST_F(ColumnListBoxTest, ATitleWithASemicolonStillYieldsItsFileName) {
    const int row = list.AddRow("Jordan;Mugen 1998");
    list.SetColumn(row, 1, "jordan.wii");
    EXPECT_EQ(list.Column(row, 0), "Jordan");
    EXPECT_EQ(list.Column(row, 1), "jordan.wii");
    // What the user sees: the header's columns only.
    EXPECT_EQ(list.topLevelItem(row)->text(0), "Jordan");
    EXPECT_EQ(list.topLevelItem(row)->text(1), "jordan.wii");
}

TEST_F(ColumnListBoxTest, MissingColumnsAreEmpty) {
    list.AddRow("Title");
    EXPECT_EQ(list.Column(0, 1), "");
    EXPECT_EQ(list.Column(0, -1), "");
}

TEST_F(ColumnListBoxTest, RowsOutsideTheListAreErrors) {
    EXPECT_THROW(list.Column(0, 0), std::out_of_range);
    list.AddRow("one");
    EXPECT_THROW(list.SetColumn(1, 0, "x"), std::out_of_range);
    EXPECT_THROW(list.Column(-1, 1), std::out_of_range);
}

TEST_F(ColumnListBoxTest, SelectionCountAndClear) {
    EXPECT_EQ(list.ItemIndex(), -1);
    list.AddRow("one");
    list.AddRow("two");
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.ItemIndex(), -1);
    list.SetItemIndex(1);
    EXPECT_EQ(list.ItemIndex(), 1);
    list.SetItemIndex(-1);
    EXPECT_EQ(list.ItemIndex(), -1);
    list.Clear();
    EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(ColumnListBoxTest, ClickOnARowPicksItAndFiresOnce) {
    list.AddRow("one;1.wii");
    list.AddRow("two;2.wii");
    list.show();
    QSignalSpy picked(&list, &ui::ColumnListBox::RowPicked);
    const QRect second = list.visualItemRect(list.topLevelItem(1));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(list.ItemIndex(), 1);

    // Below the last row there is nothing to pick.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 2));
    EXPECT_EQ(picked.count(), 1);
}

TEST_F(ColumnListBoxTest, HeaderIsFixedAndNotClickable) {
    list.SetHeaderHeight(15);
    EXPECT_EQ(list.HeaderHeight(), 15);
    EXPECT_FALSE(list.header()->sectionsClickable());
    EXPECT_EQ(list.header()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(list.header()->sectionSize(0), 360);
    EXPECT_EQ(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

}  // namespace
