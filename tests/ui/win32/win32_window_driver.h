#pragma once

// The window driver over the system's own controls: clicks and keys as the
// messages the system sends for them, the boxes answered the same way.

#include "tests/ui/window_driver.h"
#include "ui/win32/win32_factory.h"

#include <windows.h>

#include <string>

namespace test_support {

class Win32WindowDriver : public WindowDriver {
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

    // For what only the system's controls have to show.
    HWND Window() const { return factory_.WindowHandle(); }
    const ui::win32::Win32ControlFactory& Controls() const { return factory_; }

private:
    // The window of the control or the part of a path box that `control`
    // names, and the one of them that takes the focus.
    HWND Part(const std::string& control) const;
    HWND FocusTarget(const std::string& control) const;

    ui::win32::Win32ControlFactory factory_;
};

}  // namespace test_support
