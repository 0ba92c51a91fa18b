#pragma once

// The window driver over Qt's widgets: clicks and keys through QTest, the
// boxes answered through the key events Qt gives them.

#include "tests/ui/window_driver.h"

#include <QWidget>

#include <stdexcept>
#include <string>

namespace test_support {

// The window that `driver`, the one MakeWindowDriver gives, shows, for what
// only Qt has to show.
QWidget& QtWindowOf(const WindowDriver& driver);

// The widget named `name` of that window.
template <typename Widget>
Widget& QtControlOf(const WindowDriver& driver, const std::string& name) {
    auto* widget = QtWindowOf(driver).findChild<Widget*>(QString::fromStdString(name));
    if (widget == nullptr) throw std::runtime_error("no control " + name);
    return *widget;
}

}  // namespace test_support
