#include "ui/open_dialog.h"

#include <optional>

namespace ui {

bool TOpenDialog::Execute(Desktop& desktop) {
    const std::optional<std::string> chosen = desktop.ChooseFileToOpen(*this);
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

}  // namespace ui
