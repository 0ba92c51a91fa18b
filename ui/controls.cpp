#include "ui/controls.h"

#include "ui/column_text.h"

#include <algorithm>
#include <stdexcept>

namespace ui {

void ProgressMeter::SetMaximum(int maximum) {
    if (maximum < 1) return;
    maximum_ = maximum;
    value_ = std::min(value_, maximum);
    Paint(maximum_, value_);
}

void ProgressMeter::SetValue(int value) {
    if (value < 0 || value > maximum_) return;
    value_ = value;
    Paint(maximum_, value_);
}

void ColumnListBox::CheckRow(int row) const {
    if (row < 0 || row >= RowCount()) throw std::out_of_range("List index out of bounds (" + std::to_string(row) + ")");
}

std::string ColumnListBox::RowText(int row) const {
    CheckRow(row);
    return TextOfRow(row);
}

std::string ColumnListBox::Column(int row, int column) const { return std::string(ColumnOf(RowText(row), column)); }

void ColumnListBox::SetColumn(int row, int column, std::string_view text) {
    SetTextOfRow(row, WithColumn(RowText(row), column, text));
}

void ColumnListBox::SetRowText(int row, const std::string& text) {
    CheckRow(row);
    SetTextOfRow(row, text);
}

void ColumnListBox::RemoveRow(int row) {
    CheckRow(row);
    RemoveRowAt(row);
}

}  // namespace ui
