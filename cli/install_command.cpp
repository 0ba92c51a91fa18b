#include "cli/commands.h"

namespace cli {

void AddInstallCommand(CLI::App&) {}

}  // namespace cli
