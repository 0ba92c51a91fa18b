#pragma once

// "-" as an output: standard output where a command writes one file, and
// refused where a command needs a real file or folder.

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

namespace cli {

inline bool IsStandardOutput(std::string_view path) { return path == "-"; }

// Refuses "-" for an argument that must name `what` ("a folder", "a game
// file"); a file really named "-" is reached as ./-.
CLI::Validator NotStandardOutput(const std::string& what);

}  // namespace cli
