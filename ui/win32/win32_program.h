#pragma once

// The main of a Win32 window program: the window logic `Form` over the
// system's controls and desktop, and the message loop until the window
// goes.

#include "ui/handler_guard.h"
#include "ui/win32/win32_desktop.h"
#include "ui/win32/win32_factory.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace ui::win32 {

// Hands one message of the thread on: a key first as a dialog takes it
// (Tab and Shift+Tab move the focus through the controls, Return presses
// the focused button or picks the focused list's row, Space presses the
// focused button), the rest to its window.
void DispatchThreadMessage(MSG& message);

// Runs the thread's messages until the program's window is gone; the exit
// status it posted.
int RunMessageLoop();

template <typename Form>
int RunProgram(const std::string& title) {
    // The dialogs and the picture decoder use COM.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Win32ControlFactory factory;
    Win32Desktop desktop(title, [&factory] { return factory.WindowHandle(); });
    int status = 1;
    // Handlers catch their own errors; this catches what escapes the loop.
    RunGuarded(desktop, [&] {
        // The program's folder is the working folder it starts in, taken
        // once: a dialog may change the working folder later.
        Form form(factory, desktop, std::filesystem::current_path());
        factory.ShowWindow();
        status = RunMessageLoop();
    });
    return status;
}

}  // namespace ui::win32
