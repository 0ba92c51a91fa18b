#include "tests/ui/qt/qt_window_driver.h"

#include "ui/qt/column_list_box.h"
#include "ui/qt/path_box.h"
#include "ui/qt/qt_desktop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace test_support {

namespace {

Qt::Key QtKey(Key key) {
    switch (key) {
    case Key::Up: return Qt::Key_Up;
    case Key::Down: return Qt::Key_Down;
    case Key::Tab: return Qt::Key_Tab;
    case Key::Return: return Qt::Key_Return;
    case Key::Space: return Qt::Key_Space;
    case Key::Delete: return Qt::Key_Delete;
    }
    throw std::logic_error("no such key");
}

}  // namespace

std::unique_ptr<WindowDriver> MakeWindowDriver() { return std::make_unique<QtWindowDriver>(); }

std::unique_ptr<ui::Desktop> QtWindowDriver::SystemDesktop(const std::string& title) {
    return std::make_unique<ui::qt::QtDesktop>(title, [] { return static_cast<QWidget*>(nullptr); });
}

bool QtWindowDriver::Show() {
    factory_.ShowWindow();
    return QTest::qWaitForWindowExposed(Window()) && QTest::qWaitForWindowActive(Window());
}

void QtWindowDriver::PickRow(const std::string& list, int row) {
    auto& box = Find<ui::qt::QtColumnListBox>(list);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.visualItemRect(box.topLevelItem(row)).center());
}

// Keys go where the focus is, as the player's keyboard sends them.
void QtWindowDriver::Press(Key key) { QTest::keyClick(QApplication::focusWidget(), QtKey(key)); }

void QtWindowDriver::AnswerTheNextBox(ui::Answer answer) {
    const Qt::Key key = answer == ui::Answer::Yes ? Qt::Key_Return : Qt::Key_Escape;
    QTimer::singleShot(0, [key] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) return;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    });
}

std::string QtWindowDriver::Title() const { return Window()->windowTitle().toStdString(); }

ui::Size QtWindowDriver::ClientSize() const { return {Window()->width(), Window()->height()}; }

QWidget& QtWindowDriver::Part(const std::string& control) const {
    const std::size_t space = control.find(' ');
    if (space == std::string::npos) return Find<QWidget>(control);
    auto& box = Find<ui::qt::QtPathBox>(control.substr(0, space));
    const std::string part = control.substr(space + 1);
    QWidget* widget = part == "edit"     ? static_cast<QWidget*>(box.findChild<QLineEdit*>())
                      : part == "browse" ? static_cast<QWidget*>(box.findChild<QToolButton*>())
                                         : nullptr;
    if (widget == nullptr) throw std::runtime_error("no control " + control);
    return *widget;
}

// The window's own focus, which comes back to it with the window's
// activation once a box over it has closed.
bool QtWindowDriver::HasFocus(const std::string& control) const { return Window()->focusWidget() == &Part(control); }

ui::Rect QtWindowDriver::Bounds(const std::string& control) const {
    const QRect r = Part(control).geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

bool QtWindowDriver::Shows(const std::string& control) const { return Part(control).isVisible(); }

bool QtWindowDriver::Enabled(const std::string& control) const { return Part(control).isEnabled(); }

bool QtWindowDriver::ReadOnly(const std::string& control) const {
    QWidget& widget = Part(control);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) return memo->isReadOnly();
    if (auto* edit = qobject_cast<QLineEdit*>(&widget)) return edit->isReadOnly();
    throw std::runtime_error(control + " takes no typing");
}

std::vector<std::string> QtWindowDriver::Lines(const std::string& control) const {
    QWidget& widget = Part(control);
    QString text;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) text = memo->toPlainText();
    else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) text = edit->text();
    else if (auto* label = qobject_cast<QLabel*>(&widget)) text = label->text();
    else throw std::runtime_error(control + " shows no text");
    std::vector<std::string> lines;
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split('\n')) lines.push_back(line.toStdString());
    return lines;
}

int QtWindowDriver::RowCount(const std::string& list) const {
    return Find<ui::qt::QtColumnListBox>(list).topLevelItemCount();
}

ui::ColumnListBox::Row QtWindowDriver::Cells(const std::string& list, int row) const {
    const auto& box = Find<ui::qt::QtColumnListBox>(list);
    const QTreeWidgetItem* item = box.topLevelItem(row);
    if (item == nullptr) throw std::out_of_range(list + " has no row " + std::to_string(row));
    ui::ColumnListBox::Row cells;
    for (int column = 0; column < box.columnCount(); ++column) cells.push_back(item->text(column).toStdString());
    return cells;
}

int QtWindowDriver::MarkedRow(const std::string& list) const { return Find<ui::qt::QtColumnListBox>(list).ItemIndex(); }

}  // namespace test_support
