#include "ui/handler_guard.h"

#include <exception>
#include <utility>

namespace ui {

bool RunGuarded(Desktop& desktop, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        desktop.ShowError(error.what());
    } catch (...) {
        desktop.ShowError("Unknown error");
    }
    return false;
}

std::function<void()> Guarded(Desktop& desktop, std::function<void()> handler) {
    return [&desktop, handler = std::move(handler)] { RunGuarded(desktop, handler); };
}

}  // namespace ui
