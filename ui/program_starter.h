#pragma once

// The program starter: holds a command and opens it through the desktop,
// without waiting for it; a command that cannot be started throws, as the
// desktop's StartProgram does.

#include "ui/desktop.h"

#include <string>

namespace ui {

class ProgramStarter {
public:
    explicit ProgramStarter(Desktop& desktop) : desktop_(desktop) {}

    // The command as UTF-8 text, handed to the desktop as it was given.
    const std::string& Command() const { return command_; }
    void SetCommand(const std::string& command) { command_ = command; }
    void Execute() const { desktop_.StartProgram(command_); }

private:
    Desktop& desktop_;
    std::string command_;
};

}  // namespace ui
