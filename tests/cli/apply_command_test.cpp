// gp4mod apply, run as a program on a fake game folder.

#include "fixtures/bytes.h"
#include "fixtures/settings_file.h"
#include "fixtures/wad_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/registered_game.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using fixtures::ByteWriter;
using fixtures::VersionedHeader;
using test_support::Bytes;
using test_support::FakeGame;
using test_support::Gp4modRun;
using test_support::ReadAll;
using test_support::SameBytes;
using test_support::TempFolder;

namespace {

Gp4modRun RunApply(const TempFolder& folder, std::vector<std::string> args) {
    args.insert(args.begin(), "apply");
    return test_support::RunGp4mod(folder.path(), args);
}

const std::string kFinal = "Datas from ";

}  // namespace

// Later files lie over earlier ones; every message comes out in order, the
// final one naming the last file as given.
TEST(Gp4modApply, LaysFilesOverEachOtherAndPrintsEveryMessage) {
    FakeGame game(102);
    TempFolder work;
    // The first sets team 2's tyre type to 1, the second writes rim 7 only.
    const Bytes first = ByteWriter().Raw(VersionedHeader(3, {.tyreType = 2})).U32(1).bytes();
    const Bytes second = ByteWriter().Raw(VersionedHeader(4, {.rimColor = 1 << 6})).U32(0xA1B2C3D4).bytes();
    const auto firstPath = work.Write("first.car", first);
    const auto secondPath = work.Write("second.car", second);
    std::filesystem::remove(game.save);
    const Gp4modRun o = RunApply(work, {firstPath.string(), secondPath.string(), "--exe", game.ExeText()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Datas from " + secondPath.string() + " have been successfully installed.\n");
    EXPECT_EQ(o.err, test_support::NoSnapshotNote(game.folder.path().string()));
    Bytes exe = game.exeBytes;
    fixtures::PutU32(exe, 579277, 0xA1B2C3D4);
    EXPECT_TRUE(SameBytes(exe, ReadAll(game.exe)));

    // With the save back, the tyre type of the first file reaches the brand.
    game.folder.Write("f1gstate.sav", game.saveBytes);
    const Gp4modRun again = RunApply(work, {firstPath.string(), secondPath.string(), "--exe", game.ExeText()});
    EXPECT_EQ(again.status, 0);
    const Bytes after = ReadAll(game.exe);
    EXPECT_EQ(std::string(after.begin() + 2374416, after.begin() + 2374424), "michelin");
}

// The messages of the tyre step, then of the save and brand step, then the
// final one; a skipped step gives status 3 and a closing line that counts.
TEST(Gp4modApply, MessagesOfSkippedStepsComeBeforeTheFinalOneAndSetTheStatus) {
    const std::string noMesh =
        "Impossible to find car_collision_mesh.ct in the wad.\r\n\r\nTyre Positions won't be updated.\n";
    const std::string noSave =
        "F1gstate.sav file havn't been found. Tyre brands won't be updated\r\n\r\nYou have to run GP4 once to be "
        "able to update tyre brands.\n";
    struct Case {
        const char* what;
        std::uint8_t gameExeVersion;
        bool mesh;
        bool save;
        std::string stepMessages;
        std::string closing;
    } cases[] = {
        {"no mesh, unknown version", 5, false, true, noMesh + "Sorry but you are using an unknown version of GP4\n",
         "gp4mod: apply: 2 steps were skipped, as said above; the rest was written\n"},
        {"no mesh, no save", 102, false, false, noMesh + noSave,
         "gp4mod: apply: 2 steps were skipped, as said above; the rest was written\n"},
        {"no save", 102, true, false, noSave,
         "gp4mod: apply: 1 step was skipped, as said above; the rest was written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGame game(c.gameExeVersion);
        if (!c.mesh) {
            fixtures::Put(game.wadBytes, fixtures::WadEntryAt(1) + 20, test_support::ToBytes("X"));  // car_collision_mesh.cX
            game.folder.Write("cars.wad", game.wadBytes);
        }
        if (!c.save) std::filesystem::remove(game.save);
        TempFolder work;
        const auto settings = work.Write("classic.car", fixtures::FixedSettingsFile(556, 1));
        EXPECT_EQ(RunApply(work, {settings.string(), "--exe", game.ExeText()}),
                  (Gp4modRun{3,
                             c.stepMessages + "Datas from " + settings.string() +
                                 " have been successfully installed.\n",
                             test_support::NoSnapshotNote(game.folder.path().string()) + c.closing}));
    }
}

TEST(Gp4modApply, ErrorsAndWrongUsageEndWithTheirStatus) {
    FakeGame game(102);
    TempFolder work;
    const auto settings = work.Write("classic.car", fixtures::FixedSettingsFile(556, 1));
    const auto missing = (work / "missing.car").string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;  // what stderr starts with
    } cases[] = {
        {"missing settings file", {settings.string(), missing, "--exe", game.ExeText()}, 1,
         "gp4mod: " + missing + ": file not found\n"},
        {"missing executable", {settings.string(), "--exe", (game.folder / "none.exe").string()}, 1,
         "gp4mod: " + (game.folder / "none.exe").string() + ": file not found\n"},
        {"no --exe, no game registered", {settings.string()}, 2,
         "gp4mod apply: no --exe given, and no game was found through the registry"},
        {"no settings file", {"--exe", game.ExeText()}, 2, "gp4mod apply: SETTINGS is required"},
        {"- as the executable", {settings.string(), "--exe", "-"}, 2,
         "gp4mod apply: --exe: \"-\" (standard output) cannot stand for the game executable"},
    };
    test_support::ScopedEnvironment noPrefix("WINEPREFIX", (work / "no prefix").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Gp4modRun o = RunApply(work, c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err.rfind(c.err, 0), 0u) << o.err;
        EXPECT_EQ(o.out.find(kFinal), std::string::npos);
        EXPECT_TRUE(SameBytes(game.exeBytes, ReadAll(game.exe)));
        EXPECT_TRUE(SameBytes(game.saveBytes, ReadAll(game.save)));
    }
}

// Without --exe the game is GP4.exe of the registered folder, as the patcher
// window finds it: only where GP4.exe lies.
TEST(Gp4modApply, TakesTheRegisteredGameWhenNoExeIsNamed) {
    FakeGame game(102);
    TempFolder work;
    // Team 2's tyre type 1 names a brand, so no step is skipped.
    const auto settings = work.Write("brand.car", ByteWriter().Raw(VersionedHeader(3, {.tyreType = 2})).U32(1).bytes());
    struct Case {
        const char* what;
        std::string directory;
        int status;
        std::string err;
    } cases[] = {
        {"GP4.exe in the registered folder", game.folder.path().string(), 0,
         "gp4mod: game executable from the registry: " + game.ExeText() + "\n" +
             test_support::NoSnapshotNote(game.folder.path().string())},
        {"no GP4.exe there", work.path().string(), 2,
         "gp4mod apply: no --exe given, and no game was found through the registry: the key " +
             test_support::GameKeyPlace(work / "prefix") +
             " does not open, holds no Directory, or no GP4.exe lies in that folder; name the executable with "
             "--exe\nRun gp4mod apply --help for more information.\n"},
    };
    test_support::ScopedEnvironment prefix("WINEPREFIX", (work / "prefix").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test_support::RegisteredGame registered(work / "prefix", c.directory);
        const Gp4modRun o = RunApply(work, {settings.string()});
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.out.find(kFinal) != std::string::npos, c.status == 0) << o.out;
    }
    EXPECT_FALSE(SameBytes(game.exeBytes, ReadAll(game.exe)));
}
