#pragma once

// The columns of a list row: the parts of its text between ";".

#include <string>
#include <string_view>
#include <vector>

namespace ui {

std::vector<std::string_view> ColumnsOf(std::string_view row);

// Part `column` of `row`; empty when the row has fewer parts.
std::string_view ColumnOf(std::string_view row, int column);

// `row` with part `column` replaced by `text`, empty parts added when the
// row has fewer. A negative column throws std::out_of_range.
std::string WithColumn(std::string_view row, int column, std::string_view text);

}  // namespace ui
