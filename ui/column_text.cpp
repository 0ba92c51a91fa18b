/*
 * Splits row texts at ";" and joins them again. ColumnsOf and ColumnOf return views into the
 * caller's row, valid only as long as its text lives, while WithColumn builds a string of its own.
 */
#include "ui/column_text.h"

#include <stdexcept>

namespace ui {

namespace {
constexpr char kSeparator = ';';
}  // namespace

std::vector<std::string_view> ColumnsOf(std::string_view row) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t cut = row.find(kSeparator);
        // Without a separator `cut` is npos and the rest is taken. "a;;b" gives three parts, an
        // empty row one empty part.
        parts.push_back(row.substr(0, cut));
        if (cut == std::string_view::npos) return parts;
        row.remove_prefix(cut + 1);
    }
}

std::string_view ColumnOf(std::string_view row, int column) {
    const std::vector<std::string_view> parts = ColumnsOf(row);
    return column >= 0 && static_cast<std::size_t>(column) < parts.size() ? parts[column] : std::string_view();
}

std::string WithColumn(std::string_view row, int column, std::string_view text) {
    if (column < 0) throw std::out_of_range("list column out of range");
    std::vector<std::string_view> parts = ColumnsOf(row);
    // Column 2 of "a" needs three parts, so the result is "a;;" and the new text.
    if (parts.size() <= static_cast<std::size_t>(column)) parts.resize(column + 1);
    parts[column] = text;
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += kSeparator;
        joined += parts[i];
    }
    return joined;
}

}  // namespace ui
