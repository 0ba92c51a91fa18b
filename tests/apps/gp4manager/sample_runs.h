#pragma once

// Runs as a record lists them, for the manager window's tests.

#include "game/installed.h"
#include "game/uninstall.h"

#include <optional>
#include <string>
#include <vector>

namespace test_support {

game::Overrider By(int number, const std::string& title);

game::InstalledEntry Entry(const std::string& name, bool added, const std::string& source,
                           std::optional<game::Overrider> by = std::nullopt);

// A package run numbered `number`, from packNUMBER.wii, run on the
// NUMBERth of May 2024 at 17:03:12 UTC.
game::InstalledRun Package(int number, const std::string& title, std::vector<game::InstalledChange> changes,
                           bool allOverridden = false);

// Four runs: #1 'Blue liveries', team settings #2, #3 'Red liveries' that
// overrides parts of both, and #5 'Old sounds', every entry of which a
// later run wrote again.
game::InstalledList FourRuns();

// Taking #1 out, which rebuilds cars.wad with #2 and #3.
game::UninstallPlan PlanOfBlue();

}  // namespace test_support
