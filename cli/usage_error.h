#pragma once

// How gp4mod reports wrong usage: "gp4mod COMMAND: what is wrong", naming
// the command the words reached and any word it does not know, then where
// its help is.

#include "cli/exit_status.h"

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// The lines for stderr for `error`, raised while `app` parsed its words.
std::string UsageErrorText(CLI::App& app, const CLI::ParseError& error);

}  // namespace cli
