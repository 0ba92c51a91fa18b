#pragma once

// A Wine prefix whose registry records the game's folder, for the commands
// that take the game from the registry when none is named; and a folder
// read back whole, to show that a run changed nothing.

#include "tests/support/temp_folder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace test_support {

// Writes the system.reg of the Wine prefix `prefix`, whose game key holds
// `directory` as its Directory (the key without the value when there is
// none).
void WriteGameRegistry(const std::filesystem::path& prefix, const std::optional<std::string>& directory);

// Every file below `folder`, by its path relative to it, with its bytes.
std::map<std::string, Bytes> ReadTree(const std::filesystem::path& folder);

}  // namespace test_support
