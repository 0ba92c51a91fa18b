#pragma once

// The main of a Qt window program: the application with its title, the
// window logic `Form` over Qt's controls and desktop, and the message loop.

#include "ui/handler_guard.h"
#include "ui/qt/qt_desktop.h"
#include "ui/qt/qt_factory.h"
#include "ui/qt/windows_font.h"

#include <QApplication>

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
        Form form(factory, desktop);
        factory.ShowWindow();
        status = QApplication::exec();
    });
    return status;
}

}  // namespace ui::qt
