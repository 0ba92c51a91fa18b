#include "tests/ui/fake_ui.h"
#include "ui/column_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(ColumnListBoxTest, ColumnsAreThePartsBetweenSemicolons) {
    struct Case {
        std::string row;
        int column;
        std::string text;
        std::string expectedRow;
        std::string expectedFirstColumn;
    };
    const Case cases[] = {
        {"Title", 1, "a.wii", "Title;a.wii", "Title"},
        {"A;B", 1, "a.wii", "A;a.wii", "A"},
        // A title holding ";" keeps its first part; the file name takes the
        // place of the second.
        {"Jordan;Mugen;1998", 1, "jordan.wii", "Jordan;jordan.wii;1998", "Jordan"},
        {"", 1, "a.wii", ";a.wii", ""},
        {"Title", 3, "x", "Title;;;x", "Title"},
        {"Old;a.wii", 0, "New", "New;a.wii", "New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        test_support::FakeColumnListBox list;
        const int row = list.AddRow(c.row);
        list.SetColumn(row, c.column, c.text);
        EXPECT_EQ(list.RowText(row), c.expectedRow);
        EXPECT_EQ(list.Column(row, c.column), c.text);
        EXPECT_EQ(list.Column(row, 0), c.expectedFirstColumn);
        // Columns past the last part, or before the first, are empty.
        EXPECT_EQ(list.Column(row, 9), "");
        EXPECT_EQ(list.Column(row, -1), "");
    }
}

TEST(ColumnListBoxTest, RowsOutsideTheListAndNegativeColumnsAreErrors) {
    test_support::FakeColumnListBox list;
    EXPECT_THROW(list.Column(0, 0), std::out_of_range);
    list.AddRow("one");
    EXPECT_THROW(list.SetColumn(1, 0, "x"), std::out_of_range);
    EXPECT_THROW(list.Column(-1, 1), std::out_of_range);
    EXPECT_THROW(list.SetColumn(0, -1, "x"), std::out_of_range);
    EXPECT_EQ(list.RowText(0), "one");
}

TEST(ColumnListBoxTest, ColumnsOfARowForShowing) {
    EXPECT_EQ(ui::ColumnsOf("a;;b"), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_EQ(ui::ColumnsOf(""), (std::vector<std::string_view>{""}));
}

}  // namespace
