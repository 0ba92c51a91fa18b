#pragma once

// The standard error box that every handler's errors end in: the error's
// text, one OK button, the program's title. No exception leaves a Qt slot.

#include <QString>

#include <functional>

class QWidget;

namespace ui {

void ShowError(const QString& text, QWidget* parent = nullptr);

// Runs `body`; an exception it throws is shown in the error box and goes no
// further. Returns false when the body was stopped by an error.
bool RunGuarded(const std::function<void()>& body, QWidget* parent = nullptr);

}  // namespace ui
