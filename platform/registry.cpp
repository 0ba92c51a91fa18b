#include "platform/registry.h"

namespace platform {

// Placeholder until the Wine hive reader lands: the key never opens.
MachineText ReadMachineText(std::string_view, std::string_view) { return {}; }

}  // namespace platform
