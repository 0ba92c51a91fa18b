#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The desktop could not open a command; the text names the command and
// gives the system's reason, as the user is to read it.
class CannotOpenThroughDesktop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens `command` (UTF-8 text) as a file through the desktop, without a
// shell and without waiting. A command that cannot be opened throws
// CannotOpenThroughDesktop.
// On Windows: the shell's "open" verb, with `owner` (a window handle, or
// none) as the window that owns what the shell shows. On Linux: a command ending in .exe,
// .bat or .com goes to wine when wine is on PATH, anything else to xdg-open,
// as the program's one argument, in a process of its own that this one
// never waits for. A Windows path of an existing file is handed over as its
// native path; any other text (a URL, a name that matches no file) as it is,
// except that a leading "-" gets "./" so that it never reads as an option.
void OpenThroughDesktop(std::string_view command, void* owner = nullptr);

// What `command` opens, as a person reads it: the full native path of the
// file it names when there is one (relative to `base`, or to the working
// folder when `base` is empty), else the text as it is.
std::string DesktopTarget(std::string_view command, const std::filesystem::path& base = {});

}  // namespace platform
