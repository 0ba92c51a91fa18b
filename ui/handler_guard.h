#pragma once

// Every handler's errors end in the standard error box: the error's text,
// one OK button, the program's title; a file the system refused for lack of
// rights comes with what to do about it. No exception leaves a handler.

#include "ui/desktop.h"

#include <functional>

namespace ui {

// Runs `body`; an exception it throws is shown in the desktop's error box
// and goes no further. Returns false when the body was stopped by an error.
bool RunGuarded(Desktop& desktop, const std::function<void()>& body);

// `handler` as an event that runs it guarded.
std::function<void()> Guarded(Desktop& desktop, std::function<void()> handler);

}  // namespace ui
