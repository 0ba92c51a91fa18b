// gp4mod snapshot and restore --original: the game as shipped, kept once
// and put back, run through the program.

#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "patcher/save_checksum.h"
#include "platform/binary_file.h"
#include "platform/folder_lock.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/registered_game.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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

using Tree = std::map<std::string, Bytes>;

const Bytes kCars = MakeWad({{"cars\\a.tex", Pattern(300, 1)}, {"cars\\b.tex", Pattern(40, 2)}});
const Bytes kTracks = MakeWad({{"tracks\\monza.dat", Pattern(500, 3)}});
const Bytes kExe = Pattern(2000, 4);
const Bytes kSave = fixtures::FakeSave();

// A game folder as shipped, with a file a snapshot does not keep, and a
// package that changes cars.wad.
struct ShippedGame {
    TempFolder folder;
    ShippedGame() {
        folder.Write("game/cars.wad", kCars);
        folder.Write("game/Tracks.WAD", kTracks);
        folder.Write("game/GP4.exe", kExe);
        folder.Write("game/f1gstate.sav", kSave);
        folder.Write("game/readme.txt", "not a game file");
        folder.Write("mods/new.tex", "new texture");
        folder.Write("mods/blue.wii", MakePackage({"Blue", "me", {{"cars.wad", {{"new.tex", "cars\\a.tex"}}}}, ""}));
    }
    Gp4modRun Run(const std::vector<std::string>& arguments) const { return RunGp4mod(folder.path(), arguments); }
    Tree Game() const { return ReadTree(folder / "game"); }
};

const Tree kShipped = {{"GP4.exe", kExe},
                       {"Tracks.WAD", kTracks},
                       {"cars.wad", kCars},
                       {"f1gstate.sav", kSave},
                       {"readme.txt", ToBytes("not a game file")}};

// The shipped files and, beside each game file, its kept original.
Tree WithOriginals(Tree files) {
    for (const char* name : {"GP4.exe", "Tracks.WAD", "cars.wad", "f1gstate.sav"})
        files[std::string(name) + ".orig"] = kShipped.at(name);
    return files;
}

// `save` with the checksum the game gives it in its last four bytes.
Bytes WithChecksum(const Bytes& save) {
    TempFolder scratch;
    const auto path = scratch.Write("f1gstate.sav", save);
    {
        auto file = platform::BinaryFile::OpenReadWrite(path);
        patcher::WriteSaveChecksum(file);
    }
    return ReadAll(path);
}

// The save after the player raced on and a settings run wrote its tyre
// codes: progress bytes and codes differ from the shipped save's.
Bytes PlayedSave() {
    Bytes save = kSave;
    for (std::size_t at : {std::size_t{100}, std::size_t{50'000}}) save[at] ^= 0x5A;
    for (std::size_t at = patcher::kSaveCodeOffset; at < patcher::kSaveCodeOffset + 44; at += 4) save[at] ^= 1;
    return WithChecksum(save);
}

// PlayedSave with the shipped save's tyre codes and its checksum renewed.
Bytes PlayedSaveWithShippedCodes() {
    Bytes save = PlayedSave();
    std::copy_n(kSave.begin() + patcher::kSaveCodeOffset, 44, save.begin() + patcher::kSaveCodeOffset);
    return WithChecksum(save);
}

}  // namespace

TEST(Snapshot, KeepsTheShippedGameOnceAndPutsItBackByteForByte) {
    ShippedGame game;
    EXPECT_EQ(game.Run({"snapshot", "game"}),
              (Gp4modRun{0,
                         "GP4.exe: kept as GP4.exe.orig\nTracks.WAD: kept as Tracks.WAD.orig\n"
                         "cars.wad: kept as cars.wad.orig\nf1gstate.sav: kept as f1gstate.sav.orig\n"
                         "4 files kept now in game; gp4mod restore --original --all game puts them back\n",
                         ""}));
    EXPECT_EQ(game.Game(), WithOriginals(kShipped));

    // Two installs, a changed executable and save: the kept originals stay,
    // and a second snapshot overwrites none of them.
    ASSERT_EQ(game.Run({"install", "mods/blue.wii", "--game", "game"}).status, 0);
    ASSERT_EQ(game.Run({"install", "mods/blue.wii", "--game", "game"}).status, 0);
    game.folder.Write("game/GP4.exe", Pattern(2000, 9));
    game.folder.Write("game/f1gstate.sav", PlayedSave());
    EXPECT_EQ(game.Run({"snapshot", "game"}),
              (Gp4modRun{0,
                         "GP4.exe: kept before as GP4.exe.orig, which stays as it is\n"
                         "Tracks.WAD: kept before as Tracks.WAD.orig, which stays as it is\n"
                         "cars.wad: kept before as cars.wad.orig, which stays as it is\n"
                         "f1gstate.sav: kept before as f1gstate.sav.orig, which stays as it is\n"
                         "0 files kept now in game; gp4mod restore --original --all game puts them back\n",
                         ""}));
    const Bytes installed = ReadAll(game.folder / "game/cars.wad");
    ASSERT_NE(installed, kCars);

    // One file, named apart from case; the others stay as they are.
    EXPECT_EQ(game.Run({"restore", "--original", "game/CARS.WAD"}),
              (Gp4modRun{0, AtFolder("@/game/cars.wad: put back as kept in cars.wad.orig, which stays\n",
                                     game.folder.path()),
                         ""}));
    EXPECT_EQ(ReadAll(game.folder / "game/cars.wad"), kCars);
    EXPECT_EQ(ReadAll(game.folder / "game/GP4.exe"), Pattern(2000, 9));

    // All of them: what holds its original already is not written again,
    // and the save keeps the player's progress.
    const Gp4modRun all = game.Run({"restore", "--original", "--all", "game"});
    // The save is named as the folder was given.
    const std::string save = std::filesystem::path("game/f1gstate.sav").make_preferred().string();
    EXPECT_EQ(all, (Gp4modRun{0,
                              "GP4.exe: put back as kept in GP4.exe.orig, which stays\n"
                              "Tracks.WAD: holds what Tracks.WAD.orig keeps already; nothing written\n"
                              "cars.wad: holds what cars.wad.orig keeps already; nothing written\n"
                              "f1gstate.sav: the teams' tyre codes put back as kept in f1gstate.sav.orig and its "
                              "checksum renewed; the rest of the save, the progress since the snapshot, is kept "
                              "(gp4mod restore --original " + save + " puts back the whole kept save)\n"
                              "2 files put back in game, 2 as kept already\n",
                              ""}));
    Tree expected = WithOriginals(kShipped);
    expected["cars.wad.bak"] = ReadAll(game.folder / "game/cars.wad.bak");  // the last install's backup stays
    expected["f1gstate.sav"] = PlayedSaveWithShippedCodes();
    EXPECT_EQ(game.Game(), expected);
}

// The whole kept save goes back only when asked for by name, and the save
// as it was, the player's progress, is kept as its backup first, which a
// restore puts back. Without the mend, restore --original threw it away.
TEST(Snapshot, TheWholeKeptSaveGoesBackOnlyByNameAndTheSaveAsItWasIsKept) {
    ShippedGame game;
    ASSERT_EQ(game.Run({"snapshot", "game"}).status, 0);
    game.folder.Write("game/f1gstate.sav", PlayedSave());
    EXPECT_EQ(game.Run({"restore", "--original", "game/f1gstate.sav"}),
              (Gp4modRun{0,
                         AtFolder("@/game/f1gstate.sav: put back as kept in f1gstate.sav.orig, which stays; the save "
                                  "as it was is kept as f1gstate.sav.bak\n",
                                  game.folder.path()),
                         ""}));
    EXPECT_EQ(ReadAll(game.folder / "game/f1gstate.sav"), kSave);
    EXPECT_EQ(ReadAll(game.folder / "game/f1gstate.sav.bak"), PlayedSave());
    const Gp4modRun back = game.Run({"restore", "game/f1gstate.sav"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(ReadAll(game.folder / "game/f1gstate.sav"), PlayedSave());
}

// The game folder is found as the install finds it: names match apart from
// case.
TEST(Snapshot, TheFolderNamedApartFromCaseIsTheGame) {
    ShippedGame game;
    EXPECT_EQ(game.Run({"snapshot", "GAME"}).status, 0);
    EXPECT_EQ(game.Game(), WithOriginals(kShipped));
    game.folder.Write("game/cars.wad", Pattern(10, 7));
    const Gp4modRun restored = game.Run({"restore", "--original", "--all", "Game"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(game.Game(), WithOriginals(kShipped));
}

TEST(Snapshot, InstallAndApplySayHowToKeepOneOnlyWhileNoneIsKept) {
    ShippedGame game;
    const Gp4modRun before = game.Run({"install", "mods/blue.wii", "--game", "game"});
    EXPECT_EQ(before.err, test_support::NoSnapshotNote(AtFolder("@/game", game.folder.path())));
    ASSERT_EQ(game.Run({"snapshot", "game"}).status, 0);
    const Gp4modRun after = game.Run({"install", "mods/blue.wii", "--game", "game"});
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.err, "");
}

TEST(Snapshot, RefusalsNameTheFileAndChangeNothing) {
    Bytes damaged = kCars;
    fixtures::PutU32(damaged, 0, 9);
    struct Case {
        const char* label;
        std::map<std::string, Bytes> extra;  // laid into the game folder
        std::vector<std::string> arguments;
        std::string err;  // "@" stands for the test's folder
    };
    const Case cases[] = {
        {"a folder without game files", {}, {"snapshot", "mods"},
         "gp4mod: mods: holds no *.wad, GP4.exe or f1gstate.sav, so there is nothing to keep\n"},
        {"a file without a kept original", {}, {"restore", "--original", "game/cars.wad"},
         "gp4mod: @/game/cars.wad: has no kept original to go back to (@/game/cars.wad.orig not found); gp4mod "
         "snapshot keeps one\n"},
        {"a game without a snapshot", {}, {"restore", "--original", "--all", "game"},
         "gp4mod: game: has no kept originals (NAME.orig beside its files); gp4mod snapshot game keeps them\n"},
        {"a damaged kept archive", {{"cars.wad.orig", damaged}}, {"restore", "--original", "game/cars.wad"},
         "gp4mod: @/game/cars.wad.orig: its directory of 9 entries runs past the end of the file (616 bytes)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ShippedGame game;
        for (const auto& [name, bytes] : c.extra) game.folder.Write("game/" + name, bytes);
        const Tree before = game.Game();
        EXPECT_EQ(game.Run(c.arguments), (Gp4modRun{1, "", AtFolder(c.err, game.folder.path())}));
        EXPECT_EQ(game.Game(), before);
    }
    // Another run holding the game folder: nothing is copied or put back.
    ShippedGame game;
    ASSERT_EQ(game.Run({"snapshot", "game"}).status, 0);
    game.folder.Write("game/cars.wad", Pattern(10, 7));
    const Tree before = game.Game();
    const auto lock = platform::FolderLock::Take(game.folder / "game", "installing a package");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"snapshot", "game"}, {"restore", "--original", "game/cars.wad"},
          {"restore", "--original", "--all", "game"}}) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const Gp4modRun run = game.Run(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("another run is changing its game files"), std::string::npos) << run.err;
        EXPECT_EQ(game.Game(), before);
    }
}

// What a killed snapshot or restore leaves is put right by the next run.
TEST(Snapshot, LeftoversOfAnInterruptedRunArePutRight) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::string leftover;  // an unfinished copy in the game folder
    };
    const Case cases[] = {
        {"a snapshot killed while it copied", {"snapshot", "game"}, "cars.wad.orig.new"},
        {"a restore killed while it copied", {"restore", "--original", "--all", "game"}, "cars.wad.new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ShippedGame game;
        if (c.arguments[0] == "restore") {
            ASSERT_EQ(game.Run({"snapshot", "game"}).status, 0);
            game.folder.Write("game/cars.wad", Pattern(10, 7));
        }
        game.folder.Write("game/" + c.leftover, Pattern(100, 8));
        const Gp4modRun run = game.Run(c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        // Named as the folder was given.
        const std::string leftover = std::filesystem::path("game/" + c.leftover).make_preferred().string();
        EXPECT_NE(run.out.find("Removed " + leftover + ", left unfinished by an interrupted run"),
                  std::string::npos)
            << run.out;
        // Either way the game ends as shipped, with its originals kept.
        EXPECT_EQ(game.Game(), WithOriginals(kShipped));
    }
}

// Without GAME, the game folder is the one the registry names.
TEST(Snapshot, TakesTheRegisteredGameFolderWhenNoneIsNamed) {
    ShippedGame game;
    test_support::ScopedEnvironment prefix("WINEPREFIX", (game.folder / "prefix").string());
    const test_support::RegisteredGame registered(game.folder / "prefix", (game.folder / "game").string());
    const std::string used = AtFolder("gp4mod: game folder from the registry: @/game\n", game.folder.path());
    const Gp4modRun snapshot = game.Run({"snapshot"});
    EXPECT_EQ(snapshot.status, 0);
    EXPECT_EQ(snapshot.err, used);
    game.folder.Write("game/cars.wad", Pattern(10, 7));
    const Gp4modRun restore = game.Run({"restore", "--original", "--all"});
    EXPECT_EQ(restore.status, 0);
    EXPECT_EQ(restore.err, used);
    EXPECT_EQ(game.Game(), WithOriginals(kShipped));
}
