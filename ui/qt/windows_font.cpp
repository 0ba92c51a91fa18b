#include "ui/qt/windows_font.h"

#include <QFont>
#include <QStringList>

namespace ui::qt {

void SubstituteWindowsFonts() {
    // Liberation Sans first: the test command installs it, so that every
    // machine that runs the tests draws the same; it has Arial's metrics.
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "Microsoft Sans Serif", "Nimbus Sans"});
}

}  // namespace ui::qt
