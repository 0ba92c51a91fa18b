/*
 * Runs handlers so that what they throw ends as a text in the desktop's error box and a false
 * result. The wrapper made for events goes through the same function and drops that result.
 */
#include "ui/handler_guard.h"

#include "platform/file_error.h"

#include <exception>
#include <string>
#include <utility>

namespace ui {

bool RunGuarded(Desktop& desktop, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const platform::FileError& error) {
        // Refused for lack of rights: what to do about it comes along.
        desktop.ShowError(platform::IsAccessDenied(error)
                              ? std::string(error.what()) + "\n\n" + platform::AccessDeniedAdvice()
                              : std::string(error.what()));
    } catch (const std::exception& error) {
        desktop.ShowError(error.what());
    } catch (...) {
        desktop.ShowError("Unknown error");
    }
    return false;
}

// The wrapper owns the handler but only refers to the desktop, which must outlive it.
std::function<void()> Guarded(Desktop& desktop, std::function<void()> handler) {
    return [&desktop, handler = std::move(handler)] { RunGuarded(desktop, handler); };
}

}  // namespace ui
