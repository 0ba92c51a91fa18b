#pragma once

// A game folder for the team patcher's runs, and the archive a tyre step
// leaves.

#include "patcher/team_settings.h"
#include "platform/message_sink.h"
#include "platform/rollback_journal.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// `wad` as the tyre step leaves it: the four tyre records of `settings` laid
// over the collision mesh whose data begins at `meshAt`.
Bytes WithTyreRecords(Bytes wad, std::size_t meshAt, const patcher::TeamSettings& settings);

// The files `writes` are for, in the order of their first write.
std::vector<std::filesystem::path> PlannedFiles(const platform::InPlaceWrites& writes);

// Makes `writes` in files of `folder` as a run makes them, under the
// folder's lock.
void WriteAll(const std::filesystem::path& folder, const platform::InPlaceWrites& writes);

// A game folder with GP4.exe, cars.wad (a collision mesh among other
// entries) and f1gstate.sav, as a fresh install after one run of the game.
struct FakeGame {
    explicit FakeGame(std::uint8_t gameExeVersion);

    TempFolder folder;
    std::filesystem::path exe, wad, save;
    Bytes exeBytes, wadBytes, saveBytes;  // as laid down
    std::size_t meshDataOffset = 0;       // where the collision mesh's data begins

    // The path box's text for this game's executable.
    std::string ExeText() const { return exe.string(); }
};

}  // namespace test_support
