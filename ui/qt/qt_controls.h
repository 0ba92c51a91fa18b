#pragma once

// The plain controls of both windows as Qt widgets. The list box, the path
// box and the meter have files of their own.

#include "ui/control_factory.h"
#include "ui/controls.h"
#include "ui/qt/qt_control.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace ui::qt {

class QtWindow : public QWidget, public Window {
public:
    explicit QtWindow(const WindowDesign& design);

    void SetTitle(const std::string& title) override { setWindowTitle(ToQt(title)); }
    Size ClientSize() const override { return {width(), height()}; }
    void SetClientSize(Size size) override;
    void PinSize() override;
    void SetActiveControl(Control& control) override;
    void Close() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A tool window is never resized by the user; another once pinned.
    bool fixedSize_;
    bool painted_ = false;
};

class QtLabel : public QtControl<QLabel, Label> {
public:
    QtLabel(QWidget* parent, const LabelStyle& style);
    void SetText(const std::string& text) override;

private:
    bool autoSize_;
};

// Return, like Space, presses `button` while it has the focus, as on
// Windows.
void PressOnReturn(QAbstractButton& button);

class QtButton : public QtControl<QPushButton, Button> {
public:
    explicit QtButton(QWidget* parent);
    bool Enabled() const override { return isEnabled(); }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
};

class QtEdit : public QtControl<QLineEdit, Edit> {
public:
    explicit QtEdit(QWidget* parent) : QtControl(parent) {}
    std::string Text() const override { return FromQt(text()); }
    void SetText(const std::string& text) override { setText(ToQt(text)); }
};

class QtComboBox : public QtControl<QComboBox, ComboBox> {
public:
    explicit QtComboBox(QWidget* parent);
    int ItemCount() const override { return count(); }
    void AddItems(const std::vector<std::string>& texts) override;
    void SetItemIndex(int index) override { setCurrentIndex(index); }
    std::string Text() const override { return FromQt(currentText()); }
    void SetText(const std::string& text) override { setEditText(ToQt(text)); }
};

// Of many lines, the box takes a screenful at once and the rest once it has
// been painted, so that a window does not wait for lines it does not show.
class QtMemo : public QtControl<QPlainTextEdit, Memo> {
public:
    QtMemo(QWidget* parent, const MemoStyle& style);
    std::vector<std::string> Lines() const override;
    void SetLines(const std::vector<std::string>& lines) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void AddWaitingLines();

    std::vector<std::string> lines_;   // all of them while some wait
    std::size_t linesInBox_ = 0;       // how many of them the box holds
    bool addingScheduled_ = false;
};

class QtPicture : public QtControl<QLabel, Picture> {
public:
    explicit QtPicture(QWidget* parent);
    void ShowPixels(int width, int height, std::span<const std::uint8_t> rgb) override;
};

class QtGroupBox : public QtControl<QGroupBox, GroupBox> {
public:
    explicit QtGroupBox(QWidget* parent) : QtControl(parent) {}
};

class QtPanel : public QtControl<QFrame, Panel> {
public:
    explicit QtPanel(QWidget* parent);
};

}  // namespace ui::qt
