#pragma once

// The list box with a column header, as a tree view of one level: each row
// shows the parts of its text under the header's sections, and keeps the
// whole text.

#include "ui/control_factory.h"
#include "ui/qt/qt_control.h"

#include <QTreeWidget>

namespace ui::qt {

class QtColumnListBox : public QtControl<QTreeWidget, ColumnListBox> {
public:
    QtColumnListBox(QWidget* parent, const ListBoxStyle& style);

    int RowCount() const override { return topLevelItemCount(); }
    int AddRow(const std::string& text) override;
    void Clear() override { clear(); }
    int ItemIndex() const override;
    void SetItemIndex(int row) override;

protected:
    std::string TextOfRow(int row) const override;
    // A row the keyboard selects is picked, as one clicked; so is the
    // current row (at first the first) on Return.
    void keyPressEvent(QKeyEvent* event) override;
    void SetTextOfRow(int row, const std::string& text) override;
    void RemoveRowAt(int row) override { delete takeTopLevelItem(row); }

private:
    void ShowText(QTreeWidgetItem& item, const std::string& text);

    int rowHeight_;
};

}  // namespace ui::qt
