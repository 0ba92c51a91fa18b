/*
 * Drives the window under test with real window messages and reads its state back from the live
 * controls. One factory makes and holds those controls; each name given to a method is resolved
 * through it to a window handle, which goes on to the message helpers or a system query. List
 * boxes resolve through List, other names through Part, which also knows the two-word names of a
 * path box's parts. The window has to be made through Factory before Show, and AnswerTheNextBox
 * must come before the step that opens the box, because the box then runs its own message loop.
 */
#include "tests/ui/win32/win32_window_driver.h"

#include "tests/ui/win32/win32_driver.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_desktop.h"

#include <windows.h>

#include <commctrl.h>

#include <stdexcept>

namespace test_support {

namespace {

using ui::win32::Win32ColumnListBox;
using ui::win32::Win32PathBox;

WPARAM VirtualKey(Key key) {
    switch (key) {
    case Key::Up: return VK_UP;
    case Key::Down: return VK_DOWN;
    case Key::Tab: return VK_TAB;
    case Key::Return: return VK_RETURN;
    case Key::Space: return VK_SPACE;
    case Key::Delete: return VK_DELETE;
    }
    // The switch has no default, so a value outside the enumeration ends here instead of pressing
    // a wrong key.
    throw std::logic_error("no such key");
}

class Win32WindowDriver : public WindowDriver {
public:
    ui::ControlFactory& Factory() override { return factory_; }

    std::unique_ptr<ui::Desktop> SystemDesktop(const std::string& title) override {
        return std::make_unique<ui::win32::Win32Desktop>(title, [] { return static_cast<HWND>(nullptr); });
    }

    bool Show() override {
        factory_.ShowWindow();
        Pump();
        return WaitForFocus(factory_.WindowHandle());
    }

    // The qualified name reaches the free helper, which the member of the same name hides; Click
    // and Type need it too.
    void PickRow(const std::string& list, int row) override { test_support::PickRow(List(list).ListHandle(), row); }

    void Press(Key key) override { PressKey(VirtualKey(key)); }

    void Click(const std::string& button) override { test_support::Click(Part(button)); }

    void Type(const std::string& control, const std::string& text) override {
        // For path boxes only: "dir" becomes "dir edit", and a control of another class fails the
        // cast in Part.
        test_support::Type(Part(control + " edit"), text);
    }

    void AnswerTheNextBox(ui::Answer answer) override {
        if (answer == ui::Answer::No) {
            WhenDialogOpens([](HWND box) { PressDialogButton(box, IDNO); });
            return;
        }
        // Return, where the focus is in the box.
        WhenDialogOpens([](HWND box) {
            // Asked when the box is already open. With no focus in this thread the keys go to the
            // box itself.
            const HWND focused = GetFocus() != nullptr ? GetFocus() : box;
            // Posted, not sent, so that the box's own loop fetches the key and its dialog handling
            // turns Return into the default button.
            PostMessageW(focused, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageW(focused, WM_KEYUP, VK_RETURN, 0xC0000001);
        });
    }

    std::string Title() const override { return TextOf(factory_.WindowHandle()); }
    ui::Size ClientSize() const override { return ClientSizeOf(factory_.WindowHandle()); }

    // A list box takes the focus in its list, below its header.
    bool HasFocus(const std::string& control) const override {
        // Without a space, find gives npos and substr keeps the whole name; "dir edit" looks up
        // "dir".
        const auto& named = factory_.Find(control.substr(0, control.find(' ')));
        const auto* list = dynamic_cast<const Win32ColumnListBox*>(&named);
        return GetFocus() == (list != nullptr ? list->ListHandle() : Part(control));
    }

    ui::Rect Bounds(const std::string& control) const override { return RectOf(Part(control)); }
    bool Shows(const std::string& control) const override { return IsWindowVisible(Part(control)) != FALSE; }
    bool Enabled(const std::string& control) const override { return IsWindowEnabled(Part(control)) != FALSE; }
    bool ReadOnly(const std::string& control) const override {
        // The bit is an edit control's style, so the answer has a meaning for edit controls only.
        return (GetWindowLongW(Part(control), GWL_STYLE) & ES_READONLY) != 0;
    }

    std::vector<std::string> Lines(const std::string& control) const override {
        const std::string text = TextOf(Part(control));
        std::vector<std::string> lines;
        // An empty text never enters the loop. "a\r\n\r\nb" gives "a", "" and "b", while a break
        // at the very end adds no empty line.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            // At the last line `end` is npos; the count is then larger than what is left, and
            // substr cuts it to the rest.
            lines.push_back(text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 2;
        }
        return lines;
    }

    int RowCount(const std::string& list) const override {
        return static_cast<int>(SendMessageW(List(list).ListHandle(), LB_GETCOUNT, 0, 0));
    }
    ui::ColumnListBox::Row Cells(const std::string& list, int row) const override { return List(list).Cells(row); }
    int MarkedRow(const std::string& list) const override { return List(list).ItemIndex(); }
    int MeterPosition(const std::string& meter) const override {
        // Asks the bar on the screen, not the meter object, so a value that was never painted
        // shows up as a difference.
        return static_cast<int>(SendMessageW(Part(meter), PBM_GETPOS, 0, 0));
    }

    const ui::win32::Win32ControlFactory& Controls() const { return factory_; }

private:
    Win32ColumnListBox& List(const std::string& name) const { return ControlOf<Win32ColumnListBox>(factory_, name); }

    // The window of the control or the part of a path box that `control`
    // names.
    HWND Part(const std::string& control) const {
        // The first space parts the box from its part, so a control's own name must not hold one.
        const std::size_t space = control.find(' ');
        if (space == std::string::npos) return HandleOf(factory_, control);
        const auto& box = ControlOf<Win32PathBox>(factory_, control.substr(0, space));
        const std::string part = control.substr(space + 1);
        if (part == "edit") return box.EditHandle();
        if (part == "browse") return box.BrowseHandle();
        throw std::runtime_error("no control " + control);
    }

    ui::win32::Win32ControlFactory factory_;
};

}  // namespace

std::unique_ptr<WindowDriver> MakeWindowDriver() { return std::make_unique<Win32WindowDriver>(); }

const ui::win32::Win32ControlFactory& Win32ControlsOf(const WindowDriver& driver) {
    // The reference cast throws std::bad_cast for a driver of another class.
    return dynamic_cast<const Win32WindowDriver&>(driver).Controls();
}

}  // namespace test_support
