/*
 * Keeps one opener function for the whole process, which a test sets and an empty function clears.
 */
#include "ui/program_starter.h"

#include "platform/desktop_open.h"

namespace ui {

namespace {
// A static inside a function is built on the first call, so the opener exists however early it is
// set.
std::function<void(const std::string&)>& TestOpener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}
}  // namespace

void SetProgramOpenerForTest(std::function<void(const std::string& command)> opener) {
    TestOpener() = std::move(opener);
}

void ProgramStarter::Execute() const {
    if (TestOpener()) {
        TestOpener()(command_);
        return;
    }
    platform::OpenThroughDesktop(command_);
}

}  // namespace ui
