// packsmith: installs the mod package chosen from the working folder into
// the game's archives.

#include "installer/installer_window.h"
#include "ui/error_box.h"
#include "ui/message_box.h"
#include "ui/windows_font.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ui::SetApplicationTitle("Packsmith");
    ui::SubstituteWindowsFonts();
    int status = 1;
    // Handlers catch their own errors; this catches what escapes the loop.
    ui::RunGuarded([&] {
        installer::Tmainform mainform;
        mainform.show();
        status = QApplication::exec();
    });
    return status;
}
