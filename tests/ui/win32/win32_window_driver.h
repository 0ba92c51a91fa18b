#pragma once

// The window driver over the system's own controls: clicks and keys as the
// messages the system sends for them, the boxes answered the same way.

#include "tests/ui/window_driver.h"
#include "ui/win32/win32_factory.h"

namespace test_support {

// The controls of the window that `driver`, the one MakeWindowDriver
// gives, shows, for what only the system's controls have to show.
const ui::win32::Win32ControlFactory& Win32ControlsOf(const WindowDriver& driver);

}  // namespace test_support
