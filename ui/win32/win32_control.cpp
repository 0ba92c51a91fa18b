/*
 * Ties native windows to the C++ objects that stand for them and routes messages between the two.
 * Make creates a window and stores its object as a window property. Windows sends a control's
 * notifications to the control's parent, so FormProc and GroupBoxProc look up the sender's object
 * and offer it the message through Notified before handling it themselves. Positions are kept in
 * design units outside and turned into pixels by DpiScale on the way to the system.
 */
#include "ui/win32/win32_control.h"

#include "platform/code_page.h"

#include <commctrl.h>

#include <stdexcept>

namespace ui::win32 {

namespace {

// The key must be the same for setting, reading and removing the property.
constexpr const wchar_t* kObjectProperty = L"gp4.control";

Win32Handle* ObjectOf(HWND hwnd) {
    return hwnd != nullptr ? static_cast<Win32Handle*>(GetPropW(hwnd, kObjectProperty)) : nullptr;
}

void Tie(HWND hwnd, Win32Handle* object) { SetPropW(hwnd, kObjectProperty, object); }

// The window a notification comes from, or nullptr when `message` is none.
HWND SenderOf(UINT message, LPARAM lParam) {
    // lParam is the sender's handle in these messages. A WM_COMMAND from a menu or accelerator has
    // zero there, which ObjectOf turns into no object.
    switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY: return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM: return reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
    default: return nullptr;
    }
}

// False when the sender has no object or its object declines; `result` counts only when this is
// true.
bool HandBack(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    Win32Handle* sender = ObjectOf(SenderOf(message, lParam));
    return sender != nullptr && sender->Notified(message, wParam, lParam, result);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Tied already here, since CreateWindowExW sends further messages before it returns to
        // Make.
        if (create->lpCreateParams != nullptr) Tie(hwnd, static_cast<Win32Handle*>(create->lpCreateParams));
    }
    LRESULT result = 0;
    if (HandBack(message, wParam, lParam, result)) return result;
    Win32Handle* own = ObjectOf(hwnd);
    // An object can be tied to inner windows too, so OwnMessage gets only the messages of the
    // object's main window.
    if (own != nullptr && own->Handle() == hwnd && own->OwnMessage(message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A group box that holds controls also paints the face behind them, which
// a group box drawn beside its controls leaves to its parent.
LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    LRESULT result = 0;
    if (HandBack(message, wParam, lParam, result)) return result;
    switch (message) {
    // Returning TRUE tells Windows that the background is done, so the default erase does not
    // follow.
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    // Reached only when the control's object left the colours alone. The system owns the brush
    // returned, so nobody deletes it.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default: return DefSubclassProc(hwnd, message, wParam, lParam);
    }
}

HWND Make(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style, Rect bounds, HWND parent,
          HFONT font, Win32Handle* object) {
    HWND hwnd = CreateWindowExW(exStyle, className, text.c_str(), style, bounds.left, bounds.top, bounds.width,
                                bounds.height, parent, nullptr, GetModuleHandleW(nullptr), object);
    // Thrown before anything is tied or stored, so a failed Create leaves hwnd_ as it was.
    if (hwnd == nullptr) throw std::runtime_error("the system could not make a " + platform::Utf8FromWide(className) + " window");
    // System classes such as buttons never pass through FormProc, so their property is set here;
    // for a form it is set a second time to the same object.
    Tie(hwnd, object);
    if (font != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return hwnd;
}

}  // namespace

// Scales the edges and takes the size from their difference, so that neighbours still touch after
// rounding. A box at 10 with width 91 ends at 101; one that starts at 101 scales the same number
// and gets the same pixel edge.
Rect DpiScale::ToPixels(Rect design) const {
    const int left = ToPixels(design.left);
    const int top = ToPixels(design.top);
    return {left, top, ToPixels(design.Right()) - left, ToPixels(design.Bottom()) - top};
}

Rect DpiScale::ToDesign(Rect pixels) const {
    const int left = ToDesign(pixels.left);
    const int top = ToDesign(pixels.top);
    return {left, top, ToDesign(pixels.Right()) - left, ToDesign(pixels.Bottom()) - top};
}

int DpiOf(HWND window) {
    // Windows 10 knows each monitor's DPI; older systems have one for all.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Looked up by name at run time, once, so the program still starts where user32.dll lacks the
    // function.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (window != nullptr && getDpiForWindow != nullptr) {
        // Zero means the handle is not valid; the DPI of the screen then serves.
        if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : DpiScale::kDesignDpi;
}

// Takes the property away so that messages arriving later do not find a dead object. The window
// may already have gone with its parent, hence the IsWindow check.
Win32Handle::~Win32Handle() {
    if (hwnd_ != nullptr && IsWindow(hwnd_)) RemovePropW(hwnd_, kObjectProperty);
}

// Declining by default lets the message go on to the window procedure's own handling.
bool Win32Handle::Notified(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool Win32Handle::OwnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool Win32Handle::ReturnPressed(HWND) { return false; }

Win32Handle* ControlOfWindow(HWND hwnd) { return ObjectOf(hwnd); }

void Win32Handle::Create(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style, Rect bounds,
                         HWND parent, HFONT font) {
    hwnd_ = Make(exStyle, className, text, style, scale_.ToPixels(bounds), parent, font, this);
}

// Makes a child of this object's window that is tied to the same object, so Create must have run
// before. It starts with an empty rectangle and has to be placed afterwards.
HWND Win32Handle::CreateInner(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
                              HFONT font) {
    return Make(exStyle, className, text, style, {}, hwnd_, font, this);
}

Rect Win32Handle::DesignBounds() const { return scale_.ToDesign(BoundsOf(hwnd_)); }

void Win32Handle::PlaceInDesign(Rect bounds) { Place(hwnd_, scale_.ToPixels(bounds)); }

const wchar_t* FormClass() {
    // The static's initializer registers the class on the first call only; later calls just return
    // the name.
    static const wchar_t* const name = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = FormProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // Windows wants a system colour as its index plus one here, so that index zero differs
        // from no brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = L"Gp4Form";
        RegisterClassExW(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

// Controls inside a group box notify the box, not the form; without this subclass their objects
// would not hear of it.
void PassNotificationsOn(HWND groupBox) { SetWindowSubclass(groupBox, GroupBoxProc, 1, 0); }

Rect BoundsOf(HWND hwnd) {
    RECT rect;
    GetWindowRect(hwnd, &rect);
    // Two points, the corners, go from screen coordinates to the parent's client area, the
    // coordinates in which Place positions a child.
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void Place(HWND hwnd, Rect bounds) {
    SetWindowPos(hwnd, nullptr, bounds.left, bounds.top, bounds.width, bounds.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring TextOf(HWND hwnd) {
    // One more for the closing null, which the count returned by GetWindowTextW leaves out: "Yes"
    // has length 3, gets a buffer of 4 and is cut back to 3. The reported length may also exceed
    // the real one.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace ui::win32
