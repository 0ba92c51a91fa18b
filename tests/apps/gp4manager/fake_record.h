#pragma once

// A record of installs for the manager window's tests: it answers from
// what the test laid in it and notes what the window asked of it.

#include "apps/gp4manager/game_record.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

class FakeRecord : public gp4manager::GameRecord {
public:
    game::InstalledList Read(const game::GameFolder& folder, platform::MessageSink& messages) override;
    std::vector<game::ArchiveLook> LookAtArchives(const game::GameFolder& folder) override;
    game::UninstallPlan Plan(const game::GameFolder& folder, const game::InstalledList& list, int number) override;
    game::UninstallPlan Uninstall(const game::GameFolder& folder, int number, installer::ProgressSink& progress,
                                  platform::MessageSink& messages) override;

    // What Read gives; after an uninstall that went through, `afterUninstall`.
    game::InstalledList list;
    std::optional<game::InstalledList> afterUninstall;
    std::vector<game::ArchiveLook> archives;
    // A message the next Read passes on, as one of a recovery.
    std::optional<std::string> recoveryMessage;
    // What Read throws (another run holds the folder...).
    std::optional<std::string> readFailure;
    // The refusal Plan throws, as the record words it.
    std::optional<std::string> refusal;
    // The failure Uninstall throws once it has stepped the meter.
    std::optional<std::string> uninstallFailure;
    // The plan Plan and Uninstall give.
    game::UninstallPlan plan;

    // What the window asked.
    std::vector<std::filesystem::path> reads;
    std::vector<int> planned, uninstalled;
    // The meter's value at each step of the uninstall, as the window's
    // meter showed it.
    int maximumSet = 0;
    int steps = 0;
};

}  // namespace test_support
