#include "ui/win32/win32_desktop.h"

#include "platform/desktop_open.h"
#include "platform/file_system.h"
#include "ui/open_dialog.h"
#include "ui/placement.h"
#include "platform/code_page.h"
#include "ui/win32/win32_control.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace ui::win32 {

namespace {

// Where the folder chooser is to open, and where it stands.
struct ChooserStart {
    std::wstring folder;
    bool above = true;  // it stands above the folder, not yet there
    int looks = 0;
};

constexpr const wchar_t* kChooserStartProperty = L"gp4.chooserStart";
constexpr UINT_PTR kChooserTimer = 1;
// Wine's chooser may stop at a folder above the one it is sent to, whose
// entries it has not read yet: it is sent again every so often, for as long
// as it stands above it, for five seconds at most.
constexpr UINT kChooserLookMilliseconds = 100;
constexpr int kChooserLooks = 50;

void SendChooserOn(HWND chooser, const ChooserStart& start) {
    SendMessageW(chooser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start.folder.c_str()));
}

void CALLBACK LookAtChooser(HWND chooser, UINT, UINT_PTR timer, DWORD) {
    auto* start = static_cast<ChooserStart*>(GetPropW(chooser, kChooserStartProperty));
    if (start == nullptr || !start->above || ++start->looks > kChooserLooks) {
        KillTimer(chooser, timer);
        return;
    }
    SendChooserOn(chooser, *start);
}

// Opens the folder chooser at the folder it was handed.
int CALLBACK StartAt(HWND chooser, UINT message, LPARAM selected, LPARAM data) {
    auto& start = *reinterpret_cast<ChooserStart*>(data);
    if (message == BFFM_INITIALIZED) {
        SetPropW(chooser, kChooserStartProperty, &start);
        SendChooserOn(chooser, start);
        SetTimer(chooser, kChooserTimer, kChooserLookMilliseconds, LookAtChooser);
    } else if (message == BFFM_SELCHANGED && start.above) {
        wchar_t path[MAX_PATH * 4] = {};
        if (!SHGetPathFromIDListEx(reinterpret_cast<PCIDLIST_ABSOLUTE>(selected), path, MAX_PATH * 4, GPFIDL_DEFAULT))
            return 0;
        std::wstring shown = path;
        if (!shown.empty() && shown.back() != L'\\') shown += L'\\';
        // Once there, or elsewhere where the user went, it stays.
        start.above = start.folder.size() > shown.size() &&
                      CompareStringOrdinal(start.folder.c_str(), static_cast<int>(shown.size()), shown.c_str(),
                                           static_cast<int>(shown.size()), TRUE) == CSTR_EQUAL;
    }
    return 0;
}

// The owner (maybe none) of the box being opened, until the hook has placed
// the box.
thread_local std::optional<HWND> g_ownerOfBoxToPlace;

void CentreOver(HWND box, RECT over) {
    RECT rect;
    GetWindowRect(box, &rect);
    const Rect place = CentredIn({rect.right - rect.left, rect.bottom - rect.top},
                                 {over.left, over.top, over.right - over.left, over.bottom - over.top});
    SetWindowPos(box, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Widens `box` for its title, its contents kept in the middle.
void FitTitle(HWND box) {
    RECT rect;
    GetWindowRect(box, &rect);
    const int grow = BoxWidthForTitle(ui::win32::TextOf(box)) - (rect.right - rect.left);
    if (grow <= 0) return;
    SetWindowPos(box, nullptr, 0, 0, rect.right - rect.left + grow, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place;
        GetWindowRect(child, &place);
        MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&place), 2);
        SetWindowPos(child, nullptr, place.left + grow / 2, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// As the box first activates: wide enough for its title, over its owner, or
// in the middle of the screen's work area when it has none.
LRESULT CALLBACK PlaceBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && g_ownerOfBoxToPlace) {
        const HWND owner = *g_ownerOfBoxToPlace;
        g_ownerOfBoxToPlace.reset();
        const HWND box = reinterpret_cast<HWND>(wParam);
        FitTitle(box);
        RECT over{};
        if (owner != nullptr) {
            GetWindowRect(owner, &over);
        } else {
            MONITORINFO screen{};
            screen.cbSize = sizeof screen;
            GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &screen);
            over = screen.rcWork;
        }
        CentreOver(box, over);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int BoxWidthForTitle(const std::wstring& title) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &text);
    TEXTMETRICW line{};
    GetTextMetricsW(dc, &line);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    // Under Wine the window manager draws the bar, in a font of its own that
    // runs up to half as wide again as the system's caption font.
    return ui::BoxWidthForTitle(text.cx * 3 / 2, line.tmHeight);
}

Win32Desktop::Win32Desktop(std::string title, std::function<HWND()> owner)
    : title_(platform::WideFromUtf8(title)), owner_(std::move(owner)) {}

int Win32Desktop::Box(const std::string& text, UINT kind) const {
    const HWND window = owner_();
    const HWND owner = BoxOwner(window, IsWindowVisible(window) != FALSE);
    const HHOOK hook = SetWindowsHookExW(WH_CBT, PlaceBox, nullptr, GetCurrentThreadId());
    g_ownerOfBoxToPlace = owner;
    const int answer = MessageBoxW(owner, platform::WideFromUtf8(text).c_str(), title_.c_str(), kind);
    g_ownerOfBoxToPlace.reset();
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    return answer;
}

void Win32Desktop::ShowMessage(const std::string& text) { Box(text, MB_OK); }

bool Win32Desktop::AskYesNo(const std::string& text) {
    return Box(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void Win32Desktop::ShowError(const std::string& text) { Box(text, MB_OK | MB_ICONERROR); }

std::optional<std::string> Win32Desktop::ChooseFolder(const std::string& prompt, const std::string& start) {
    ChooserStart startAt{platform::NearestExistingFolder(start).wstring()};
    const std::wstring line = platform::WideFromUtf8(prompt);
    BROWSEINFOW info{};
    info.hwndOwner = owner_();
    info.lpszTitle = line.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = StartAt;
    info.lParam = reinterpret_cast<LPARAM>(&startAt);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr) return std::nullopt;
    std::vector<wchar_t> path(MAX_PATH * 8, L'\0');
    const bool named = SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
    CoTaskMemFree(chosen);
    if (!named) return std::nullopt;
    return platform::Utf8FromWide(path.data());
}

std::wstring DialogFilter(const std::string& filter) {
    std::wstring wide = platform::WideFromUtf8(filter);
    for (wchar_t& c : wide)
        if (c == L'|') c = L'\0';
    wide.push_back(L'\0');
    wide.push_back(L'\0');
    return wide;
}

std::optional<std::string> Win32Desktop::ChooseFileToOpen(const OpenDialog& dialog) {
    const std::wstring filter = DialogFilter(dialog.filter);
    const std::wstring initialDir = platform::WideFromUtf8(dialog.initialFolder);
    std::vector<wchar_t> file(MAX_PATH * 8, L'\0');
    const std::wstring last = platform::WideFromUtf8(dialog.fileName);
    if (last.size() < file.size()) std::copy(last.begin(), last.end(), file.begin());
    OPENFILENAMEW question{};
    question.lStructSize = sizeof question;
    question.hwndOwner = owner_();
    question.lpstrFilter = filter.c_str();
    question.nFilterIndex = 1;
    question.lpstrFile = file.data();
    question.nMaxFile = static_cast<DWORD>(file.size());
    question.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    // The dialog would otherwise leave the working folder where the file was
    // chosen.
    question.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&question)) return std::nullopt;
    return platform::Utf8FromWide(file.data());
}

Size Win32Desktop::AvailableArea() {
    // The work area of the screen that holds the window, else the main one.
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    const HWND owner = owner_();
    const HMONITOR monitor = owner != nullptr ? MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY)
                                              : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfoW(monitor, &screen)) return {};
    // In the forms' pixels, as the windows count their sizes.
    DpiScale scale;
    scale.SetDpi(DpiOf(owner));
    return scale.ToDesign(Size{screen.rcWork.right - screen.rcWork.left, screen.rcWork.bottom - screen.rcWork.top});
}

void Win32Desktop::EndProgram(int status) {
    std::fflush(nullptr);
    std::exit(status);
}

void Win32Desktop::StartProgram(const std::string& command) { platform::OpenThroughDesktop(command, owner_()); }

}  // namespace ui::win32
