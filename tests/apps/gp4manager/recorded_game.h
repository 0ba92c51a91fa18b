#pragma once

// A game folder whose record holds packages installed through the game
// room, for the real windows' uninstall: and the archives as installing some
// of those packages, in order, into the game as shipped leaves them.

#include "fixtures/bytes.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test_support {

using Archives = std::map<std::string, fixtures::Bytes>;

// Lays the shipped cars.wad and sounds.wad into `game`, three packages that
// overlap into `packs`, and installs the packages `which` (0-based) one run
// each, in that order.
void InstallRecorded(const std::filesystem::path& game, const std::filesystem::path& packs,
                     const std::vector<std::size_t>& which);

// The .wad archives of `game`, by name.
Archives ArchivesOf(const std::filesystem::path& game);

// The archives as installing `which` one by one into a fresh shipped game
// leaves them.
Archives ArchivesInstalling(const std::vector<std::size_t>& which);

}  // namespace test_support
