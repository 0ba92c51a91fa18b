#pragma once

// The program starter: holds a command and opens it through the desktop,
// without waiting for it and without reporting a failure to start.

#include <QString>

#include <functional>

namespace ui {

class ProgramStarter {
public:
    QString Command() const { return command_; }
    void SetCommand(const QString& command) { command_ = command; }
    void Execute() const;

private:
    QString command_;
};

// Tests see here what would be started; an empty function brings back the
// desktop.
void SetProgramOpenerForTest(std::function<void(const QString& command)> opener);

}  // namespace ui
