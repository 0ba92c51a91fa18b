#pragma once

// What the Gridmender window tests of both toolkits install, and the same
// install through the core alone, to compare the game files with.

#include "fixtures/bytes.h"
#include "fixtures/settings_file.h"
#include "game/settings_run.h"
#include "patcher/exe_patch_map.h"
#include "patcher/team_settings.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/same_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace test_support {

// A versioned settings file that changes all three game files: camera 2,
// team 2's tyre type (Michelin, so the save and the brand change) and the
// tyre positions in cars.wad.
inline Bytes SettingsForEveryGameFile() {
    fixtures::HeaderMasks masks;
    masks.camera = 2;
    masks.tyreType = 2;
    masks.carItem = 8;
    return fixtures::ByteWriter()
        .Raw(fixtures::VersionedHeader(3, masks))
        .Raw(fixtures::Pattern(20, 5))
        .U32(1)  // team 2 runs Michelin
        .Raw(fixtures::Pattern(48, 6))
        .bytes();
}

// Loads `settingsFile` (one of `listed` files) and patches `game` with it
// through the core alone, as the window's Install does.
inline void InstallThroughTheCore(const std::string& settingsFile, std::size_t listed, const FakeGame& game) {
    patcher::TeamSettings model;
    RecordingSink messages;
    patcher::LoadTeamSettings(model, settingsFile, listed, messages);
    game::ApplyTeamSettings(game.ExeText(), settingsFile, model, messages);
}

// The three game files of `actual` hold the bytes of `expected`'s.
inline void ExpectSameGameFiles(const FakeGame& expected, const FakeGame& actual) {
    EXPECT_TRUE(SameBytes(ReadAll(expected.exe), ReadAll(actual.exe))) << "GP4.exe";
    EXPECT_TRUE(SameBytes(ReadAll(expected.wad), ReadAll(actual.wad))) << "cars.wad";
    EXPECT_TRUE(SameBytes(ReadAll(expected.save), ReadAll(actual.save))) << "f1gstate.sav";
}

}  // namespace test_support
