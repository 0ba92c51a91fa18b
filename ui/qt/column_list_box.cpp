#include "ui/qt/column_list_box.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QStringList>

namespace ui::qt {

namespace {

// Where an item keeps all of its row's texts, those beyond the header's
// sections too.
constexpr int kCellsRole = Qt::UserRole;

// Every row as high as the design's rows: a row would otherwise take its
// font's height.
class RowHeight : public QStyledItemDelegate {
public:
    RowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, height_}; }

private:
    int height_;
};

}  // namespace

QtColumnListBox::QtColumnListBox(QWidget* parent, const ListBoxStyle& style)
    : QtControl(parent) {
    setItemDelegate(new RowHeight(style.rowHeight, this));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList labels;
    for (const HeaderSection& section : style.sections) labels << ToQt(section.text);
    setHeaderLabels(labels);
    QHeaderView& head = *header();
    head.setFixedHeight(style.headerHeight);
    head.setSectionsClickable(false);
    head.setSectionsMovable(false);
    head.setStretchLastSection(false);
    for (int i = 0; i < static_cast<int>(style.sections.size()); ++i) {
        if (style.sections[i].fixedWidth) head.setSectionResizeMode(i, QHeaderView::Fixed);
        head.resizeSection(i, style.sections[i].width);
    }
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { Pick(item); });
}

QTreeWidgetItem* QtColumnListBox::NewItem(const Row& cells) {
    // Filled before it joins the list, which then hears of it once.
    auto* item = new QTreeWidgetItem;
    Show(*item, cells);
    return item;
}

int QtColumnListBox::AddRow(const Row& cells) {
    addTopLevelItem(NewItem(cells));
    return RowCount() - 1;
}

void QtColumnListBox::AddRows(const std::vector<Row>& rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const Row& row : rows) items.push_back(NewItem(row));
    addTopLevelItems(items);
}

void QtColumnListBox::Clear() { clear(); }

int QtColumnListBox::ItemIndex() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void QtColumnListBox::SetItemIndex(int row) {
    if (row >= 0 && row < RowCount()) {
        setCurrentItem(topLevelItem(row));
        return;
    }
    clearSelection();
    // As in a Windows list, the keys start from the first row while none is
    // marked: a view without a current row takes End, or any other move, to
    // the first, until it gets the focus.
    if (QTreeWidgetItem* first = topLevelItem(0)) setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    else setCurrentItem(nullptr);
}

void QtColumnListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        if (const int row = ItemIndex(); row >= 0 && onDelete) onDelete(row);
        event->accept();
        return;
    }
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || (arrow && ItemIndex() < 0)) {
        // Return, or an arrow before any row was marked, picks the current
        // row (at first the first), as in a Windows list.
        if (QTreeWidgetItem* row = currentItem() != nullptr ? currentItem() : topLevelItem(0)) {
            setCurrentItem(row);
            row->setSelected(true);
            Pick(row);
        }
        event->accept();
        return;
    }
    const int before = ItemIndex();
    QTreeWidget::keyPressEvent(event);
    if (ItemIndex() != before && ItemIndex() >= 0) Pick(topLevelItem(ItemIndex()));
}

void QtColumnListBox::Pick(QTreeWidgetItem* item) {
    const int row = indexOfTopLevelItem(item);
    if (row >= 0 && onPick) onPick(row);
}

ColumnListBox::Row QtColumnListBox::CellsOfRow(int row) const {
    Row cells;
    for (const QString& cell : topLevelItem(row)->data(0, kCellsRole).toStringList()) cells.push_back(FromQt(cell));
    return cells;
}

void QtColumnListBox::SetCellsOfRow(int row, const Row& cells) { Show(*topLevelItem(row), cells); }

void QtColumnListBox::Show(QTreeWidgetItem& item, const Row& cells) {
    QStringList texts;
    for (const std::string& cell : cells) texts << ToQt(cell);
    item.setData(0, kCellsRole, texts);
    for (int column = 0; column < columnCount(); ++column) {
        const QString text = column < texts.size() ? texts[column] : QString();
        if (item.text(column) != text) item.setText(column, text);
    }
}

}  // namespace ui::qt
