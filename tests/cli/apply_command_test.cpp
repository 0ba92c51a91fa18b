// gp4mod apply, run as a program on a fake game folder.

#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "fixtures/package_file.h"
#include "fixtures/settings_file.h"
#include "fixtures/wad_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/registered_game.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

#ifdef _WIN32
#include <windows.h>
#endif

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
                             // cars.wad.orig, which the record keeps once a run writes cars.wad, is a kept copy.
                             (c.mesh ? std::string() : test_support::NoSnapshotNote(game.folder.path().string())) + c.closing}));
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

// A file that is not the game's is refused before anything is written, by
// apply and by save fix alike, with what it is instead: a real executable
// where the save goes, an archive, a kept copy and a text file, each where
// another file is meant.
TEST(Gp4modApply, FilesThatAreNotTheGamesAreRefusedAndEveryFileStaysAsItWas) {
    const Bytes readme = test_support::ToBytes(std::string(
        "Classic liveries for the 2001 season.\r\n\tInstall with Gridmender, then start the game.\r\n").append(600, '~'));
    struct Case {
        const char* what;
        std::function<std::vector<std::string>(const FakeGame&, const TempFolder&)> arrange;  // the arguments
        std::string refused;  // "@" stands for the game's folder
        bool inWork = false;  // "@" stands for the work folder
    };
    const auto apply = [](const std::string& settings, const std::filesystem::path& exe) {
        return std::vector<std::string>{"apply", settings, "--exe", exe.string()};
    };
    std::vector<Case> cases = {
        {"an archive as the executable",
         [&](const FakeGame& g, const TempFolder& w) { return apply((w / "classic.car").string(), g.wad); },
         "@/cars.wad: is a WAD archive of 3 entries, not a Windows executable; nothing was written"},
        {"text as the executable",
         [&](const FakeGame& g, const TempFolder& w) {
             return apply((w / "classic.car").string(), g.folder.Write("readme.exe", readme));
         },
         "@/readme.exe: is text, not a Windows executable; nothing was written"},
        {"the save as the executable",
         [&](const FakeGame& g, const TempFolder& w) { return apply((w / "classic.car").string(), g.save); },
         "@/f1gstate.sav: is not a Windows executable (it does not begin with an MZ header); nothing was written"},
        {"a kept copy as the executable",
         [&](const FakeGame& g, const TempFolder& w) {
             return apply((w / "classic.car").string(), g.folder.Write("GP4.exe.orig", g.exeBytes));
         },
         "@/GP4.exe.orig: is a copy that a tool keeps (its name ends in .orig), not the game's executable; nothing "
         "was written"},
        {"text as GP4.exe, which takes the brand",
         [&](const FakeGame& g, const TempFolder& w) {
             const auto other = g.folder.Write("GP4 modded.exe", g.exeBytes);
             g.folder.Write("GP4.exe", readme);
             return apply((w / "classic.car").string(), other);
         },
         "@/GP4.exe: is text, not a Windows executable; nothing was written"},
        {"an executable as the save",
         [&](const FakeGame& g, const TempFolder& w) {
             g.folder.Write("f1gstate.sav", fixtures::FakeExecutable(102, 97000));
             return apply((w / "classic.car").string(), g.exe);
         },
         "@/f1gstate.sav: is a Windows executable, not a game save; nothing was written"},
        {"an archive as the save",
         [&](const FakeGame& g, const TempFolder& w) {
             g.folder.Write("f1gstate.sav", fixtures::MakeWad({{"a.dat", fixtures::Pattern(97000, 3)}}));
             return apply((w / "classic.car").string(), g.exe);
         },
         "@/f1gstate.sav: is a WAD archive of 1 entry, not a game save; nothing was written"},
        {"text as the settings file",
         [&](const FakeGame& g, const TempFolder& w) { return apply(w.Write("readme.car", readme).string(), g.exe); },
         "@/readme.car: is text, not a team settings file: its first 556 bytes hold only printable characters, "
         "line ends and tabs, where a settings file holds binary values",
         true},
        {"save fix of the executable",
         [](const FakeGame& g, const TempFolder&) { return std::vector<std::string>{"save", "fix", g.exe.string()}; },
         "@/GP4.exe: is a Windows executable, not a game save; nothing was written"},
        {"save fix of an archive",
         [](const FakeGame& g, const TempFolder&) { return std::vector<std::string>{"save", "fix", g.wad.string()}; },
         "@/cars.wad: is a WAD archive of 3 entries, not a game save; nothing was written"},
        {"save fix of a kept copy of the save",
         [](const FakeGame& g, const TempFolder&) {
             return std::vector<std::string>{"save", "fix", g.folder.Write("f1gstate.sav.bak", g.saveBytes).string()};
         },
         "@/f1gstate.sav.bak: is a copy that a tool keeps (its name ends in .bak), not the game's save; nothing was "
         "written"},
        {"save fix of a kept copy of an archive",
         [](const FakeGame& g, const TempFolder&) {
             return std::vector<std::string>{"save", "fix", g.folder.Write("tracks.wad.orig", g.wadBytes).string()};
         },
         "@/tracks.wad.orig: is a copy that a tool keeps (its name ends in .orig), not the game's save; nothing was "
         "written"},
    };
#ifdef _WIN32
    // This very program: an executable as the system and the linker make it.
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    const Bytes program = ReadAll(std::filesystem::path(self));
    cases.push_back({"this program as the save",
                     [&](const FakeGame& g, const TempFolder& w) {
                         g.folder.Write("f1gstate.sav", program);
                         return apply((w / "classic.car").string(), g.exe);
                     },
                     "@/f1gstate.sav: is a Windows executable, not a game save; nothing was written"});
    cases.push_back({"save fix of this program",
                     [&](const FakeGame& g, const TempFolder&) {
                         return std::vector<std::string>{"save", "fix", g.folder.Write("gp4.exe", program).string()};
                     },
                     "@/gp4.exe: is a Windows executable, not a game save; nothing was written"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGame game(102);
        TempFolder work;
        // Its team 2 names a tyre brand, so that GP4.exe takes one.
        work.Write("classic.car", fixtures::SampleFixedSettingsFile(false));
        const auto arguments = c.arrange(game, work);
        const auto gameBefore = test_support::ReadTree(game.folder.path());
        const auto workBefore = test_support::ReadTree(work.path());
        const std::string refused = test_support::AtFolder(c.refused, c.inWork ? work.path() : game.folder.path());
        EXPECT_EQ(test_support::RunGp4mod(work.path(), arguments), (Gp4modRun{1, "", "gp4mod: " + refused + "\n"}));
        EXPECT_EQ(test_support::ReadTree(game.folder.path()), gameBefore);
        EXPECT_EQ(test_support::ReadTree(work.path()), workBefore);
    }
}

// An apply is recorded with the package installs, in their numbering,
// titled by the settings files' names, and uninstall takes it out again
// between them, leaving what the packages alone leave.
TEST(Gp4modApply, IsRecordedAndTakenOutLikeAPackage) {
    const auto run = [](const TempFolder& work, const FakeGame& game, bool apply) {
        if (apply) {
            EXPECT_EQ(RunApply(work, {"classic.car", "v3.car", "--exe", game.ExeText()}).status, 0);
        }
        EXPECT_EQ(test_support::RunGp4mod(work.path(), {"install", "blue.wii", "--game", game.folder.path().string()}).status, 0);
    };
    const auto prepare = [](const TempFolder& work) {
        work.Write("classic.car", fixtures::SampleFixedSettingsFile(true));
        work.Write("v3.car", fixtures::SampleVersion3SettingsFile());
        work.Write("body.gpx", fixtures::Pattern(64, 9));
        work.Write("blue.wii", fixtures::MakePackage({"Blue", "me", {{"cars.wad", {{"body.gpx", "car_ferrari_body.gpx"}}}}, ""}));
    };
    FakeGame game(102);
    TempFolder work;
    prepare(work);
    run(work, game, true);

    const Gp4modRun listed = test_support::RunGp4mod(work.path(), {"installed", game.folder.path().string()});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.rfind("#1 classic.car, v3.car  (team settings, ", 0), 0u) << listed.out;
    EXPECT_NE(listed.out.find("\n  GP4.exe: "), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(" of car_collision_mesh.ct"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\n#2 Blue  (blue.wii, "), std::string::npos) << listed.out;
    const auto json =
        nlohmann::json::parse(test_support::RunGp4mod(work.path(), {"installed", "--json", game.folder.path().string()}).out);
    ASSERT_EQ(json["packages"].size(), 2u);
    EXPECT_EQ(json["packages"][0]["number"], 1);
    EXPECT_EQ(json["packages"][0]["kind"], "settings");
    EXPECT_EQ(json["packages"][0]["title"], "classic.car, v3.car");
    EXPECT_EQ(json["packages"][1]["kind"], "package");

    const Gp4modRun out =
        test_support::RunGp4mod(work.path(), {"uninstall", "1", "--game", game.folder.path().string()});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_NE(out.out.find("GP4.exe: written back in place"), std::string::npos) << out.out;
    FakeGame reference(102);
    TempFolder referenceWork;
    prepare(referenceWork);
    run(referenceWork, reference, false);
    EXPECT_TRUE(SameBytes(ReadAll(reference.exe), ReadAll(game.exe)));
    EXPECT_TRUE(SameBytes(ReadAll(reference.wad), ReadAll(game.wad)));
    // The save's tyre codes are as shipped again; its checksum is renewed.
    const Bytes save = ReadAll(game.save), shipped = ReadAll(reference.save);
    EXPECT_TRUE(SameBytes(Bytes(shipped.begin(), shipped.end() - 4), Bytes(save.begin(), save.end() - 4)));
}
