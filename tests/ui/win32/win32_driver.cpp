/*
 * Plays the user for the Win32 tests by sending or posting input to real windows and pumping the
 * thread's messages until it has taken effect. A modal dialog blocks its caller in its own message
 * loop, so WhenDialogOpens must come first: it stores one action, and a timer served by that loop
 * finds the dialog and runs it. Everything has to run on the thread that owns the windows.
 */
#include "tests/ui/win32/win32_driver.h"

#include "platform/code_page.h"
#include "ui/win32/win32_program.h"

#include <chrono>
#include <utility>

namespace test_support {

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A window that ends its program on closing must not end the test run.
        if (message.message == WM_QUIT) continue;
        ui::win32::DispatchThreadMessage(message);
    }
}

bool PumpUntil(const std::function<bool()>& done) {
    // 500 rounds of 10 ms give the condition about five seconds.
    for (int wait = 0; wait < 500; ++wait) {
        Pump();
        if (done()) return true;
        Sleep(10);
    }
    return false;
}

void ClickAt(HWND window, POINT at) {
    const LPARAM where = MAKELPARAM(at.x, at.y);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(window, WM_LBUTTONUP, 0, where);
    Pump();
}

void Click(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    ClickAt(window, {client.right / 2, client.bottom / 2});
}

void PickRow(HWND list, int row) {
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    ClickAt(list, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
}

void Type(HWND edit, const std::string& text) {
    // Selects everything, so the backspace empties the box before the new text arrives.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    for (wchar_t c : platform::WideFromUtf8(text)) SendMessageW(edit, WM_CHAR, c, 0);
    Pump();
}

bool WaitForFocus(HWND window) {
    for (int wait = 0; wait < 200; ++wait) {
        Pump();
        // Focus on `window` itself does not count, only on a control inside it.
        if (GetFocus() != nullptr && IsChild(window, GetFocus())) return true;
        Sleep(10);
    }
    return false;
}

void PressKey(WPARAM key) {
    const HWND focused = GetFocus();
    // Posted, not sent, so the key passes through the dispatch in Pump.
    PostMessageW(focused, WM_KEYDOWN, key, 1);
    PostMessageW(focused, WM_KEYUP, key, 0xC0000001);
    Pump();
}

namespace {

// Holds one action at a time; a new one replaces one still waiting.
std::function<void(HWND)> g_dialogAction;
// A dialog may take Wine many seconds to open on a busy machine.
std::chrono::steady_clock::time_point g_dialogDeadline;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void CALLBACK LookForDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr && std::chrono::steady_clock::now() < g_dialogDeadline) return;
    KillTimer(nullptr, timer);
    // Emptied before the call, because the action may itself call WhenDialogOpens to look again
    // later.
    std::function<void(HWND)> act = std::move(g_dialogAction);
    if (dialog != nullptr && act) act(dialog);
}

}  // namespace

void WhenDialogOpens(std::function<void(HWND dialog)> act) {
    g_dialogAction = std::move(act);
    g_dialogDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Without a window the system picks the timer's id, which LookForDialog receives and uses to
    // stop it.
    SetTimer(nullptr, 0, 50, LookForDialog);
}

// Posted, so the caller's callback can return before the dialog closes.
void PressDialogButton(HWND dialog, int button) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

ui::Rect RectOf(HWND window) { return ui::win32::BoundsOf(window); }

ui::Size ClientSizeOf(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

std::string TextOf(HWND window) { return platform::Utf8FromWide(ui::win32::TextOf(window)); }

}  // namespace test_support
