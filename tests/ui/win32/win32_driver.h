#pragma once

// Acting on the Win32 windows as a user does, through the messages the
// system sends for a click or a key, and reading back what they show.

#include "ui/geometry.h"
#include "ui/win32/win32_control.h"
#include "ui/win32/win32_factory.h"

#include <windows.h>

#include <functional>
#include <string>

namespace test_support {

// Runs the messages waiting for this thread, as the message loop would.
void Pump();
// Runs the messages as they come until `done` holds, for five seconds at
// most; whether it held.
bool PumpUntil(const std::function<bool()>& done);

// A left click in the middle of `window`'s client area, or at `at`.
void Click(HWND window);
void ClickAt(HWND window, POINT at);
// The user picks row `row` of a list box with the mouse.
void PickRow(HWND list, int row);
// Runs the messages until a control of `window` has the keyboard's focus,
// for two seconds at most; false when none got it.
bool WaitForFocus(HWND window);
// Presses and releases `key` (a virtual key code) where the focus is.
void PressKey(WPARAM key);
// Replaces the text of an edit field key by key.
void Type(HWND edit, const std::string& text);

// Acts on the next dialog box of this thread (a message box, the open-file
// dialog, the folder chooser) once it is open, as the user would: `act`
// gets the box and answers it. The box is looked for every 50 ms while the
// dialog's own message loop runs, for five seconds at most.
void WhenDialogOpens(std::function<void(HWND dialog)> act);
// Presses a button of a dialog box (IDOK, IDCANCEL, IDYES...).
void PressDialogButton(HWND dialog, int button);

ui::Rect RectOf(HWND window);
ui::Size ClientSizeOf(HWND window);
std::string TextOf(HWND window);

// The control named `name` as the backend class `Control`, whose handles
// reach its parts (a list box's list, a path box's edit field).
template <typename Control = ui::win32::Win32Handle>
Control& ControlOf(const ui::win32::Win32ControlFactory& factory, const std::string& name) {
    return dynamic_cast<Control&>(factory.Find(name));
}
inline HWND HandleOf(const ui::win32::Win32ControlFactory& factory, const std::string& name) {
    return factory.Find(name).Handle();
}

}  // namespace test_support
