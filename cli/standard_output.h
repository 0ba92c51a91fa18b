#pragma once

// "-" as a file: standard output where a command writes one file,
// standard input where it reads one archive, and refused where a command
// needs a real file or folder.

#include "platform/binary_file.h"

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

namespace cli {

inline bool IsStandardOutput(std::string_view path) { return path == "-"; }

// The file `path` names, open for reading; standard input for "-".
platform::BinaryFile OpenInput(const std::string& path);

// `path` as given, "standard input" for "-": how messages name an input.
inline std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

// Refuses "-" for an argument that must name `what` ("a folder", "a game
// file"); a file really named "-" is reached as ./-.
CLI::Validator NotStandardOutput(const std::string& what);

}  // namespace cli
