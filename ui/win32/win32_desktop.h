#pragma once

// The desktop of the Win32 windows: the system's message boxes (only a close
// button, wide enough for their title, over the window or else in the
// middle of the screen), folder
// chooser and open-file dialog, the program's end, and the shell's opener
// with the main window as owner.

#include "ui/desktop.h"

#include <windows.h>

#include <functional>
#include <string>

namespace ui::win32 {

class Win32Desktop : public Desktop {
public:
    // Boxes carry `title`; they and the dialogs belong to the window that
    // `owner` gives when they open (none before the window exists).
    Win32Desktop(std::string title, std::function<HWND()> owner);

    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void ShowError(const std::string& text) override;
    std::optional<std::string> ChooseFolder(const std::string& prompt, const std::string& start) override;
    std::optional<std::string> ChooseFileToOpen(const OpenDialog& dialog) override;
    // In the forms' pixels at the window's DPI.
    Size AvailableArea() override;
    void EndProgram(int status) override;
    void StartProgram(const std::string& command) override;

private:
    int Box(const std::string& text, UINT kind) const;

    std::wstring title_;
    std::function<HWND()> owner_;
};

// How wide a message box must be for a title bar that shows all of `title`.
int BoxWidthForTitle(const std::wstring& title);

// A filter of the forms ("GP4 exe file|*.exe") as the open-file dialog takes
// it: every "|" a NUL, and two NULs at the end.
std::wstring DialogFilter(const std::string& filter);

}  // namespace ui::win32
