#include "ui/qt/windows_font.h"

#include <QFont>
#include <QStringList>

namespace ui::qt {

void SubstituteWindowsFonts() {
    QFont::insertSubstitutions("MS Sans Serif", {"Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans"});
}

}  // namespace ui::qt
