#include "ui/program_starter.h"

#include "platform/desktop_open.h"

namespace ui {

namespace {
std::function<void(const QString&)>& TestOpener() {
    static std::function<void(const QString&)> opener;
    return opener;
}
}  // namespace

void SetProgramOpenerForTest(std::function<void(const QString& command)> opener) {
    TestOpener() = std::move(opener);
}

void ProgramStarter::Execute() const {
    if (TestOpener()) {
        TestOpener()(command_);
        return;
    }
    platform::OpenThroughDesktop(command_.toLocal8Bit().toStdString());
}

}  // namespace ui
