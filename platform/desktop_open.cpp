#include "platform/desktop_open.h"

#include <iostream>
#include <string>

namespace platform {

// Placeholder until the desktop opener lands.
void OpenThroughDesktop(std::string_view command) {
    std::cerr << "not started (no desktop opener yet): " << std::string(command) << '\n';
}

}  // namespace platform
