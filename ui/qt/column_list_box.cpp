#include "ui/qt/column_list_box.h"

#include "ui/column_text.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStringList>

namespace ui::qt {

namespace {
constexpr int kRowTextRole = Qt::UserRole;
}  // namespace

QtColumnListBox::QtColumnListBox(QWidget* parent, const ListBoxStyle& style)
    : QtControl(parent), rowHeight_(style.rowHeight) {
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
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) { Fire(onClick); });
}

int QtColumnListBox::AddRow(const std::string& text) {
    // Filled before it joins the list, which then hears of it once.
    auto* item = new QTreeWidgetItem;
    // Every column: the row is as high as its highest cell, and a cell
    // without a size of its own would take its font's height.
    for (int column = 0; column < columnCount(); ++column) item->setSizeHint(column, QSize(0, rowHeight_));
    ShowText(*item, text);
    addTopLevelItem(item);
    return RowCount() - 1;
}

int QtColumnListBox::ItemIndex() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void QtColumnListBox::SetItemIndex(int row) {
    if (row < 0 || row >= RowCount()) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(topLevelItem(row));
}

void QtColumnListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Before any row was marked, the first is, as in a Windows list.
        if (QTreeWidgetItem* row = currentItem() != nullptr ? currentItem() : topLevelItem(0)) {
            setCurrentItem(row);
            row->setSelected(true);
            Fire(onClick);
        }
        event->accept();
        return;
    }
    const int before = ItemIndex();
    QTreeWidget::keyPressEvent(event);
    if (ItemIndex() != before && ItemIndex() >= 0) Fire(onClick);
}

std::string QtColumnListBox::TextOfRow(int row) const {
    return FromQt(topLevelItem(row)->data(0, kRowTextRole).toString());
}

void QtColumnListBox::SetTextOfRow(int row, const std::string& text) { ShowText(*topLevelItem(row), text); }

void QtColumnListBox::ShowText(QTreeWidgetItem& item, const std::string& text) {
    item.setData(0, kRowTextRole, ToQt(text));
    const std::vector<std::string_view> parts = ColumnsOf(text);
    for (int column = 0; column < columnCount(); ++column) {
        const QString part = column < static_cast<int>(parts.size())
                                 ? QString::fromUtf8(parts[column].data(), static_cast<qsizetype>(parts[column].size()))
                                 : QString();
        if (item.text(column) != part) item.setText(column, part);
    }
}

}  // namespace ui::qt
