#pragma once

// What a window asks of the system around it: boxes that talk to the user,
// the system's choosers, ending the program and starting another. Each
// backend makes it real; tests give the window logic a fake that answers.
// Texts are UTF-8.

#include "platform/message_sink.h"
#include "ui/geometry.h"

#include <optional>
#include <string>

namespace ui {

class OpenDialog;

class Desktop {
public:
    virtual ~Desktop() = default;

    // A plain modal box: the text, one OK button, the program's title.
    virtual void ShowMessage(const std::string& text) = 0;
    // The same with Yes and No, No being the default; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // The standard error box that an error inside a handler ends in.
    virtual void ShowError(const std::string& text) = 0;

    // The system's folder chooser, opened on the folder `start` (a path
    // text), with `prompt` saying what to choose; the folder chosen, or
    // nothing when the user cancels.
    virtual std::optional<std::string> ChooseFolder(const std::string& prompt, const std::string& start) = 0;
    // The system's open-file dialog with the dialog's filter, opened at its
    // initial folder; the file confirmed, or nothing when the user cancels.
    virtual std::optional<std::string> ChooseFileToOpen(const OpenDialog& dialog) = 0;

    // The size of the screen's area that windows may take: the screen
    // without the panels and task bars that stay on it.
    virtual Size AvailableArea() = 0;

    // Ends the program at once with `status`. A fake returns, and the caller
    // then stops what it is doing.
    virtual void EndProgram(int status) = 0;
    // Opens `command` through the system's shell, with the main window as
    // owner, without waiting. A command that cannot be started throws an
    // error whose text names it and gives the system's reason.
    virtual void StartProgram(const std::string& command) = 0;
};

// A core run's plain messages, each in the desktop's message box.
class DesktopMessages : public platform::MessageSink {
public:
    explicit DesktopMessages(Desktop& desktop) : desktop_(desktop) {}
    void Show(const std::string& text) override { desktop_.ShowMessage(text); }

private:
    Desktop& desktop_;
};

}  // namespace ui
