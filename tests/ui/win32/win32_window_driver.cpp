#include "tests/ui/win32/win32_window_driver.h"

#include "tests/ui/win32/win32_driver.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_desktop.h"

#include <stdexcept>

namespace test_support {

namespace {

WPARAM VirtualKey(Key key) {
    switch (key) {
    case Key::Up: return VK_UP;
    case Key::Down: return VK_DOWN;
    case Key::Tab: return VK_TAB;
    case Key::Return: return VK_RETURN;
    case Key::Space: return VK_SPACE;
    case Key::Delete: return VK_DELETE;
    }
    throw std::logic_error("no such key");
}

ui::win32::Win32ColumnListBox& ListOf(const ui::win32::Win32ControlFactory& factory, const std::string& name) {
    return ControlOf<ui::win32::Win32ColumnListBox>(factory, name);
}

}  // namespace

std::unique_ptr<WindowDriver> MakeWindowDriver() { return std::make_unique<Win32WindowDriver>(); }

std::unique_ptr<ui::Desktop> Win32WindowDriver::SystemDesktop(const std::string& title) {
    return std::make_unique<ui::win32::Win32Desktop>(title, [] { return static_cast<HWND>(nullptr); });
}

bool Win32WindowDriver::Show() {
    factory_.ShowWindow();
    Pump();
    return WaitForFocus(Window());
}

void Win32WindowDriver::PickRow(const std::string& list, int row) {
    test_support::PickRow(ListOf(factory_, list).ListHandle(), row);
}

void Win32WindowDriver::Press(Key key) { PressKey(VirtualKey(key)); }

void Win32WindowDriver::AnswerTheNextBox(ui::Answer answer) {
    if (answer == ui::Answer::No) {
        WhenDialogOpens([](HWND box) { PressDialogButton(box, IDNO); });
        return;
    }
    // Return, where the focus is in the box.
    WhenDialogOpens([](HWND box) {
        const HWND focused = GetFocus() != nullptr ? GetFocus() : box;
        PostMessageW(focused, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(focused, WM_KEYUP, VK_RETURN, 0xC0000001);
    });
}

std::string Win32WindowDriver::Title() const { return TextOf(Window()); }

ui::Size Win32WindowDriver::ClientSize() const { return ClientSizeOf(Window()); }

HWND Win32WindowDriver::Part(const std::string& control) const {
    const std::size_t space = control.find(' ');
    if (space == std::string::npos) return HandleOf(factory_, control);
    const auto& box = ControlOf<ui::win32::Win32PathBox>(factory_, control.substr(0, space));
    const std::string part = control.substr(space + 1);
    if (part == "edit") return box.EditHandle();
    if (part == "browse") return box.BrowseHandle();
    throw std::runtime_error("no control " + control);
}

HWND Win32WindowDriver::FocusTarget(const std::string& control) const {
    if (auto* list = dynamic_cast<ui::win32::Win32ColumnListBox*>(&factory_.Find(control))) return list->ListHandle();
    return Part(control);
}

bool Win32WindowDriver::HasFocus(const std::string& control) const {
    const std::size_t space = control.find(' ');
    return GetFocus() == (space == std::string::npos ? FocusTarget(control) : Part(control));
}

ui::Rect Win32WindowDriver::Bounds(const std::string& control) const { return RectOf(Part(control)); }

bool Win32WindowDriver::Shows(const std::string& control) const { return IsWindowVisible(Part(control)) != FALSE; }

bool Win32WindowDriver::Enabled(const std::string& control) const { return IsWindowEnabled(Part(control)) != FALSE; }

bool Win32WindowDriver::ReadOnly(const std::string& control) const {
    return (GetWindowLongW(Part(control), GWL_STYLE) & ES_READONLY) != 0;
}

std::vector<std::string> Win32WindowDriver::Lines(const std::string& control) const {
    const std::string text = TextOf(Part(control));
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

int Win32WindowDriver::RowCount(const std::string& list) const {
    return static_cast<int>(SendMessageW(ListOf(factory_, list).ListHandle(), LB_GETCOUNT, 0, 0));
}

ui::ColumnListBox::Row Win32WindowDriver::Cells(const std::string& list, int row) const {
    return ListOf(factory_, list).Cells(row);
}

int Win32WindowDriver::MarkedRow(const std::string& list) const { return ListOf(factory_, list).ItemIndex(); }

}  // namespace test_support
