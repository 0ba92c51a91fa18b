#include "tests/ui/fake_ui.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Row = ui::ColumnListBox::Row;

// What every backend's list shares: rows keep their texts whole, and a row
// that is not in the list is an error.
TEST(ColumnListBoxTest, RowsKeepTheirTextsAndRowsOutsideTheListAreErrors) {
    test_support::FakeColumnListBox list;
    EXPECT_THROW(list.Cells(0), std::out_of_range);
    EXPECT_EQ(list.AddRow({"Jordan; Mugen 1998", "a;b.wii"}), 0);
    EXPECT_EQ(list.Cells(0), (Row{"Jordan; Mugen 1998", "a;b.wii"}));
    list.SetRow(0, {"Title", "a.wii"});
    EXPECT_EQ(list.Cells(0), (Row{"Title", "a.wii"}));
    for (int row : {-1, 1}) {
        EXPECT_THROW(list.SetRow(row, {"x"}), std::out_of_range) << row;
        EXPECT_THROW(list.RemoveRow(row), std::out_of_range) << row;
    }
    list.RemoveRow(0);
    EXPECT_EQ(list.RowCount(), 0);
}

}  // namespace
