#pragma once

// The subcommands of gp4mod wad that have a file of their own.

#include <CLI/CLI.hpp>

namespace cli {

void AddWadExtractCommand(CLI::App& wad);
void AddWadDiffCommand(CLI::App& wad);

}  // namespace cli
