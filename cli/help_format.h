#pragma once

// gp4mod's --help in lines of at most 80 columns, as a terminal shows them
// and as the man page takes them: each description wrapped at a space, its
// later lines under its first.

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace cli {

inline constexpr std::size_t kHelpWidth = 80;

// `text` broken at spaces into lines of at most `width` columns where its
// words allow; its own line breaks stay.
std::string Wrapped(const std::string& text, std::size_t width);

// The formatter of every command's help.
std::shared_ptr<CLI::Formatter> WrappingHelpFormatter();

}  // namespace cli
