// gp4mod apply, run as a program on a fake game folder.

#include "fixtures/bytes.h"
#include "fixtures/settings_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/support/patcher_fixture.h"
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
    EXPECT_EQ(o.err, "");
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
// final one.
TEST(Gp4modApply, MessagesOfTheRunComeBeforeTheFinalOne) {
    const std::string noMesh =
        "Impossible to find car_collision_mesh.ct in the wad.\r\n\r\nTyre Positions won't be updated.\n";
    struct Case {
        const char* what;
        std::uint8_t gameExeVersion;
        bool save;
        std::string stepMessage;
    } cases[] = {
        {"unknown version", 5, true, "Sorry but you are using an unknown version of GP4\n"},
        {"no save", 102, false,
         "F1gstate.sav file havn't been found. Tyre brands won't be updated\r\n\r\nYou have to run GP4 once to be "
         "able to update tyre brands.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGame game(c.gameExeVersion);
        fixtures::Put(game.wadBytes, 4 + 136 + 20, test_support::ToBytes("X"));  // car_collision_mesh.cX
        game.folder.Write("cars.wad", game.wadBytes);
        if (!c.save) std::filesystem::remove(game.save);
        TempFolder work;
        const auto settings = work.Write("classic.car", fixtures::FixedSettingsFile(556, 1));
        EXPECT_EQ(RunApply(work, {settings.string(), "--exe", game.ExeText()}),
                  (Gp4modRun{0,
                             noMesh + c.stepMessage + "Datas from " + settings.string() +
                                 " have been successfully installed.\n",
                             ""}));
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
        {"no --exe", {settings.string()}, 2, "--exe is required"},
        {"no settings file", {"--exe", game.ExeText()}, 2, "SETTINGS is required"},
    };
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
