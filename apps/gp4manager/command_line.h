#pragma once

// What gp4manager's command line asks: the window over the game folder it
// names, or over the registered one when it names none, or a text for a
// shell (the usage, the version).

#include <optional>
#include <string>
#include <vector>

namespace gp4manager {

struct CommandLine {
    enum class Asks {
        Window,
        Help,
        Version,
        // The usage is wrong: `problem` says how.
        WrongUsage,
    };
    Asks asks = Asks::Window;
    std::optional<std::string> gameFolder;
    std::string problem;
};

// `arguments` without the program's name, UTF-8. Options take only the
// "-"/"--" form, so that a folder such as "/home/me/gp4" is a folder on
// Windows too; "--" ends them.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// The usage and what the program does, for --help and after a wrong usage.
extern const char* const kUsage;

}  // namespace gp4manager
