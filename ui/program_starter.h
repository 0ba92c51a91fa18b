#pragma once

// The program starter: holds a command and opens it through the desktop,
// without waiting for it and without reporting a failure to start.

#include <functional>
#include <string>

namespace ui {

class ProgramStarter {
public:
    // The command's bytes, handed to the desktop exactly as they were given.
    const std::string& Command() const { return command_; }
    void SetCommand(const std::string& command) { command_ = command; }
    void Execute() const;

private:
    std::string command_;
};

// Tests see here what would be started; an empty function brings back the
// desktop.
void SetProgramOpenerForTest(std::function<void(const std::string& command)> opener);

}  // namespace ui
