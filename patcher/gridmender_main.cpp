// Gridmender: applies a team settings file of the working folder to the
// installed game.

#include "patcher/ChoosePath.h"
#include "ui/message_box.h"
#include "ui/window_size.h"
#include "ui/windows_font.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ui::SetApplicationTitle("Gridmender 2.3");
    ui::SubstituteWindowsFonts();

    TForm1 Form1;
    // Centred on the screen, counting the border the way the window does.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize outer = ui::OuterSize(Form1, ui::kSizeableBorder);
        const QRect area = screen->availableGeometry();
        Form1.move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
    }
    Form1.show();
    return application.exec();
}
