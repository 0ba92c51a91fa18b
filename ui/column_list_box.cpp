/*
 * Keeps each row's full text in the item under a role of its own and treats the visible cells as a
 * copy made from it. Adding a row, changing a column and changing the row height all end in
 * SetRowText, which writes both, so they stay in step. Reading splits the stored text again, which
 * is how parts beyond the header's sections survive.
 */
#include "ui/column_list_box.h"

#include <QHeaderView>

#include <stdexcept>

namespace ui {

namespace {
constexpr QChar kSeparator = u';';
constexpr int kRowTextRole = Qt::UserRole;
}  // namespace

ColumnListBox::ColumnListBox(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // Only a mouse click raises itemClicked; a selection made by SetItemIndex or the arrow keys
    // emits nothing.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) { emit RowPicked(); });
}

int ColumnListBox::HeaderHeight() const { return header()->height(); }

void ColumnListBox::SetHeaderHeight(int height) { header()->setFixedHeight(height); }

void ColumnListBox::SetRowHeight(int height) {
    rowHeight_ = height;
    // The height is stored in each item, so rows already there have to be written again to take
    // it.
    for (int row = 0; row < RowCount(); ++row) SetRowText(Row(row), RowText(row));
}

void ColumnListBox::SetSectionWidth(int section, int width) { header()->resizeSection(section, width); }

void ColumnListBox::FixSectionWidth(int section, int width) {
    header()->setSectionResizeMode(section, QHeaderView::Fixed);
    header()->resizeSection(section, width);
}

int ColumnListBox::AddRow(const QString& text) {
    // Giving the tree as parent appends the item, which makes the last index the new row's.
    auto* item = new QTreeWidgetItem(this);
    SetRowText(*item, text);
    return RowCount() - 1;
}

int ColumnListBox::RowCount() const { return topLevelItemCount(); }

QString ColumnListBox::RowText(int row) const { return Row(row).data(0, kRowTextRole).toString(); }

QString ColumnListBox::Column(int row, int column) const {
    const QStringList parts = RowText(row).split(kSeparator);
    return column >= 0 && column < parts.size() ? parts[column] : QString();
}

void ColumnListBox::SetColumn(int row, int column, const QString& text) {
    if (column < 0) throw std::out_of_range("list column out of range");
    // Setting column 2 of "a" to "x" pads the parts and stores "a;;x".
    QStringList parts = RowText(row).split(kSeparator);
    while (parts.size() <= column) parts << QString();
    parts[column] = text;
    SetRowText(Row(row), parts.join(kSeparator));
}

void ColumnListBox::Clear() { clear(); }

int ColumnListBox::ItemIndex() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void ColumnListBox::SetItemIndex(int row) {
    if (row < 0) {
        clearSelection();
        // Clearing the selection alone would leave a current item, from which the keyboard would
        // go on.
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(&Row(row));
}

QTreeWidgetItem& ColumnListBox::Row(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    // Null comes back for a negative index too, so this one check covers every method that takes a
    // row.
    if (item == nullptr) throw std::out_of_range("list index out of bounds (" + std::to_string(row) + ")");
    return *item;
}

void ColumnListBox::SetRowText(QTreeWidgetItem& item, const QString& text) {
    item.setData(0, kRowTextRole, text);
    // An invalid size withdraws the hint and lets the view find the height itself.
    item.setSizeHint(0, rowHeight_ > 0 ? QSize(0, rowHeight_) : QSize());
    const QStringList parts = text.split(kSeparator);
    // Runs over the header's columns, not the parts: surplus parts stay hidden, and cells without
    // a part are blanked.
    for (int column = 0; column < columnCount(); ++column)
        item.setText(column, column < parts.size() ? parts[column] : QString());
}

}  // namespace ui
