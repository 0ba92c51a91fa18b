#pragma once

// The window driver over Qt's widgets: clicks and keys through QTest, the
// boxes answered through the key events Qt gives them.

#include "tests/ui/window_driver.h"
#include "ui/qt/qt_factory.h"

#include <QWidget>

#include <stdexcept>
#include <string>

namespace test_support {

class QtWindowDriver : public WindowDriver {
public:
    ui::ControlFactory& Factory() override { return factory_; }
    std::unique_ptr<ui::Desktop> SystemDesktop(const std::string& title) override;

    bool Show() override;
    void PickRow(const std::string& list, int row) override;
    void Press(Key key) override;
    void AnswerTheNextBox(ui::Answer answer) override;

    std::string Title() const override;
    ui::Size ClientSize() const override;
    bool HasFocus(const std::string& control) const override;
    ui::Rect Bounds(const std::string& control) const override;
    bool Shows(const std::string& control) const override;
    bool Enabled(const std::string& control) const override;
    bool ReadOnly(const std::string& control) const override;
    std::vector<std::string> Lines(const std::string& control) const override;
    int RowCount(const std::string& list) const override;
    ui::ColumnListBox::Row Cells(const std::string& list, int row) const override;
    int MarkedRow(const std::string& list) const override;

    // For what only Qt has to show.
    QWidget* Window() const { return factory_.WindowWidget(); }
    template <typename Widget>
    Widget& Find(const std::string& name) const {
        auto* widget = Window()->findChild<Widget*>(QString::fromStdString(name));
        if (widget == nullptr) throw std::runtime_error("no control " + name);
        return *widget;
    }

private:
    // The control or the part of a path box that `control` names.
    QWidget& Part(const std::string& control) const;

    ui::qt::QtControlFactory factory_;
};

}  // namespace test_support
