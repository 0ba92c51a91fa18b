#include "ui/error_box.h"

#include "ui/ansi_text.h"

#include "ui/message_box.h"

#include <exception>

namespace ui {

void ShowError(const QString& text, QWidget* parent) {
    PresentBox({BoxKind::Error, ApplicationTitle(), text}, parent);
}

bool RunGuarded(const std::function<void()>& body, QWidget* parent) {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        // Error texts carry file paths, which are native (local 8-bit) text.
        ShowError(FromSystemText(error.what()), parent);
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"), parent);
    }
    return false;
}

}  // namespace ui
