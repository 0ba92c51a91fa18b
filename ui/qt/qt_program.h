#pragma once

// The main of a Qt window program: the application with its title, the
// window logic `Form` over Qt's controls and desktop, and the message loop.

#include "ui/handler_guard.h"
#include "ui/qt/qt_desktop.h"
#include "ui/qt/qt_factory.h"
#include "ui/qt/windows_font.h"

#include <QApplication>

#include <filesystem>
#include <string>

namespace ui::qt {

template <typename Form>
int RunProgram(int argc, char** argv, const std::string& title) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(title));
    SubstituteWindowsFonts();
    QtControlFactory factory;
    QtDesktop desktop(title, [&factory] { return factory.WindowWidget(); });
    int status = 1;
    // Handlers catch their own errors; this catches what escapes the loop.
    RunGuarded(desktop, [&] {
        // The program's folder is the working folder it starts in, taken
        // once: a dialog may change the working folder later.
        Form form(factory, desktop, std::filesystem::current_path());
        factory.ShowWindow();
        status = QApplication::exec();
    });
    return status;
}

}  // namespace ui::qt
