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

// The DPI the windows of the program are drawn at, and the forms' pixels,
// which count at 96 DPI, in the system's: 120 DPI makes each 1.25 pixels,
// 144 DPI 1.5. A rectangle's edges are scaled, so that controls that touch
// in the design touch on the screen.
class DpiScale {
public:
    int Dpi() const { return dpi_; }
    void SetDpi(int dpi) { dpi_ = dpi > 0 ? dpi : kDesignDpi; }
    int ToPixels(int design) const { return MulDiv(design, dpi_, kDesignDpi); }
    int ToDesign(int pixels) const { return MulDiv(pixels, kDesignDpi, dpi_); }
    Rect ToPixels(Rect design) const;
    Rect ToDesign(Rect pixels) const;
    Size ToPixels(Size design) const { return {ToPixels(design.width), ToPixels(design.height)}; }
    Size ToDesign(Size pixels) const { return {ToDesign(pixels.width), ToDesign(pixels.height)}; }

    static constexpr int kDesignDpi = 96;

private:
    int dpi_ = kDesignDpi;
};

// The DPI of the monitor that shows `window`, or the system's for none.
int DpiOf(HWND window);

class Win32Handle {
public:
    explicit Win32Handle(const DpiScale& scale) : scale_(scale) {}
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
    // The DPI changed and the window has its new place and font: the
    // control sizes its parts anew.
    virtual void DpiChanged() {}

    // The place and size of the control's window in the forms' pixels.
    Rect DesignBounds() const;
    virtual void PlaceInDesign(Rect bounds);

protected:
    // Makes the control's outermost window, at `bounds` in the forms'
    // pixels, and ties it to this object.
    void Create(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style, Rect bounds,
                HWND parent, HFONT font);
    // Makes a window inside the control's own and ties it to this object;
    // the control places it.
    HWND CreateInner(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style, HFONT font);

    const DpiScale& scale_;
    HWND hwnd_ = nullptr;
};

// The control that `hwnd` is one of the windows of, or nullptr.
Win32Handle* ControlOfWindow(HWND hwnd);

// The window class of our own windows: the forms, panels and the windows
// that hold the parts of a compound control.
const wchar_t* FormClass();

// A group box passes its children's notifications on as our windows do.
void PassNotificationsOn(HWND groupBox);

// The place and size of a window inside its parent, in the system's pixels.
Rect BoundsOf(HWND hwnd);
void Place(HWND hwnd, Rect bounds);
std::wstring TextOf(HWND hwnd);

// The place, size and visibility every control shares; places and sizes in
// the forms' pixels.
template <typename Interface>
class Win32Control : public Interface, public Win32Handle {
public:
    explicit Win32Control(const DpiScale& scale) : Win32Handle(scale) {}
    Rect Bounds() const override { return DesignBounds(); }
    void SetBounds(Rect bounds) override { PlaceInDesign(bounds); }
    bool Visible() const override { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
    void SetVisible(bool visible) override { ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE); }
};

}  // namespace ui::win32
