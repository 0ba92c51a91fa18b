#pragma once

// Each subcommand of gp4mod registers itself on the application. A command's
// callback throws on failure; main turns that into the error text on stderr
// and exit status 1. Wrong usage is CLI11's and exits with 2.

#include <CLI/CLI.hpp>

namespace cli {

void AddInstallCommand(CLI::App& app);
void AddInstalledCommand(CLI::App& app);
void AddUninstallCommand(CLI::App& app);
void AddApplyCommand(CLI::App& app);
void AddWadCommand(CLI::App& app);
void AddPackageCommand(CLI::App& app);
void AddCarCommand(CLI::App& app);
void AddSaveCommand(CLI::App& app);
void AddRestoreCommand(CLI::App& app);
void AddSnapshotCommand(CLI::App& app);

}  // namespace cli
