#include "cli/commands.h"

namespace cli {

void AddApplyCommand(CLI::App&) {}

}  // namespace cli
