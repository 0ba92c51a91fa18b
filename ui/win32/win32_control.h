#pragma once

// How the Win32 controls find their objects again. Each window a control
// makes is tied to the control's object; a notification that a window sends
// to its parent (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR...) is
// handed back to that object, and a window of our own class hands its own
// messages to its object.

#include "ui/controls.h"

#include <windows.h>

#include <string>

namespace ui::win32 {

class Win32Handle {
public:
    Win32Handle() = default;
    virtual ~Win32Handle();
    Win32Handle(const Win32Handle&) = delete;
    Win32Handle& operator=(const Win32Handle&) = delete;

    // The control's outermost window.
    HWND Handle() const { return hwnd_; }

    // A notification from one of the control's windows, sent to its parent.
    // True when handled; `result` is then the answer.
    virtual bool Notified(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A message to the control's own window, when that is of our class.
    virtual bool OwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window of the control that the keyboard's focus goes to.
    virtual HWND FocusHandle() const { return hwnd_; }
    // Return was pressed while `from`, one of the control's windows, had
    // the focus. True when the control took the key.
    virtual bool ReturnPressed(HWND from);

protected:
    // Makes the control's outermost window and ties it to this object.
    void Create(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style, Rect bounds,
                HWND parent, HFONT font);
    // Makes a window inside the control's own and ties it to this object.
    HWND CreateInner(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style, Rect bounds,
                     HFONT font);

    HWND hwnd_ = nullptr;
};

// The control that `hwnd` is one of the windows of, or nullptr.
Win32Handle* ControlOfWindow(HWND hwnd);

// The window class of our own windows: the forms, panels and the windows
// that hold the parts of a compound control.
const wchar_t* FormClass();

// A group box passes its children's notifications on as our windows do.
void PassNotificationsOn(HWND groupBox);

Rect BoundsOf(HWND hwnd);
void Place(HWND hwnd, Rect bounds);
std::wstring TextOf(HWND hwnd);

// The place, size and visibility every control shares.
template <typename Interface>
class Win32Control : public Interface, public Win32Handle {
public:
    Rect Bounds() const override { return BoundsOf(hwnd_); }
    void SetBounds(Rect bounds) override { Place(hwnd_, bounds); }
    bool Visible() const override { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
    void SetVisible(bool visible) override { ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE); }
};

}  // namespace ui::win32
