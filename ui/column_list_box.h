#pragma once

// A list box with a column header whose rows are single texts: the columns
// of a row are the parts of its text between ";". A column that lies beyond
// the header's sections is kept in the text but never shown, so a row can
// carry hidden data.

#include <QString>
#include <QTreeWidget>

namespace ui {

class ColumnListBox : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(int headerHeight READ HeaderHeight WRITE SetHeaderHeight)
    Q_PROPERTY(int rowHeight READ RowHeight WRITE SetRowHeight)

public:
    explicit ColumnListBox(QWidget* parent = nullptr);

    int HeaderHeight() const;
    void SetHeaderHeight(int height);
    // Every row's height in pixels; 0 (the start) takes it from the font.
    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int height);
    void SetSectionWidth(int section, int width);
    // The user cannot change this section's width.
    void FixSectionWidth(int section, int width);

    // Appends a row and returns its index.
    int AddRow(const QString& text);
    int RowCount() const;
    QString RowText(int row) const;
    // Part `column` of the row's text; empty when the text has fewer parts.
    QString Column(int row, int column) const;
    // Replaces part `column`, adding empty parts when the text has fewer.
    void SetColumn(int row, int column, const QString& text);
    void Clear();

    // The selected row; -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int row);

signals:
    // The user picked a row with the mouse.
    void RowPicked();

private:
    QTreeWidgetItem& Row(int row) const;
    void SetRowText(QTreeWidgetItem& item, const QString& text);

    int rowHeight_ = 0;
};

}  // namespace ui
