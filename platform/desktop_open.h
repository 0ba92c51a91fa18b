#pragma once

#include <string_view>

namespace platform {

// Opens `command` as a file through the desktop ("open" on Windows; wine for
// .exe, .bat and .com, else xdg-open, on Linux), without a shell and without
// waiting. A failure is not reported to the caller: it is written to the
// standard error stream.
void OpenThroughDesktop(std::string_view command);

}  // namespace platform
