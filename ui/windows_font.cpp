/*
 * Registers the families Qt tries, in order, when MS Sans Serif is missing.
 */
#include "ui/windows_font.h"

#include <QFont>
#include <QStringList>

namespace ui {

void SubstituteWindowsFonts() {
    QFont::insertSubstitutions("MS Sans Serif", {"Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans"});
}

}  // namespace ui
