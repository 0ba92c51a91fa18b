// gp4mod apply killed at each of its writes, then another run that takes
// the game folder's lock: GP4.exe, cars.wad and f1gstate.sav end all as
// before the killed run or all as after it.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/settings_file.h"
#include "fixtures/wad_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using test_support::Bytes;
using test_support::FakeGame;
using test_support::Gp4modRun;
using test_support::ReadAll;
using test_support::RunGp4mod;
using test_support::TempFolder;

namespace {

struct GameFiles {
    Bytes exe, wad, save;
    bool operator==(const GameFiles&) const = default;
};

GameFiles Read(const FakeGame& game) { return {ReadAll(game.exe), ReadAll(game.wad), ReadAll(game.save)}; }

// How many settings runs the game folder's record holds.
std::size_t SettingsRunsRecorded(const FakeGame& game) {
    const auto record = game.folder.path() / "gp4tools.record.json";
    if (!std::filesystem::exists(record)) return 0;
    const auto bytes = ReadAll(record);
    const std::string text(bytes.begin(), bytes.end());
    std::size_t count = 0;
    for (auto at = text.find("\"kind\": \"settings\""); at != std::string::npos; at = text.find("\"kind\": \"settings\"", at + 1))
        ++count;
    return count;
}

const std::string kKilled = "killed after: ";

}  // namespace

TEST(KilledRun, EveryWriteOfAnApplyEndsAllBeforeOrAllAfterOnceTheNextRunTakesTheLock) {
    TempFolder work;
    // Every block of the map, the tyre positions and the save.
    const auto settings = work.Write("classic.car", fixtures::SampleFixedSettingsFile(true));
    work.Write("files/monaco.dat", fixtures::Pattern(700, 5));
    work.Write("tracks.wii", fixtures::MakePackage({"Monaco", "me",
                                                    {{"tracks.wad", {{"files\\monaco.dat", "tracks\\monaco.dat"}}}},
                                                    ""}));
    const auto apply = [&](const FakeGame& game) {
        return std::vector<std::string>{"apply", settings.string(), "--exe", game.ExeText()};
    };

    std::optional<GameFiles> before, after;
    {
        FakeGame game(102);
        before = Read(game);
        ASSERT_EQ(RunGp4mod(work.path(), apply(game)).status, 0);
        after = Read(game);
        ASSERT_NE(before->exe, after->exe);
        ASSERT_NE(before->wad, after->wad);
        ASSERT_NE(before->save, after->save);
    }

    // The next run that takes the lock, in turn: an install into another
    // archive, a snapshot, the same apply again.
    const std::vector<std::function<std::vector<std::string>(const FakeGame&)>> nextRuns = {
        [](const FakeGame& game) {
            return std::vector<std::string>{"install", "tracks.wii", "--game", game.folder.path().string()};
        },
        [](const FakeGame& game) { return std::vector<std::string>{"snapshot", game.folder.path().string()}; },
        apply,
    };
    std::vector<std::string> steps;
    std::optional<std::size_t> committedFrom;
    for (int killAt = 1;; ++killAt) {
        FakeGame game(102);
        game.folder.Write("tracks.wad", fixtures::MakeWad({{"tracks\\monaco.dat", fixtures::Pattern(500, 6)}}));
        Gp4modRun killed;
        {
            test_support::ScopedEnvironment kill("GP4_KILL_AT_STEP", std::to_string(killAt));
            killed = test_support::RunProgram(work.path(), GP4MOD_KILLED_AT_STEP, apply(game));
        }
        const auto at = killed.err.find(kKilled);
        if (at == std::string::npos) {
            // Past the last step: the run went through.
            EXPECT_EQ(killed.status, 0) << killed.err;
            EXPECT_EQ(Read(game), *after);
            EXPECT_EQ(SettingsRunsRecorded(game), 1u);
            break;
        }
        const auto from = at + kKilled.size();
        const std::string step = killed.err.substr(from, killed.err.find('\n', from) - from);
        SCOPED_TRACE("killed after " + step);
        steps.push_back(step);
        EXPECT_EQ(killed.out.find("successfully installed"), std::string::npos);

        const auto next = nextRuns[steps.size() % nextRuns.size()](game);
        const Gp4modRun o = RunGp4mod(work.path(), next);
        EXPECT_EQ(o.status, 0) << o.err;
        // The record's rename commits the run, and names it in the record.
        if (step == "gp4tools.record.json named") committedFrom = steps.size() - 1;
        const bool committed = committedFrom.has_value();
        const bool appliedAgain = next[0] == "apply";
        EXPECT_EQ(Read(game), committed || appliedAgain ? *after : *before);
        EXPECT_EQ(SettingsRunsRecorded(game), std::size_t{committed} + std::size_t{appliedAgain});
        if (!committed) {
            EXPECT_TRUE(o.out.find("An interrupted run had begun changing") != std::string::npos ||
                        o.out.find("Removed " + (game.folder / "gp4tools.journal").string()) != std::string::npos)
                << o.out;
        }
        for (const std::string& name : test_support::ListFolder(game.folder.path()))
            EXPECT_FALSE(name.starts_with("gp4tools.journal")) << name;
        ASSERT_LT(killAt, 200) << "the run never went through";
    }
    // Every write of the three files and of the journal was a kill point.
    ASSERT_GE(steps.size(), 8u);
    EXPECT_EQ(steps.front(), "journal written");
    EXPECT_EQ(steps.back(), "journal removed");
    ASSERT_TRUE(committedFrom.has_value()) << "the record was never renamed";
    for (const char* file : {"GP4.exe flushed", "cars.wad flushed", "f1gstate.sav flushed"})
        EXPECT_NE(std::find(steps.begin(), steps.end(), file), steps.end()) << file;
}
