// gp4mod install, run as the shell runs it.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/registered_game.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::AtFolder;
using test_support::Bytes;
using test_support::Gp4modRun;
using test_support::ReadAll;
using test_support::ReadTree;
using test_support::RunGp4mod;
using test_support::TempFolder;
using test_support::ToBytes;

namespace {

// The archive most runs start from: one entry of 256 bytes. "new mesh", which takes its place, is
// 8 bytes, hence the "256 -> 8" in the dry runs. Where a run must not change the game, cars.wad is
// compared with these bytes.
const Bytes kCars = MakeWad({{"Car_Collision_Mesh.ct", Pattern(256, 1)}});

}  // namespace

// Runs each package for real and compares status, stdout, stderr and the bytes of cars.wad. Cases
// that succeed give 0 and the rebuilt archive, the others 1, a reason on stderr and the archive
// untouched.
TEST(InstallCommand, InstallsOrFailsWithTheRightStatusAndText) {
    struct Case {
        std::string label;
        fixtures::PackageLayout package;
        std::vector<std::string> arguments;
        Gp4modRun run;  // "@" stands for the test's folder
        Bytes carsAfter;
    };
    // The entry is spelled "car_collision_mesh.CT" here and "Car_Collision_Mesh.ct" in kCars. The
    // names must match without regard to case: the expected archive holds one entry, where a
    // case-sensitive match would have added a second.
    const fixtures::PackageLayout good{
        "Blue tyres", "me", {{"cars.wad", {{"files\\mesh.ct", "car_collision_mesh.CT"}}}}, "readme.txt"};
    // The test never writes files/gone.ct, so the source cannot be opened and stdout stops after
    // the package's title.
    const fixtures::PackageLayout missingSource{
        "Broken", "me", {{"cars.wad", {{"files\\gone.ct", "x"}}}}, ""};
    const fixtures::PackageLayout missingArchive{"No such", "me", {{"nope.wad", {}}}, ""};
    fixtures::PackageLayout followUp = good;
    // This file lies on the disk as mods/liveries/readme.txt, so the command is shown as that
    // path, in the disk's spelling. The "readme.txt" of `good` is not there in mods, and its name
    // is shown as the package gives it.
    followUp.command = "liveries\\README.TXT";
    const Case cases[] = {
        // Named as the file it would open, from the package's folder.
        {"a follow-up file", followUp, {"install", "mods/pack.wii", "--game", "game"},
         {0,
          "Package: Blue tyres\ncars.wad: 1 entry; the archive as it was is kept as cars.wad.bak\n"
          "Installation Done!\nRecorded as #1: Blue tyres\nFollow-up command (not started): @/mods/liveries/readme.txt\n",
          test_support::NoSnapshotNote("@/game")},
         MakeWad({{"car_collision_mesh.ct", ToBytes("new mesh")}})},
        {"install from another folder", good, {"install", "mods/pack.wii", "--game", "game"},
         {0,
          "Package: Blue tyres\ncars.wad: 1 entry; the archive as it was is kept as cars.wad.bak\n"
          "Installation Done!\nRecorded as #1: Blue tyres\nFollow-up command (not started): readme.txt\n",
          test_support::NoSnapshotNote("@/game")},
         MakeWad({{"car_collision_mesh.ct", ToBytes("new mesh")}})},
        {"files named as the disk spells them, not as the package does",
         {"Blue tyres", "me", {{"CARS.WAD", {{"files\\mesh.ct", "car_collision_mesh.CT"}}}}, "readme.txt"},
         {"install", "mods/pack.wii", "--game", "game"},
         {0,
          "Package: Blue tyres\ncars.wad: 1 entry; the archive as it was is kept as cars.wad.bak\n"
          "Installation Done!\nRecorded as #1: Blue tyres\nFollow-up command (not started): readme.txt\n",
          test_support::NoSnapshotNote("@/game")},
         MakeWad({{"car_collision_mesh.ct", ToBytes("new mesh")}})},
        // Told once, by the check before anything changes.
        {"a missing source", missingSource, {"install", "mods/pack.wii", "--game", "game"},
         {1, "Package: Broken\n", "gp4mod: Cannot open file @/mods/files/gone.ct\n"}, kCars},
        {"a missing archive", missingArchive, {"install", "mods/pack.wii", "--game", "game"},
         {1, "Package: No such\n", "gp4mod: The required file doesn't exist: @/game/nope.wad\n"}, kCars},
        {"a package that is not there", good, {"install", "mods/other.wii", "--game", "game"},
         {1, "", "gp4mod: @/mods/other.wii: file not found\n"}, kCars},
        {"a package in a folder that is not there", good, {"install", "gone/pack.wii", "--game", "game"},
         {1, "", "gp4mod: @/gone/pack.wii: file not found\n"}, kCars},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case: an install leaves a changed cars.wad, a cars.wad.bak and a
        // record behind, so a second one in the same folder would no longer be "Recorded as #1".
        TempFolder folder;
        folder.Write("game/cars.wad", kCars);
        folder.Write("mods/files/mesh.ct", "new mesh");
        // Sources are looked up from the folder of pack.wii, while the program starts one level
        // higher: files\mesh.ct is mods/files/mesh.ct.
        folder.Write("mods/pack.wii", MakePackage(c.package));
        folder.Write("mods/liveries/readme.txt", "read me");
        Gp4modRun expected = c.run;
        expected.out = AtFolder(expected.out, folder.path());
        expected.err = AtFolder(expected.err, folder.path());
        EXPECT_EQ(RunGp4mod(folder.path(), c.arguments), expected);
        EXPECT_EQ(ReadAll(folder / "game/cars.wad"), c.carsAfter);
    }
}

#ifndef _WIN32
// A pair that replaces an entry steps the meter once where two were
// counted: the meter stops short, and the finished run still shows 100%.
TEST(InstallCommand, TheMeterOnATerminalEndsFull) {
    TempFolder folder;
    folder.Write("game/cars.wad", kCars);
    folder.Write("mods/files/mesh.ct", "new mesh");
    folder.Write("mods/pack.wii",
                 MakePackage({"Blue", "me", {{"cars.wad", {{"files\\mesh.ct", "car_collision_mesh.ct"}}}}, ""}));
    const Gp4modRun run = test_support::RunGp4modOnTerminal(folder.path(), {"install", "mods/pack.wii", "--game", "game"});
    EXPECT_EQ(run.status, 0);
    // The meter redraws itself with "\r" and brings no line end until it is done, so the text
    // before the first "\n" holds its states one after the other, up to 100%.
    const auto lineEnd = run.err.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << run.err;
    const std::string meter = run.err.substr(0, lineEnd);
    EXPECT_TRUE(meter.starts_with("\rInstalling...")) << meter;
    EXPECT_TRUE(meter.ends_with("\rInstalling... 100%")) << meter;
}
#endif

// Installs without --game, so the folder has to come from the registry's Directory value. Where
// one is found, stderr names it before the snapshot note; where none is, the run ends with status
// 2 and prints nothing on stdout.
TEST(InstallCommand, TakesTheRegisteredGameFolderWhenNoneIsNamed) {
    struct Case {
        std::string label;
        std::string gameAt;                     // where cars.wad lies, below the test's folder
        bool key;                               // whether the game's key is there
        // nullopt makes a key that lacks the value, which has a message of its own; with `key`
        // false this is not read.
        std::optional<std::string> directory;  // its Directory value; "@" is the test's folder
        Gp4modRun run;                          // "@" is the test's folder, "#" the key as gp4mod names it
    };
    const std::string done =
        "Package: Blue tyres\ncars.wad: 1 entry; the archive as it was is kept as cars.wad.bak\n"
        "Installation Done!\nRecorded as #1: Blue tyres\nFollow-up command (not started): readme.txt\n";
    // Directory may be a native path or a Windows one: in the prefix, C:\Games\GP4 is
    // prefix/drive_c/Games/GP4, where that case puts cars.wad. The case is left out on Windows,
    // where drive C: is a real drive.
    const Case cases[] = {
        {"a native folder", "game", true, "@/game",
         {0, done, "gp4mod: game folder from the registry: @/game\n" + test_support::NoSnapshotNote("@/game")}},
#ifndef _WIN32
        {"a folder on drive C: of the prefix", "prefix/drive_c/Games/GP4", true, "C:\\Games\\GP4",
         {0, done,
          "gp4mod: game folder from the registry: @/prefix/drive_c/Games/GP4\n" +
              test_support::NoSnapshotNote("@/prefix/drive_c/Games/GP4")}},
#endif
        {"a key without Directory", "game", true, std::nullopt,
         {2, "",
          "gp4mod install: no --game given, and the game's registry key # holds no Directory; name the game folder with --game\nRun gp4mod install --help for more "
              "information.\n"}},
        {"no key", "game", false, std::nullopt,
         {2, "",
          "gp4mod install: no --game given, and the game's registry key # does not open; name the game folder with --game\nRun gp4mod install --help for more "
              "information.\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.Write(c.gameAt + "/cars.wad", kCars);
        folder.Write("mods/files/mesh.ct", "new mesh");
        folder.Write("mods/pack.wii",
                     MakePackage({"Blue tyres", "me", {{"cars.wad", {{"files\\mesh.ct", "car_collision_mesh.CT"}}}},
                                  "readme.txt"}));
        std::filesystem::create_directories(folder / "prefix");
        // Points the run at a prefix within the test's folder in place of the user's own. It is
        // declared before `registered`, so it is destroyed after it.
        test_support::ScopedEnvironment prefix("WINEPREFIX", (folder / "prefix").string());
        std::optional<test_support::RegisteredGame> registered;
        if (c.key)
            registered.emplace(folder / "prefix",
                               c.directory ? std::optional(AtFolder(*c.directory, folder.path())) : std::nullopt);
        Gp4modRun expected = c.run;
        expected.err = AtFolder(expected.err, folder.path());
        // Put in after AtFolder has run, so nothing within the key's place is taken for an "@"
        // path.
        if (const auto at = expected.err.find('#'); at != std::string::npos)
            expected.err.replace(at, 1, test_support::GameKeyPlace(folder / "prefix"));
        EXPECT_EQ(RunGp4mod(folder.path(), {"install", "mods/pack.wii"}), expected);
        EXPECT_EQ(ReadAll(folder / c.gameAt / "cars.wad"),
                  c.run.status == 0 ? MakeWad({{"car_collision_mesh.ct", ToBytes("new mesh")}}) : kCars);
    }
}

TEST(InstallCommand, DryRunSaysWhatWouldChangeAndWritesNothing) {
    struct Case {
        std::string label;
        fixtures::PackageLayout package;
        Gp4modRun run;  // "@" stands for the test's folder
    };
    // The room needed is the length of the rebuilt archive. Here a cars.wad of two entries takes
    // 276 bytes besides their contents: 8 + 3 + 276 = 287 in the first case. The second keeps the
    // 256-byte mesh beside an a.tex of 3 bytes, 256 + 3 + 276 = 535, counted once for both
    // targets. In the third, the source that cannot be opened adds nothing: 256 + 276 = 532.
    const Case cases[] = {
        {"entries replaced, added and an empty name",
         {"Blue tyres",
          "me",
          {{"cars.wad",
            {{"files\\mesh.ct", "car_collision_mesh.CT"}, {"files\\new.tex", "Cars\\New.tex"}, {"files\\new.tex", ""}}}},
          ""},
         {0,
          "Package: Blue tyres\n"
          "cars.wad (@/game/cars.wad): 1 entry now, 2 after the install\n"
          "  replace  car_collision_mesh.ct  256 -> 8 bytes  from files\\mesh.ct\n"
          "  add      cars\\new.tex  3 bytes  from files\\new.tex\n"
          "  nothing  (an empty entry name replaces and adds nothing)  from files\\new.tex\n"
          "@/game: room for 287 bytes needed, the new cars.wad beside the old ones\n"
          "Dry run: nothing was written; the install would go through\n",
          ""}},
        {"a second target of the same archive is one rebuild with the first, working from its result",
         {"Twice",
          "me",
          {{"cars.wad", {{"files\\new.tex", "a.tex"}, {"files\\mesh.ct", "A.TEX"}}}, {"CARS.WAD", {{"files\\new.tex", "a.tex"}}}},
          ""},
         {0,
          "Package: Twice\n"
          "cars.wad (@/game/cars.wad): 1 entry now, 2 after the install\n"
          "  add      a.tex  3 bytes  from files\\new.tex\n"
          "  replace  a.tex  3 -> 8 bytes  from files\\mesh.ct\n"
          "CARS.WAD (@/game/cars.wad, rebuilt once with the target before it): 2 entries now, 2 after the install\n"
          "  replace  a.tex  8 -> 3 bytes  from files\\new.tex\n"
          // One rebuild: the archive as the second target leaves it.
          "@/game: room for 535 bytes needed, the new cars.wad beside the old ones\n"
          "Dry run: nothing was written; the install would go through\n",
          ""}},
        {"every problem that would stop the install",
         {"Broken",
          "me",
          {{"nope.wad", {{"files\\mesh.ct", "x"}}},
           {"..\\outside.wad", {}},
           {"menu.wad", {{"files\\new.tex", "x"}}},
           {"cars.wad", {{"files\\gone.ct", "x.tex"}}}},
          ""},
         {1,
          "Package: Broken\n"
          "nope.wad (@/game/nope.wad): The required file doesn't exist: @/game/nope.wad\n"
          "  unknown  x  from files\\mesh.ct\n"
          "..\\outside.wad: The package names an archive outside the game folder, so it is not installed: "
          "..\\outside.wad\n"
          "menu.wad (@/game/menu.wad): @/game/menu.wad: its directory of 1 entries runs past the end of the file "
          "(100 bytes)\n"
          "  unknown  x  from files\\new.tex\n"
          "cars.wad (@/game/cars.wad): 1 entry now, 2 after the install\n"
          "  add      x.tex  from files\\gone.ct  (Cannot open file @/mods/files/gone.ct)\n"
          "@/game: room for 532 bytes needed, the new cars.wad beside the old ones\n",
          "gp4mod: dry run: nothing was written; the install would not go through (4 problems)\n"}},
    };
    // The cases share the same files on disk. The third one's 4 problems are nope.wad, which is
    // missing, ..\outside.wad, which leaves the game folder, menu.wad, which is cut short, and
    // files/gone.ct, which is missing. The "unknown" lines follow from these and are not counted
    // again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.Write("game/cars.wad", kCars);
        Bytes menu = MakeWad({{"menu\\title.tga", Pattern(10, 2)}});
        menu.resize(100);  // shorter than its directory
        folder.Write("game/menu.wad", menu);
        folder.Write("mods/files/mesh.ct", "new mesh");
        folder.Write("mods/files/new.tex", "tex");
        folder.Write("mods/pack.wii", MakePackage(c.package));
        // Taken after the last file is written and from the top folder, so it covers mods as well
        // as game: a backup, record or temporary file left in either would show.
        const auto before = ReadTree(folder.path());
        Gp4modRun expected = c.run;
        expected.out = AtFolder(expected.out, folder.path());
        expected.err = AtFolder(expected.err, folder.path());
        EXPECT_EQ(RunGp4mod(folder.path(), {"install", "mods/pack.wii", "--game", "game", "--dry-run"}), expected);
        EXPECT_EQ(ReadTree(folder.path()), before);
    }
}

// The room the dry run names is what the install then writes.
TEST(InstallCommand, TheRoomADryRunNeedsIsTheNewArchivesLength) {
    TempFolder folder;
    // The package replaces a, leaves b and adds c, so the length must take in a replaced, a kept
    // and an added entry, of 1234, 70 and 1234 bytes.
    folder.Write("game/cars.wad", MakeWad({{"a", Pattern(500, 1)}, {"b", Pattern(70, 2)}}));
    folder.Write("mods/new.bin", Pattern(1234, 3));
    folder.Write("mods/pack.wii", MakePackage({"P", "", {{"cars.wad", {{"new.bin", "a"}, {"new.bin", "c"}}}}, ""}));
    const auto run = RunGp4mod(folder.path(), {"install", "mods/pack.wii", "--game", "game", "-n", "--json"});
    // parse throws on text that is not JSON, so a failed run stops the test here and shows its
    // stderr.
    ASSERT_EQ(run.status, 0) << run.err;
    const auto needed = nlohmann::json::parse(run.out)["folders"][0]["needed"].get<std::uint64_t>();
    // The real install has to come second: it changes cars.wad, and the dry run must reckon from
    // the old one.
    ASSERT_EQ(RunGp4mod(folder.path(), {"install", "mods/pack.wii", "--game", "game"}).status, 0);
    EXPECT_EQ(needed, std::filesystem::file_size(folder / "game/cars.wad"));
}

#ifndef _WIN32
// A read-only folder (the rights here; a read-only mount alike) is told by
// the dry run as what would stop the install. Root writes whatever the
// rights say, so the case needs a user who does not.
TEST(InstallCommand, ADryRunTellsAFolderWhereNoFileCanBeMade) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write in any folder";
    TempFolder folder;
    folder.Write("game/cars.wad", kCars);
    folder.Write("mods/files/mesh.ct", "new mesh");
    folder.Write("mods/pack.wii", MakePackage({"P", "", {{"cars.wad", {{"files\\mesh.ct", "x"}}}}, ""}));
    // Reading and entering stay allowed, so cars.wad can still be opened and planned; what fails
    // is making a file in the folder.
    std::filesystem::permissions(folder / "game", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto run = RunGp4mod(folder.path(), {"install", "mods/pack.wii", "--game", "game", "-n"});
    // Given back before the test's folder goes, as nothing can be deleted from a folder without
    // the right to write in it.
    std::filesystem::permissions(folder / "game", std::filesystem::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(AtFolder("(@/game: no file can be made in it (access denied), so the install cannot write its "
                                    "new archives there)\n",
                                    folder.path())),
              std::string::npos)
        << run.out;
}
#endif

TEST(InstallCommand, DryRunAsJson) {
    TempFolder folder;
    folder.Write("game/cars.wad", kCars);
    folder.Write("mods/files/mesh.ct", "new mesh");
    // One pair that works and one whose source is missing: the document shows a replace with both
    // sizes, and an add with null for both, as b is new and its source cannot be read.
    folder.Write("mods/pack.wii",
                 MakePackage({"Blue", "me", {{"cars.wad", {{"files\\mesh.ct", "car_collision_mesh.ct"}, {"gone", "b"}}}}, ""}));
    const auto before = ReadTree(folder.path());
    Gp4modRun run = RunGp4mod(folder.path(), {"install", "mods/pack.wii", "--game", "game", "-n", "--json"});
    // The disk's free bytes are the machine's own.
    run.out = std::regex_replace(run.out, std::regex(R"("available": [0-9]+)"), R"("available": 1)");
    // The package's files\mesh.ct is already escaped in this JSON; AtFolderInJson doubles
    // backslashes just in the paths it puts in for "@". The room needed is 8 + 276 = 284, the
    // missing source adding nothing. The document is complete even though the run ends with 1, and
    // the closing sentence goes to stderr, so stdout stays plain JSON.
    EXPECT_EQ(run, (Gp4modRun{1, test_support::AtFolderInJson(R"({
  "package": "mods/pack.wii",
  "title": "Blue",
  "wouldInstall": false,
  "replaces": [],
  "targets": [
    {
      "archive": "cars.wad",
      "path": "@/game/cars.wad",
      "problem": null,
      "sameArchiveAsBefore": false,
      "entriesBefore": 1,
      "entriesAfter": 2,
      "pairs": [
        {
          "source": "files\\mesh.ct",
          "entry": "car_collision_mesh.ct",
          "change": "replace",
          "oldSize": 256,
          "newSize": 8,
          "problem": null
        },
        {
          "source": "gone",
          "entry": "b",
          "change": "add",
          "oldSize": null,
          "newSize": null,
          "problem": "Cannot open file @/mods/gone"
        }
      ]
    }
  ],
  "folders": [
    {
      "folder": "@/game",
      "archives": [
        "cars.wad"
      ],
      "needed": 284,
      "available": 1,
      "problem": null
    }
  ]
}
)", folder.path()), "gp4mod: dry run: nothing was written; the install would not go through (1 problem)\n"}));
    EXPECT_EQ(ReadTree(folder.path()), before);
    // --json goes with the dry run: without it the install is refused with 2, the status a run
    // without a game folder gives as well.
    EXPECT_EQ(RunGp4mod(folder.path(), {"install", "mods/pack.wii", "--game", "game", "--json"}).status, 2);
}
