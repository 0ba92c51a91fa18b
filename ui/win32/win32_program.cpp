/*
 * Takes messages off the thread's queue and offers each one to the control for Return, then to the
 * dialog keys, and last to the window procedure.
 */
#include "ui/win32/win32_program.h"

#include "ui/win32/win32_control.h"

namespace ui::win32 {

void DispatchThreadMessage(MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        Win32Handle* control = ControlOfWindow(message.hwnd);
        if (control != nullptr && control->ReturnPressed(message.hwnd)) return;
    }
    const HWND window = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (window != nullptr && IsDialogMessageW(window, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int RunMessageLoop() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchThreadMessage(message);
    // WM_QUIT makes GetMessageW return 0 and carries the posted exit code in wParam.
    return static_cast<int>(message.wParam);
}

}  // namespace ui::win32
