#pragma once

// The list box with a column header, as a tree view of one level: each row
// shows its texts under the header's sections.

#include "ui/control_factory.h"
#include "ui/qt/qt_control.h"

#include <QTreeWidget>

namespace ui::qt {

class QtColumnListBox : public QtControl<QTreeWidget, ColumnListBox> {
public:
    QtColumnListBox(QWidget* parent, const ListBoxStyle& style);

    int RowCount() const override { return topLevelItemCount(); }
    int AddRow(const Row& cells) override;
    // In one step, so that the view takes in the rows once.
    void AddRows(const std::vector<Row>& rows) override;
    void Clear() override;
    int ItemIndex() const override;
    // With no row selected, the first is still the one the keys move from.
    void SetItemIndex(int row) override;

protected:
    Row CellsOfRow(int row) const override;
    // A row the keyboard selects is picked, as one clicked; so is the
    // current row (at first the first) on Return, or on an arrow key while
    // none is selected. Del tells of the marked row.
    void keyPressEvent(QKeyEvent* event) override;
    void SetCellsOfRow(int row, const Row& cells) override;
    void RemoveRowAt(int row) override { delete takeTopLevelItem(row); }

private:
    QTreeWidgetItem* NewItem(const Row& cells);
    void Show(QTreeWidgetItem& item, const Row& cells);
    void Pick(QTreeWidgetItem* item);
};

}  // namespace ui::qt
