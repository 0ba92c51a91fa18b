/*
 * Applies the rules of meters and lists before a backend's virtual methods do the work: a meter
 * value out of range is dropped silently, a row out of range throws.
 */
#include "ui/controls.h"

#include <algorithm>
#include <stdexcept>

namespace ui {

void ProgressMeter::SetMaximum(int maximum) {
    if (maximum < 1) return;
    maximum_ = maximum;
    // Lowering the maximum pulls the value down: 80 of 100 becomes 50 of 50.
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

ColumnListBox::Row ColumnListBox::Cells(int row) const {
    CheckRow(row);
    return CellsOfRow(row);
}

void ColumnListBox::SetRow(int row, const Row& cells) {
    CheckRow(row);
    SetCellsOfRow(row, cells);
}

void ColumnListBox::RemoveRow(int row) {
    CheckRow(row);
    RemoveRowAt(row);
}

}  // namespace ui
