/*
 * Passes itself to the desktop's chooser and takes over the answer only when there is one.
 */
#include "ui/open_dialog.h"

#include <optional>

namespace ui {

bool OpenDialog::Execute(Desktop& desktop) {
    const std::optional<std::string> chosen = desktop.ChooseFileToOpen(*this);
    if (!chosen) return false;
    fileName = *chosen;
    return true;
}

}  // namespace ui
