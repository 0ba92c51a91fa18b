#include "ui/win32/win32_controls.h"

#include "ui/placement.h"
#include "platform/code_page.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

namespace ui::win32 {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr int kBrowseButtonWidth = 22;
constexpr UINT_PTR kIdleTimer = 1;
// The drop-down list of a combo box shows this many items.
constexpr int kDropDownItems = 8;

std::wstring WideText(const ControlDesign& design) { return platform::WideFromUtf8(design.text); }

// The window around a client area of `client` pixels, with the frame and
// title bar of a window at `dpi` (Windows 10 knows them for each DPI).
RECT OuterRect(Size client, DWORD style, DWORD exStyle, int dpi) {
    RECT rect{0, 0, client.width, client.height};
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi != nullptr) adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi));
    else AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return rect;
}

// The rows of a multi-line edit: lines end with CR LF.
std::vector<std::string> SplitLines(const std::wstring& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L"\r\n", start);
        lines.push_back(platform::Utf8FromWide(std::wstring_view(text).substr(start, end - start)));
        if (end == std::wstring::npos) return lines;
        start = end + 2;
    }
}

// More than any window's summary box shows at once, and what enters it
// after each time the message loop had nothing waiting.
constexpr std::size_t kFirstLines = 120;
constexpr std::size_t kLinesAtOnce = 1000;
constexpr UINT_PTR kAddLinesTimer = 1;

// Lines [from, to) of `lines`, each but the last ended by CR LF.
std::wstring JoinedLines(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::wstring text;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) text += L"\r\n";
        text += platform::WideFromUtf8(lines[i]);
    }
    return text;
}

// A memo that keeps no tabs: Tab goes on to the next control, as the dialog
// keys have it, rather than into the text. Return still breaks a line.
LRESULT CALLBACK PassTabOn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    if (message == WM_GETDLGCODE && lParam != 0) {
        const MSG& key = *reinterpret_cast<const MSG*>(lParam);
        if (key.message == WM_KEYDOWN && key.wParam == VK_TAB) result &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
    }
    return result;
}

}  // namespace

Win32Window::Win32Window(const WindowDesign& design, const DpiScale& scale)
    : Win32Handle(scale),
      style_(design.border == WindowBorder::ToolWindow ? WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX
                                                       : WS_OVERLAPPEDWINDOW),
      // A tool window is the program's main window all the same: it has its
      // button on the task bar, and a window manager under Wine gives it the
      // keyboard's focus as it gives a normal window (one that keeps off
      // the task bar gets it only when clicked).
      exStyle_(design.border == WindowBorder::ToolWindow ? WS_EX_TOOLWINDOW | WS_EX_APPWINDOW : 0) {
    const RECT outer = OuterRect(scale_.ToPixels(design.clientSize), style_, exStyle_, scale_.Dpi());
    hwnd_ = CreateWindowExW(exStyle_, FormClass(), platform::WideFromUtf8(design.title).c_str(), style_ | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                            nullptr, GetModuleHandleW(nullptr), static_cast<Win32Handle*>(this));
    if (hwnd_ == nullptr) throw std::runtime_error("the system could not make the program's window");
}

Win32Window::~Win32Window() {
    endLoopOnDestroy_ = false;
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void Win32Window::SetTitle(const std::string& title) { SetWindowTextW(hwnd_, platform::WideFromUtf8(title).c_str()); }

Size Win32Window::ClientSize() const {
    RECT rect;
    GetClientRect(hwnd_, &rect);
    return scale_.ToDesign(Size{rect.right, rect.bottom});
}

void Win32Window::SetClientSize(Size size) {
    const Size wanted = scale_.ToPixels(size);
    const RECT outer = OuterRect(wanted, style_, exStyle_, scale_.Dpi());
    const bool wasPinned = pinned_;
    pinned_ = false;  // the pin follows the program's own sizes
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame the system draws may differ from the one it was asked
    // about (under Wine after a change of DPI): the window takes up the
    // difference.
    RECT window, client;
    GetWindowRect(hwnd_, &window);
    GetClientRect(hwnd_, &client);
    if (client.right != wanted.width || client.bottom != wanted.height)
        SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left + wanted.width - client.right,
                     window.bottom - window.top + wanted.height - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (IsWindowVisible(hwnd_)) {
        // Grown, it stays on the screen.
        MONITORINFO screen{};
        screen.cbSize = sizeof screen;
        GetWindowRect(hwnd_, &window);
        if (GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &screen)) {
            const RECT& area = screen.rcWork;
            const Rect place = KeptInside(
                {window.left, window.top, window.right - window.left, window.bottom - window.top},
                {area.left, area.top, area.right - area.left, area.bottom - area.top});
            if (place.left != window.left || place.top != window.top)
                SetWindowPos(hwnd_, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    pinned_ = wasPinned;
}

void Win32Window::PinSize() { pinned_ = true; }

void Win32Window::SetActiveControl(Control& control) {
    focus_ = dynamic_cast<Win32Handle&>(control).FocusHandle();
    if (GetActiveWindow() == hwnd_) SetFocus(focus_);
}

void Win32Window::Close() { DestroyWindow(hwnd_); }

void Win32Window::Show(bool centred) {
    if (centred) {
        RECT area;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        RECT window;
        GetWindowRect(hwnd_, &window);
        const Rect place = CentredIn({window.right - window.left, window.bottom - window.top},
                                     {area.left, area.top, area.right - area.left, area.bottom - area.top});
        SetWindowPos(hwnd_, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    // The window and its controls paint now; the window's own work follows
    // on a timer, whose messages come only when no others wait.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (onIdle) SetTimer(hwnd_, kIdleTimer, USER_TIMER_MINIMUM, nullptr);
}

bool Win32Window::OwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) Fire(onResize);
        return false;
    case WM_DPICHANGED:
        // Moved to a monitor of another DPI: laid out anew for it, at the
        // place the system suggests.
        if (onDpiChanged) onDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        result = 0;
        return true;
    case WM_TIMER:
        if (wParam != kIdleTimer) return false;
        if (!onIdle || !onIdle()) KillTimer(hwnd_, kIdleTimer);
        result = 0;
        return true;
    case WM_GETMINMAXINFO:
        if (pinned_) {
            RECT window;
            GetWindowRect(hwnd_, &window);
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            limits.ptMinTrackSize = limits.ptMaxTrackSize = {window.right - window.left, window.bottom - window.top};
            result = 0;
            return true;
        }
        return false;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focused = GetFocus();
            if (focused != nullptr && IsChild(hwnd_, focused)) focus_ = focused;
        }
        return false;
    case WM_SETFOCUS: {
        // As a dialog does: the focus goes on to a control, never stays on
        // the window itself, where no key would reach one.
        const bool canTake = focus_ != nullptr && IsWindow(focus_) && IsWindowVisible(focus_) && IsWindowEnabled(focus_);
        const HWND target = canTake ? focus_ : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
        if (target != nullptr) SetFocus(target);
        result = 0;
        return true;
    }
    case WM_DESTROY:
        if (endLoopOnDestroy_) PostQuitMessage(0);
        return false;
    default: return false;
    }
}

Win32Label::Win32Label(const DpiScale& scale, HWND parent, const ControlDesign& design, const LabelStyle& style,
                       HFONT font)
    : Win32Control(scale), autoSize_(style.autoSize) {
    const DWORD alignment = style.centred ? SS_CENTER : style.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
    // Texts come from package and settings files: an "&" is shown as it stands.
    Create(0, L"STATIC", L"", kChild | alignment | SS_NOPREFIX, design.bounds, parent, font);
    SetText(design.text);
}

void Win32Label::SetText(const std::string& text) {
    SetWindowTextW(hwnd_, platform::WideFromUtf8(text).c_str());
    if (autoSize_) FitText();
}

void Win32Label::FitText() {
    const std::wstring text = TextOf(hwnd_);
    HDC dc = GetDC(hwnd_);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    Rect bounds = BoundsOf(hwnd_);
    bounds.width = extent.cx;
    Place(hwnd_, bounds);
}

void Win32Label::DpiChanged() {
    if (autoSize_) FitText();
}

Win32Button::Win32Button(const DpiScale& scale, HWND parent, const ControlDesign& design, HFONT font)
    : Win32Control(scale) {
    Create(0, L"BUTTON", WideText(design), kChild | WS_TABSTOP | BS_PUSHBUTTON, design.bounds, parent, font);
}

void Win32Button::SetEnabled(bool enabled) {
    // The focus a disabled button held goes on to the next control, as a
    // dialog moves it; else no key would reach the window.
    if (!enabled && GetFocus() == hwnd_) {
        const HWND next = GetNextDlgTabItem(GetAncestor(hwnd_, GA_ROOT), hwnd_, FALSE);
        if (next != nullptr && next != hwnd_) SetFocus(next);
    }
    EnableWindow(hwnd_, enabled);
}

bool Win32Button::ReturnPressed(HWND) {
    SendMessageW(hwnd_, BM_CLICK, 0, 0);
    return true;
}

bool Win32Button::Notified(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return false;
    Fire(onClick);
    result = 0;
    return true;
}

Win32Edit::Win32Edit(const DpiScale& scale, HWND parent, const ControlDesign& design, HFONT font)
    : Win32Control(scale) {
    Create(WS_EX_CLIENTEDGE, L"EDIT", WideText(design), kChild | WS_TABSTOP | ES_AUTOHSCROLL, design.bounds, parent,
           font);
}

std::string Win32Edit::Text() const { return platform::Utf8FromWide(TextOf(hwnd_)); }

void Win32Edit::SetText(const std::string& text) { SetWindowTextW(hwnd_, platform::WideFromUtf8(text).c_str()); }

Win32PathBox::Win32PathBox(const DpiScale& scale, HWND parent, const ControlDesign& design, HFONT font)
    : Win32Control(scale) {
    Create(WS_EX_CONTROLPARENT, FormClass(), L"", kChild | WS_CLIPCHILDREN, design.bounds, parent, nullptr);
    edit_ = CreateInner(WS_EX_CLIENTEDGE, L"EDIT", WideText(design), kChild | WS_TABSTOP | ES_AUTOHSCROLL, font);
    browse_ = CreateInner(0, L"BUTTON", L"...", kChild | WS_TABSTOP | BS_PUSHBUTTON, font);
    Arrange();
}

std::string Win32PathBox::Text() const { return platform::Utf8FromWide(TextOf(edit_)); }

void Win32PathBox::SetText(const std::string& text) { SetWindowTextW(edit_, platform::WideFromUtf8(text).c_str()); }

void Win32PathBox::Arrange() {
    RECT client;
    GetClientRect(hwnd_, &client);
    const int browseWidth = scale_.ToPixels(kBrowseButtonWidth);
    Place(edit_, {0, 0, client.right - browseWidth, client.bottom});
    Place(browse_, {client.right - browseWidth, 0, browseWidth, client.bottom});
}

bool Win32PathBox::Notified(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message != WM_COMMAND) return false;
    const HWND from = reinterpret_cast<HWND>(lParam);
    if (from == edit_ && HIWORD(wParam) == EN_CHANGE) Fire(onChange);
    else if (from == browse_ && HIWORD(wParam) == BN_CLICKED) Fire(onBrowse);
    else return false;
    result = 0;
    return true;
}

bool Win32PathBox::ReturnPressed(HWND from) {
    if (from != browse_) return false;
    SendMessageW(browse_, BM_CLICK, 0, 0);
    return true;
}

bool Win32PathBox::OwnMessage(UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message == WM_SIZE) Arrange();
    return false;
}

Win32ProgressMeter::Win32ProgressMeter(const DpiScale& scale, HWND parent, const ControlDesign& design)
    : Win32Control(scale) {
    Create(WS_EX_STATICEDGE, PROGRESS_CLASSW, L"", kChild | PBS_SMOOTH, design.bounds, parent, nullptr);
    SendMessageW(hwnd_, PBM_SETRANGE32, 0, Maximum());
    SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(Value()), 0);
}

void Win32ProgressMeter::Paint(int maximum, int value) {
    SendMessageW(hwnd_, PBM_SETRANGE32, 0, maximum);
    SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
    // The message loop waits while an install steps the meter.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

Win32ColumnListBox::Win32ColumnListBox(const DpiScale& scale, HWND parent, const ControlDesign& design,
                                       const ListBoxStyle& style, HFONT font)
    : Win32Control(scale), style_(style) {
    Create(WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT, FormClass(), L"", kChild | WS_CLIPCHILDREN, design.bounds, parent,
           nullptr);
    header_ = CreateInner(0, WC_HEADERW, L"", kChild | HDS_HORZ | HDS_FLAT, font);
    for (int i = 0; i < static_cast<int>(style.sections.size()); ++i) {
        std::wstring text = platform::WideFromUtf8(style.sections[i].text);
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        item.pszText = text.data();
        item.cxy = scale_.ToPixels(style.sections[i].width);
        item.fmt = HDF_LEFT | HDF_STRING;
        SendMessageW(header_, HDM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    // The rows' texts are kept here; the system's list only counts them and
    // asks for each row it draws. Keys come to the list's holder as
    // WM_VKEYTOITEM first, for Del.
    list_ = CreateInner(0, L"LISTBOX", L"",
                        kChild | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT |
                            LBS_WANTKEYBOARDINPUT,
                        font);
    SendMessageW(list_, LB_SETITEMHEIGHT, 0, scale_.ToPixels(style.rowHeight));
    Arrange();
}

void Win32ColumnListBox::DpiChanged() {
    for (int i = 0; i < static_cast<int>(style_.sections.size()); ++i) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = scale_.ToPixels(style_.sections[i].width);
        SendMessageW(header_, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(list_, LB_SETITEMHEIGHT, 0, scale_.ToPixels(style_.rowHeight));
    Arrange();
    InvalidateRect(list_, nullptr, TRUE);
}

void Win32ColumnListBox::Arrange() {
    RECT client;
    GetClientRect(hwnd_, &client);
    const int headerHeight = scale_.ToPixels(style_.headerHeight);
    Place(header_, {0, 0, client.right, headerHeight});
    Place(list_, {0, headerHeight, client.right, std::max(0, static_cast<int>(client.bottom) - headerHeight)});
}

int Win32ColumnListBox::RowCount() const { return static_cast<int>(rows_.size()); }

int Win32ColumnListBox::AddRow(const Row& cells) {
    rows_.push_back(cells);
    SendMessageW(list_, LB_ADDSTRING, 0, 0);
    return RowCount() - 1;
}

void Win32ColumnListBox::Clear() {
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    rows_.clear();
}

void Win32ColumnListBox::RemoveRowAt(int row) {
    SendMessageW(list_, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    rows_.erase(rows_.begin() + row);
}

int Win32ColumnListBox::ItemIndex() const {
    const LRESULT selected = SendMessageW(list_, LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

void Win32ColumnListBox::SetItemIndex(int row) { SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(row), 0); }

ColumnListBox::Row Win32ColumnListBox::CellsOfRow(int row) const { return rows_[static_cast<std::size_t>(row)]; }

void Win32ColumnListBox::SetCellsOfRow(int row, const Row& cells) {
    rows_[static_cast<std::size_t>(row)] = cells;
    // Drawn anew only where it shows.
    RECT place{};
    if (SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&place)) != LB_ERR)
        InvalidateRect(list_, &place, TRUE);
}

bool Win32ColumnListBox::Notified(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) != list_ || HIWORD(wParam) != LBN_SELCHANGE) return false;
        if (ItemIndex() >= 0 && onPick) onPick(ItemIndex());
        result = 0;
        return true;
    case WM_DRAWITEM:
        DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHEADERW*>(lParam);
        switch (header.hdr.code) {
        case HDN_BEGINTRACKW:
        case HDN_BEGINTRACKA:
        case HDN_DIVIDERDBLCLICKW:
        case HDN_DIVIDERDBLCLICKA:
            // A section of fixed width keeps it.
            result = header.iItem >= 0 && header.iItem < static_cast<int>(style_.sections.size()) &&
                     style_.sections[header.iItem].fixedWidth;
            return true;
        case HDN_ITEMCHANGEDW:
        case HDN_ITEMCHANGEDA:
            InvalidateRect(list_, nullptr, TRUE);
            return false;
        default: return false;
        }
    }
    default: return false;
    }
}

bool Win32ColumnListBox::ReturnPressed(HWND from) {
    if (from != list_) return false;
    const int row = static_cast<int>(SendMessageW(list_, LB_GETCARETINDEX, 0, 0));
    if (row >= 0 && row < RowCount()) {
        SetItemIndex(row);
        if (onPick) onPick(row);
    }
    return true;
}

bool Win32ColumnListBox::OwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_SIZE) Arrange();
    if (message != WM_VKEYTOITEM || reinterpret_cast<HWND>(lParam) != list_) return false;
    if (LOWORD(wParam) == VK_DELETE && ItemIndex() >= 0 && onDelete) onDelete(ItemIndex());
    result = -1;  // the list goes on with the key as it would
    return true;
}

void Win32ColumnListBox::DrawRow(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (item.itemID >= rows_.size()) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const Row& cells = rows_[item.itemID];
    for (std::size_t column = 0; column < cells.size() && column < style_.sections.size(); ++column) {
        RECT section{};
        SendMessageW(header_, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&section));
        RECT cell{section.left + 2, item.rcItem.top, section.right - 2, item.rcItem.bottom};
        const std::wstring text = platform::WideFromUtf8(cells[column]);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &cell,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    }
    if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item.rcItem);
}

Win32ComboBox::Win32ComboBox(const DpiScale& scale, HWND parent, const ControlDesign& design, HFONT font)
    : Win32Control(scale) {
    Create(0, L"COMBOBOX", L"", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, design.bounds,
           parent, font);
    PlaceInDesign(design.bounds);
    SetText(design.text);
}

void Win32ComboBox::PlaceInDesign(Rect bounds) {
    // The closed box is its edit field with the frame around it.
    Rect place = scale_.ToPixels(bounds);
    SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), place.height - 6);
    const int itemHeight = static_cast<int>(SendMessageW(hwnd_, CB_GETITEMHEIGHT, 0, 0));
    place.height += kDropDownItems * itemHeight + 2;
    Place(hwnd_, place);
}

int Win32ComboBox::ItemCount() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)); }

void Win32ComboBox::AddItems(const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
        SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::WideFromUtf8(text).c_str()));
}

void Win32ComboBox::SetItemIndex(int index) { SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

std::string Win32ComboBox::Text() const { return platform::Utf8FromWide(TextOf(hwnd_)); }

void Win32ComboBox::SetText(const std::string& text) { SetWindowTextW(hwnd_, platform::WideFromUtf8(text).c_str()); }

Win32Memo::Win32Memo(const DpiScale& scale, HWND parent, const ControlDesign& design, const MemoStyle& style,
                     HFONT font)
    : Win32Control(scale) {
    // A read-only edit draws on the button face by itself, as a static does.
    const DWORD typing = style.readOnly ? ES_READONLY : WS_TABSTOP | ES_WANTRETURN;
    Create(WS_EX_CLIENTEDGE, L"EDIT", WideText(design), kChild | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | typing,
           design.bounds, parent, font);
    // A summary of many settings files holds more than the default limit.
    SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
    SetWindowSubclass(hwnd_, PassTabOn, 1, 0);
    SetWindowSubclass(hwnd_, AddLinesAfterPaint, 2, reinterpret_cast<DWORD_PTR>(this));
}

Win32Memo::~Win32Memo() {
    // The box may outlast the object: it adds no lines from then on.
    if (IsWindow(hwnd_)) {
        KillTimer(hwnd_, kAddLinesTimer);
        RemoveWindowSubclass(hwnd_, AddLinesAfterPaint, 2);
    }
}

std::vector<std::string> Win32Memo::Lines() const {
    if (linesInBox_ < lines_.size()) return lines_;
    return SplitLines(TextOf(hwnd_));
}

void Win32Memo::SetLines(const std::vector<std::string>& lines) {
    KillTimer(hwnd_, kAddLinesTimer);
    lines_ = lines;
    linesInBox_ = std::min(lines.size(), kFirstLines);
    SetWindowTextW(hwnd_, JoinedLines(lines_, 0, linesInBox_).c_str());
    SendMessageW(hwnd_, EM_SETSEL, 0, 0);
    SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
    if (linesInBox_ == lines_.size()) {
        lines_.clear();
        linesInBox_ = 0;
    }
}

LRESULT CALLBACK Win32Memo::AddLinesAfterPaint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR memo) {
    auto& self = *reinterpret_cast<Win32Memo*>(memo);
    if (message == WM_TIMER && wParam == kAddLinesTimer) {
        self.AddWaitingLines();
        return 0;
    }
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    // A timer's message comes only when no other waits.
    if (message == WM_PAINT && self.linesInBox_ < self.lines_.size())
        SetTimer(hwnd, kAddLinesTimer, USER_TIMER_MINIMUM, nullptr);
    return result;
}

void Win32Memo::AddWaitingLines() {
    if (linesInBox_ >= lines_.size()) {
        KillTimer(hwnd_, kAddLinesTimer);
        return;
    }
    const std::size_t to = std::min(lines_.size(), linesInBox_ + kLinesAtOnce);
    const std::wstring text = L"\r\n" + JoinedLines(lines_, linesInBox_, to);
    // At the end, past the view: the selection and the lines shown stay as
    // they are, and the user cannot undo the lines away.
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const LRESULT firstShown = SendMessageW(hwnd_, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    const int end = GetWindowTextLengthW(hwnd_);
    SendMessageW(hwnd_, EM_SETSEL, end, end);
    SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(hwnd_, EM_SETSEL, selStart, selEnd);
    SendMessageW(hwnd_, EM_LINESCROLL, 0, firstShown - SendMessageW(hwnd_, EM_GETFIRSTVISIBLELINE, 0, 0));
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    // The text shown is the same; the scroll bar is not.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    linesInBox_ = to;
    if (linesInBox_ == lines_.size()) {
        KillTimer(hwnd_, kAddLinesTimer);
        lines_.clear();
        linesInBox_ = 0;
    }
}

bool Win32Memo::Notified(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_CTLCOLOREDIT) return false;
    // The summary stands on the button face, as the form's memo does.
    const HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

Win32Picture::Win32Picture(const DpiScale& scale, HWND parent, const ControlDesign& design)
    : Win32Control(scale) {
    Create(0, L"STATIC", L"", kChild | SS_BITMAP, design.bounds, parent, nullptr);
}

void Win32Picture::PutUnderTheOthers() {
    SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

Win32Picture::~Win32Picture() {
    if (shown_ != nullptr && shown_ != source_) DeleteObject(shown_);
    if (source_ != nullptr) DeleteObject(source_);
}

namespace {

// A bitmap of `width` x `height` pixels, top row first, whose bits the
// caller fills; none when the system has no room for it.
HBITMAP MakeBitmap(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

void Win32Picture::ShowPixels(int width, int height, std::span<const std::uint8_t> rgb) {
    void* bits = nullptr;
    HBITMAP source = MakeBitmap(width, height, &bits);
    if (source == nullptr) throw std::runtime_error("the system could not make a bitmap for the picture");
    // Rows of a bitmap are blue, green, red and padded to four bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    auto* out = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        std::uint8_t* to = out + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    if (source_ != nullptr) DeleteObject(source_);
    source_ = source;
    sourceSize_ = {width, height};
    ShowScaled();
}

void Win32Picture::DpiChanged() {
    if (source_ != nullptr) ShowScaled();
}

void Win32Picture::ShowScaled() {
    // The picture's pixels count as the forms' pixels: at a higher DPI it
    // is drawn larger, as every other control is.
    const Size size = scale_.ToPixels(sourceSize_);
    HBITMAP shown = source_;
    if (size != sourceSize_) {
        void* bits = nullptr;
        shown = MakeBitmap(size.width, size.height, &bits);
        if (shown == nullptr) throw std::runtime_error("the system could not make a bitmap for the picture");
        const HDC from = CreateCompatibleDC(nullptr);
        const HDC to = CreateCompatibleDC(nullptr);
        const HGDIOBJ oldFrom = SelectObject(from, source_);
        const HGDIOBJ oldTo = SelectObject(to, shown);
        SetStretchBltMode(to, HALFTONE);
        SetBrushOrgEx(to, 0, 0, nullptr);
        StretchBlt(to, 0, 0, size.width, size.height, from, 0, 0, sourceSize_.width, sourceSize_.height, SRCCOPY);
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteDC(from);
        DeleteDC(to);
    }
    // The static sizes itself to a new bitmap; the layout has its own size.
    const Rect bounds = BoundsOf(hwnd_);
    const auto old = reinterpret_cast<HBITMAP>(
        SendMessageW(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown)));
    if (old != nullptr && old != shown && old != shown_ && old != source_) DeleteObject(old);
    if (shown_ != nullptr && shown_ != source_) DeleteObject(shown_);
    shown_ = shown;
    Place(hwnd_, bounds);
}

Win32GroupBox::Win32GroupBox(const DpiScale& scale, HWND parent, const ControlDesign& design, HFONT font)
    : Win32Control(scale) {
    Create(WS_EX_CONTROLPARENT, L"BUTTON", WideText(design), kChild | WS_CLIPCHILDREN | BS_GROUPBOX, design.bounds,
           parent, font);
    PassNotificationsOn(hwnd_);
}

Win32Panel::Win32Panel(const DpiScale& scale, HWND parent, const ControlDesign& design)
    : Win32Control(scale) {
    Create(WS_EX_CONTROLPARENT, FormClass(), L"", kChild | WS_CLIPCHILDREN, design.bounds, parent, nullptr);
}

}  // namespace ui::win32
