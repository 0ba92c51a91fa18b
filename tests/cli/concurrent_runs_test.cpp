// Runs that change one game folder at the same time: one waits for nobody,
// the other is refused and changes nothing.

#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "fixtures/package_file.h"
#include "fixtures/settings_file.h"
#include "fixtures/wad_file.h"
#include "platform/folder_lock.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <string>
#include <vector>

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::Bytes;
using test_support::Gp4modRun;
using test_support::ReadAll;
using test_support::RunGp4mod;
using test_support::TempFolder;

namespace {

constexpr const char* kBusy = "another run is changing its game files";

bool Refused(const Gp4modRun& run) { return run.status == 1 && run.err.find(kBusy) != std::string::npos; }

// A game folder with an archive big enough that an install takes a while,
// and two packages that change different entries of it.
struct TwoPackages {
    TempFolder folder;

    TwoPackages() {
        static const Bytes archive = [] {
            std::vector<fixtures::WadEntry> entries;
            for (int i = 0; i < 48; ++i) entries.push_back({"entry" + std::to_string(i), Pattern(1 << 16, i)});
            return MakeWad(entries);
        }();
        static const Bytes a = Pattern(3 << 16, 101), b = Pattern(3 << 16, 102);
        folder.Write("game/cars.wad", archive);
        folder.Write("mods/a.bin", a);
        folder.Write("mods/b.bin", b);
        folder.Write("mods/a.wii", MakePackage({"A", "", {{"cars.wad", {{"a.bin", "entry3"}, {"a.bin", "new_a"}}}}, ""}));
        folder.Write("mods/b.wii", MakePackage({"B", "", {{"cars.wad", {{"b.bin", "entry40"}, {"b.bin", "new_b"}}}}, ""}));
    }

    Gp4modRun Install(const std::string& package) const {
        return RunGp4mod(folder.path(), {"install", "mods/" + package, "--game", "game"});
    }

    // The archive and its backup.
    std::pair<Bytes, Bytes> Game() const { return {ReadAll(folder / "game/cars.wad"), ReadAll(folder / "game/cars.wad.bak")}; }
};

}  // namespace

TEST(ConcurrentRuns, TwoInstallsAtOnceGiveOneOfTheTwoOrdersAndTheOtherIsRefused) {
    std::map<std::string, std::pair<Bytes, Bytes>> orders;
    for (const auto& [first, second] : {std::pair{"a.wii", "b.wii"}, std::pair{"b.wii", "a.wii"}}) {
        TwoPackages game;
        ASSERT_EQ(game.Install(first).status, 0);
        ASSERT_EQ(game.Install(second).status, 0);
        orders[std::string(first) + " then " + second] = game.Game();
    }

    // Rounds go on until two of them have overlapped: on a slow machine the
    // second run may start only after the first has ended, several times over.
    int refusals = 0;
    for (int round = 0; round < 60 && refusals < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TwoPackages game;
        auto a = std::async(std::launch::async, [&] { return game.Install("a.wii"); });
        auto b = std::async(std::launch::async, [&] { return game.Install("b.wii"); });
        const Gp4modRun runs[] = {a.get(), b.get()};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "a.wii" : "b.wii");
            if (runs[i].status == 0) continue;
            EXPECT_TRUE(Refused(runs[i])) << runs[i].err;
            EXPECT_TRUE(runs[i].err.find(", installing a package). Nothing was changed") != std::string::npos)
                << runs[i].err;
            EXPECT_EQ(runs[i].out.find("Installation Done!"), std::string::npos);
            ++refusals;
            // The user tries again once the other run is done.
            EXPECT_EQ(game.Install(i == 0 ? "a.wii" : "b.wii").status, 0);
        }
        EXPECT_LE(Refused(runs[0]) + Refused(runs[1]), 1);
        const auto after = game.Game();
        EXPECT_TRUE(after == orders["a.wii then b.wii"] || after == orders["b.wii then a.wii"]);
        EXPECT_EQ(test_support::ListGameFolder(game.folder / "game"),
                  (std::vector<std::string>{"cars.wad", "cars.wad.bak"}));
    }
    EXPECT_GT(refusals, 0) << "the two runs never overlapped";
}

// While another program holds the game folder's lock, every run that would
// change a file there is refused, saying who holds it, and changes nothing.
TEST(ConcurrentRuns, EveryRunThatChangesGameFilesIsRefusedWhileTheLockIsHeld) {
    TempFolder folder;
    folder.Write("game/cars.wad", MakeWad({{"car_collision_mesh.ct", Pattern(300, 1)}}));
    folder.Write("game/cars.wad.bak", MakeWad({}));
    folder.Write("game/f1gstate.sav", fixtures::FakeSave());
    folder.Write("game/GP4.exe", fixtures::FakeExecutable(102));
    folder.Write("mods/a.bin", "new");
    folder.Write("mods/a.wii", MakePackage({"A", "", {{"cars.wad", {{"a.bin", "x"}}}}, ""}));
    folder.Write("mods/team.car", fixtures::FixedSettingsFile(580, 7));
    const auto before = test_support::ReadTree(folder / "game");

    const auto lock = platform::FolderLock::Take(folder / "game", "holding the folder for a test");
    struct Case {
        std::vector<std::string> arguments;
        std::string refused;  // how the refusal starts: under xargs -P it names what it refused
    };
    const Case runs[] = {
        {{"install", "mods/a.wii", "--game", "game"}, "gp4mod: mods/a.wii: not installed: "},
        {{"restore", "game/cars.wad"}, "gp4mod: "},
        {{"apply", "mods/team.car", "--exe", "game/GP4.exe"}, "gp4mod: mods/team.car: not applied: "},
        {{"save", "fix", "game/f1gstate.sav"}, "gp4mod: "},
    };
    for (const auto& [arguments, refused] : runs) {
        SCOPED_TRACE(arguments[0]);
        const Gp4modRun run = RunGp4mod(folder.path(), arguments);
        EXPECT_TRUE(Refused(run)) << run.err;
        EXPECT_TRUE(run.err.starts_with(refused)) << run.err;
        EXPECT_TRUE(run.err.find(", holding the folder for a test). Nothing was changed; try again once it has finished") !=
                    std::string::npos)
            << run.err;
        EXPECT_EQ(test_support::ReadTree(folder / "game"), before);
    }
}
