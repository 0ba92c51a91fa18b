/*
 * Lets window tests written against WindowDriver work a window of Qt widgets by the names of its
 * controls. A name is looked up afresh on each use, through QtControlOf and QtWindowOf and back to
 * this driver's Window(), and then the widget gets QTest input or has its state read. A name with
 * a space, such as "path edit", means a part inside a path box. The window has to be made through
 * Factory() before anything is looked up, and shown with Show() before keys have a focus to go to.
 */
#include "tests/ui/qt/qt_window_driver.h"

#include "ui/qt/column_list_box.h"
#include "ui/qt/path_box.h"
#include "ui/qt/progress_meter.h"
#include "ui/qt/qt_desktop.h"
#include "ui/qt/qt_factory.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace test_support {

namespace {

// The switch has no default, so a compiler can warn when Key gains a value that is not mapped
// here. The throw catches a value outside the cases.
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

class QtWindowDriver : public WindowDriver {
public:
    ui::ControlFactory& Factory() override { return factory_; }

    std::unique_ptr<ui::Desktop> SystemDesktop(const std::string& title) override {
        return std::make_unique<ui::qt::QtDesktop>(title, [] { return static_cast<QWidget*>(nullptr); });
    }

    bool Show() override {
        factory_.ShowWindow();
        // Exposed means the window can be painted, active that it holds the keyboard. Press needs
        // the second, as QApplication::focusWidget() is null while no window of the program is
        // active.
        return QTest::qWaitForWindowExposed(&Window()) && QTest::qWaitForWindowActive(&Window());
    }

    void PickRow(const std::string& list, int row) override {
        auto& box = List(list);
        // visualItemRect measures from the viewport, so the click goes to the viewport and not to
        // the list around it. The row has to exist and be scrolled into view.
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.visualItemRect(box.topLevelItem(row)).center());
    }

    // Keys go where the focus is, as the player's keyboard sends them.
    void Press(Key key) override { QTest::keyClick(QApplication::focusWidget(), QtKey(key)); }

    void Click(const std::string& button) override { QTest::mouseClick(&Part(button), Qt::LeftButton); }

    void Type(const std::string& control, const std::string& text) override {
        // Types into path boxes only: "path" becomes "path edit", which Part splits again. The old
        // text is cleared first and the new one goes in key by key, so changes are signalled as
        // for a person typing.
        auto* edit = qobject_cast<QLineEdit*>(&Part(control + " edit"));
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }

    // Call this right before the step that opens the box. The timer fires once, in the next event
    // loop to run, and if no box is open by then the answer is lost. Return presses the box's
    // default button, so Yes needs a box whose default is Yes. Escape takes No in a Yes/No box and
    // OK in a box with OK alone.
    void AnswerTheNextBox(ui::Answer answer) override {
        const Qt::Key key = answer == ui::Answer::Yes ? Qt::Key_Return : Qt::Key_Escape;
        QTimer::singleShot(0, [key] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr) return;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            // Sent straight to the box, the key does not depend on the box having become active
            // yet.
            QApplication::sendEvent(box, &press);
        });
    }

    std::string Title() const override { return Window().windowTitle().toStdString(); }
    ui::Size ClientSize() const override { return {Window().width(), Window().height()}; }

    // The window's own focus, which comes back to it with the window's
    // activation once a box over it has closed.
    bool HasFocus(const std::string& control) const override { return Window().focusWidget() == &Part(control); }

    ui::Rect Bounds(const std::string& control) const override {
        // Measured from the widget's own parent, so a part of a path box does not get window
        // coordinates.
        const QRect r = Part(control).geometry();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    // Qt counts a widget as visible only when its parents are too, so this is false for every
    // control until the window is shown.
    bool Shows(const std::string& control) const override { return Part(control).isVisible(); }
    bool Enabled(const std::string& control) const override { return Part(control).isEnabled(); }

    bool ReadOnly(const std::string& control) const override {
        QWidget& widget = Part(control);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) return memo->isReadOnly();
        if (auto* edit = qobject_cast<QLineEdit*>(&widget)) return edit->isReadOnly();
        throw std::runtime_error(control + " takes no typing");
    }

    std::vector<std::string> Lines(const std::string& control) const override {
        QWidget& widget = Part(control);
        QString text;
        if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) text = memo->toPlainText();
        else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) text = edit->text();
        else if (auto* label = qobject_cast<QLabel*>(&widget)) text = label->text();
        else throw std::runtime_error(control + " shows no text");
        std::vector<std::string> lines;
        // Splitting an empty text would give one empty line, where no lines are wanted. A line
        // break at the end does count: "a\n" gives "a" and "".
        if (text.isEmpty()) return lines;
        for (const QString& line : text.split('\n')) lines.push_back(line.toStdString());
        return lines;
    }

    int RowCount(const std::string& list) const override { return List(list).topLevelItemCount(); }

    ui::ColumnListBox::Row Cells(const std::string& list, int row) const override {
        const auto& box = List(list);
        const QTreeWidgetItem* item = box.topLevelItem(row);
        if (item == nullptr) throw std::out_of_range(list + " has no row " + std::to_string(row));
        ui::ColumnListBox::Row cells;
        for (int column = 0; column < box.columnCount(); ++column) cells.push_back(item->text(column).toStdString());
        return cells;
    }

    int MarkedRow(const std::string& list) const override { return List(list).ItemIndex(); }

    int MeterPosition(const std::string& meter) const override {
        return QtControlOf<ui::qt::QtProgressMeter>(*this, meter).findChild<QProgressBar*>()->value();
    }

    QWidget& Window() const { return *factory_.WindowWidget(); }

private:
    ui::qt::QtColumnListBox& List(const std::string& name) const {
        return QtControlOf<ui::qt::QtColumnListBox>(*this, name);
    }

    // The control or the part of a path box that `control` names.
    QWidget& Part(const std::string& control) const {
        // The first space divides the name: "path browse" is the part "browse" of the control
        // "path". Names of controls themselves therefore can't contain a space.
        const std::size_t space = control.find(' ');
        if (space == std::string::npos) return QtControlOf<QWidget>(*this, control);
        auto& box = QtControlOf<ui::qt::QtPathBox>(*this, control.substr(0, space));
        const std::string part = control.substr(space + 1);
        QWidget* widget = part == "edit"     ? static_cast<QWidget*>(box.findChild<QLineEdit*>())
                          : part == "browse" ? static_cast<QWidget*>(box.findChild<QToolButton*>())
                                             : nullptr;
        if (widget == nullptr) throw std::runtime_error("no control " + control);
        return *widget;
    }

    ui::qt::QtControlFactory factory_;
};

}  // namespace

std::unique_ptr<WindowDriver> MakeWindowDriver() { return std::make_unique<QtWindowDriver>(); }

// As a reference cast, this throws std::bad_cast for a driver of another kind instead of giving a
// null pointer.
QWidget& QtWindowOf(const WindowDriver& driver) { return dynamic_cast<const QtWindowDriver&>(driver).Window(); }

}  // namespace test_support
