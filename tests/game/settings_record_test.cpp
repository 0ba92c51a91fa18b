// Settings runs in the record of what is installed: taken out among
// package installs, against replaying the runs that remain into a fresh
// game; a package that replaces the collision mesh after them; and the
// game's plain files changed outside the record.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/settings_file.h"
#include "game/install.h"
#include "game/installed.h"
#include "game/content_hash.h"
#include "game/settings_ranges.h"
#include "game/settings_run.h"
#include "game/snapshot.h"
#include "game/uninstall.h"
#include "installer/package_file.h"
#include "patcher/save_checksum.h"
#include "patcher/team_settings.h"
#include "platform/rollback_journal.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using fixtures::MakePackage;
using fixtures::Pattern;
using test_support::Bytes;
using test_support::FakeGame;
using test_support::ReadAll;
using test_support::TempFolder;

namespace fs = std::filesystem;

namespace {

// A run: a package (*.wii) installed, or a settings file (*.car) applied.
struct GameRun {
    std::string file;
    bool IsSettings() const { return file.ends_with(".car"); }
};

// Packages into cars.wad, one of them replacing the collision mesh, and
// settings files whose blocks overlap in part: the fixed layout writes
// every block and the tyre positions, version 3 some cameras, the tyre
// positions, two rims and the tyre types, version 4 other blocks.
const std::vector<GameRun> kRuns = {
    {"bodies.wii"}, {"classic.car"}, {"mesh.wii"}, {"v3.car"}, {"wheels.wii"}, {"v4.car"},
};

class Game {
public:
    Game() : game_(102) {
        // The game's own save holds a sound checksum, which an uninstall renews.
        patcher::SaveChecksum(game_.save);
        work_.Write("src/body.gpx", Pattern(64, 21));
        work_.Write("src/mesh.ct", Pattern(300, 0x55));
        work_.Write("src/wheels.tex", Pattern(48, 23));
        const auto package = [&](const std::string& name, const std::string& title, const std::string& source,
                                 const std::string& entry) {
            work_.Write(name, MakePackage({title, "me", {{"cars.wad", {{source, entry}}}}, ""}));
        };
        package("bodies.wii", "Bodies", "body.gpx", "car_ferrari_body.gpx");
        package("mesh.wii", "Mesh", "mesh.ct", "car_collision_mesh.ct");
        package("wheels.wii", "Wheels", "wheels.tex", "car_wheels.tex");
        work_.Write("classic.car", fixtures::SampleFixedSettingsFile(true));
        work_.Write("v3.car", fixtures::SampleVersion3SettingsFile());
        work_.Write("v4.car", fixtures::SampleVersion4SettingsFile());
    }

    void Do(const GameRun& run) {
        if (run.IsSettings()) {
            patcher::TeamSettings settings;
            const std::string file = (work_.path() / run.file).string();
            patcher::LoadTeamSettings(settings, file, 1, messages);
            game::ApplyTeamSettings(game_.ExeText(), file, settings, messages);
            return;
        }
        installer::PackageFile model;
        installer::LoadPackage(work_.path() / run.file, model);
        model.sourceFolder = work_.path() / "src";
        installer::NoProgress progress;
        (void)game::InstallPackage(model, Folder(), progress, messages);
    }

    game::GameFolder Folder() const { return game::GameFolder::FromText(game_.folder.path().string() + "\\"); }
    game::InstalledList Installed() { return game::ReadInstalled(Folder(), messages); }
    game::UninstallPlan Uninstall(const std::vector<int>& numbers) {
        installer::NoProgress progress;
        return game::Uninstall(Folder(), numbers, progress, messages);
    }
    std::vector<int> Numbers() {
        std::vector<int> numbers;
        for (const auto& run : Installed().runs) numbers.push_back(run.number);
        return numbers;
    }

    // GP4.exe, cars.wad and the save.
    std::vector<Bytes> Files() const { return {ReadAll(game_.exe), ReadAll(game_.wad), ReadAll(game_.save)}; }
    const FakeGame& Fake() const { return game_; }

    test_support::RecordingSink messages;

private:
    FakeGame game_;
    TempFolder work_;
};

// Where two sets of game files first differ, for a failure to name.
std::string FirstDifference(const std::vector<Bytes>& a, const std::vector<Bytes>& b) {
    static const char* const kNames[] = {"GP4.exe", "cars.wad", "f1gstate.sav"};
    for (std::size_t f = 0; f < a.size() && f < b.size(); ++f) {
        if (a[f].size() != b[f].size())
            return std::string(kNames[f]) + ": " + std::to_string(a[f].size()) + " bytes, not " + std::to_string(b[f].size());
        for (std::size_t i = 0; i < a[f].size(); ++i)
            if (a[f][i] != b[f][i]) return std::string(kNames[f]) + " differs first at " + std::to_string(i);
    }
    return a.size() == b.size() ? "" : "other files";
}

// The game files as doing `runs` in order in a fresh game leaves them.
std::vector<Bytes> Replayed(const std::vector<GameRun>& runs) {
    Game reference;
    for (const GameRun& run : runs) reference.Do(run);
    return reference.Files();
}

}  // namespace

// Taking out any runs, settings runs and packages alike, in any order,
// leaves GP4.exe, cars.wad and the save as doing the runs that remain, in
// order, into a fresh game leaves them.
TEST(SettingsRunsInTheRecord, TakenOutLeaveWhatReplayingTheRestLeaves) {
    struct Case {
        std::string label;
        std::vector<std::vector<int>> uninstalls;  // run numbers, one uninstall each
    };
    const Case cases[] = {
        {"a settings run between packages", {{2}}},
        {"the settings run after the package that replaced the mesh", {{4}}},
        {"the last settings run", {{6}}},
        {"the package that replaced the mesh under two settings runs", {{3}}},
        {"the first package", {{1}}},
        {"two settings runs in one uninstall", {{2, 4}}},
        {"a settings run and the mesh package in one uninstall", {{2, 3}}},
        {"the mesh package, then the settings run it overrode", {{3}, {2}}},
        {"settings runs one by one, last first", {{6}, {4}, {2}}},
        {"settings runs one by one, first first", {{2}, {4}, {6}}},
        {"every run", {{1, 2, 3, 4, 5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Game game;
        for (const GameRun& run : kRuns) game.Do(run);
        ASSERT_EQ(game.Numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        std::set<int> remaining = {1, 2, 3, 4, 5, 6};
        for (const std::vector<int>& numbers : c.uninstalls) {
            game.Uninstall(numbers);
            for (int n : numbers) remaining.erase(n);
            std::vector<GameRun> rest;
            for (int n : remaining) rest.push_back(kRuns[static_cast<std::size_t>(n - 1)]);
            EXPECT_EQ(FirstDifference(game.Files(), Replayed(rest)), "");
            EXPECT_EQ(game.Numbers(), std::vector<int>(remaining.begin(), remaining.end()));
            EXPECT_TRUE(game.Installed().drift.empty());
        }
    }
}

// A settings run is listed with the package installs, titled by its file,
// with the ranges it wrote in each file; a package that replaces the
// collision mesh afterwards overrides its ranges in cars.wad, and taking
// that package out brings them back.
TEST(SettingsRunsInTheRecord, APackageThatReplacesTheMeshOverridesTheirRangesThere) {
    Game game;
    game.Do({"classic.car"});
    game.Do({"mesh.wii"});
    const game::InstalledList list = game.Installed();
    ASSERT_EQ(list.runs.size(), 2u);
    const game::InstalledRun& settings = list.runs[0];
    EXPECT_EQ(settings.kind, game::RunKind::Settings);
    EXPECT_EQ(settings.title, "classic.car");
    EXPECT_FALSE(settings.allOverridden);
    std::set<std::string> files;
    for (const game::InstalledChange& change : settings.changes) {
        files.insert(change.file);
        ASSERT_FALSE(change.ranges.empty()) << change.file;
        for (const game::InstalledRange& range : change.ranges) {
            if (change.file == "cars.wad") {
                EXPECT_EQ(range.entry, "car_collision_mesh.ct");
                ASSERT_TRUE(range.overriddenBy.has_value());
                EXPECT_EQ(range.overriddenBy->number, 2);
                EXPECT_EQ(range.overriddenBy->title, "Mesh");
            } else {
                EXPECT_EQ(range.entry, "");
                EXPECT_FALSE(range.overriddenBy.has_value()) << change.file << " at " << range.at;
            }
            // The save's checksum is renewed, never replayed.
            if (change.file == "f1gstate.sav") {
                EXPECT_LE(range.at + range.length, game.Fake().saveBytes.size() - patcher::kSaveChecksumSize);
            }
        }
    }
    EXPECT_EQ(files, (std::set<std::string>{"GP4.exe", "cars.wad", "f1gstate.sav"}));

    game.Uninstall({2});
    EXPECT_EQ(FirstDifference(game.Files(), Replayed({{"classic.car"}})), "");
}

// Only the bytes a recorded run wrote count: another tool's patch elsewhere
// in GP4.exe, or the player's progress in the save, stays through an
// uninstall, which renews the save's checksum; a change inside a recorded
// range refuses the uninstall, changing nothing, until the player accepts
// the file as it is.
TEST(SettingsRunsInTheRecord, OnlyTheRecordedRangesOfThePlainFilesCount) {
    // Offsets that no settings run writes.
    constexpr std::size_t kExeElsewhere = 100;
    constexpr std::size_t kSaveProgress = 2000;
    struct Case {
        std::string label;
        std::string file;
        bool inRange;
    };
    const Case cases[] = {
        {"another tool's patch elsewhere in GP4.exe", "GP4.exe", false},
        {"the player's progress in the save", "f1gstate.sav", false},
        {"a byte of GP4.exe a recorded run wrote", "GP4.exe", true},
        {"a tyre code in the save", "f1gstate.sav", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Game game;
        game.Do({"bodies.wii"});
        game.Do({"classic.car"});
        const fs::path path = game.Fake().folder.path() / c.file;
        Bytes bytes = ReadAll(path);
        std::size_t at = c.file == "GP4.exe" ? kExeElsewhere : kSaveProgress;
        if (c.inRange) {
            const auto& runs = game.Installed().runs;
            for (const auto& change : runs[1].changes)
                if (change.file == c.file) at = static_cast<std::size_t>(change.ranges.front().at);
        }
        bytes[at] ^= 0xFF;
        game.Fake().folder.Write(c.file, bytes);

        const game::InstalledList list = game.Installed();
        if (!c.inRange) {
            EXPECT_TRUE(list.drift.empty());
            game.Uninstall({2});
            std::vector<Bytes> expected = Replayed({{"bodies.wii"}});
            Bytes& changed = expected[c.file == "GP4.exe" ? 0 : 2];
            changed[at] ^= 0xFF;
            if (c.file == "f1gstate.sav") {
                TempFolder scratch;
                const fs::path save = scratch.Write("f1gstate.sav", changed);
                patcher::SaveChecksum(save);
                changed = ReadAll(save);
            }
            EXPECT_EQ(FirstDifference(game.Files(), expected), "");
            continue;
        }
        ASSERT_EQ(list.drift.size(), 1u);
        EXPECT_EQ(list.drift[0].file, c.file);
        EXPECT_NE(list.drift[0].text.find("gp4mod installed --accept " + c.file), std::string::npos) << list.drift[0].text;
        const std::vector<Bytes> before = game.Files();
        EXPECT_THROW(game.Uninstall({2}), game::UninstallRefused);
        EXPECT_EQ(game.Files(), before);

        // Accepted, the file keeps what it holds; the rest of the run goes.
        game::AcceptAsStart(game.Folder(), c.file, game.messages);
        EXPECT_TRUE(game.Installed().drift.empty());
        game.Uninstall({2});
        const std::vector<Bytes> after = game.Files();
        const std::vector<Bytes> bodies = Replayed({{"bodies.wii"}});
        EXPECT_EQ(after[c.file == "GP4.exe" ? 0 : 2], before[c.file == "GP4.exe" ? 0 : 2]);
        EXPECT_EQ(after[1], bodies[1]);
        if (c.file == "f1gstate.sav") {
            EXPECT_EQ(after[0], bodies[0]);
        }
    }
}

// Putting back the kept originals takes out what settings runs wrote in the
// files it puts back; what they wrote in a file that keeps no original
// stays in the record, so that it can still be taken out.
// cars.wad changed outside the record after an install: a settings run
// builds on it as an install would, marks it so in the record and says so.
TEST(SettingsRunsInTheRecord, ARunOverAnArchiveChangedOutsideTheRecordSaysSo) {
    Game game;
    game.Do({"bodies.wii"});
    Bytes wad = ReadAll(game.Fake().wad);
    wad.back() ^= 0xFF;
    game.Fake().folder.Write("cars.wad", wad);
    game.messages.shown.clear();
    game.Do({"classic.car"});
    const std::string said = "cars.wad changed outside the record since #1 'Bodies' was installed";
    EXPECT_TRUE(std::any_of(game.messages.shown.begin(), game.messages.shown.end(),
                            [&](const std::string& text) { return text.find(said) != std::string::npos; }))
        << testing::PrintToString(game.messages.shown);
    const game::InstalledList list = game.Installed();
    ASSERT_EQ(list.runs.size(), 2u);
    ASSERT_EQ(list.drift.size(), 1u);
    EXPECT_EQ(list.drift[0].file, "cars.wad");
}

TEST(SettingsRunsInTheRecord, PuttingBackTheOriginalsKeepsTheWayBackForFilesWithoutOne) {
    for (const bool snapshot : {true, false}) {
        SCOPED_TRACE(snapshot ? "a snapshot of every game file" : "only cars.wad's kept original");
        Game game;
        const std::vector<Bytes> shipped = game.Files();
        if (snapshot) game::TakeSnapshot(game.Folder(), game.messages);
        game.Do({"classic.car"});
        game::RestoreAllOriginals(game.Folder(), game.messages);
        const game::InstalledList list = game.Installed();
        EXPECT_TRUE(list.drift.empty());
        if (snapshot) {
            EXPECT_TRUE(list.runs.empty());
            EXPECT_EQ(FirstDifference(game.Files(), shipped), "");
            continue;
        }
        ASSERT_EQ(list.runs.size(), 1u);
        std::set<std::string> files;
        for (const auto& change : list.runs[0].changes) files.insert(change.file);
        EXPECT_EQ(files, (std::set<std::string>{"GP4.exe", "f1gstate.sav"}));
        EXPECT_EQ(game.Files()[1], shipped[1]);
        game.Uninstall({1});
        EXPECT_EQ(FirstDifference(game.Files(), shipped), "");
    }
}

// A settings run's fields are checked as a package's are: each damaged
// record is told by place, and an apply then goes through unrecorded,
// leaving the record as it was.
TEST(SettingsRunsInTheRecord, ADamagedSettingsRunIsToldByPlace) {
    struct Case {
        std::string label;
        std::string from, to;  // the first `from` of the record becomes `to`
        std::string place;     // what the problem says after the record's path
    };
    const std::string prefix = ": cannot be trusted as the record of what is installed: runs[0] (#1).changes[0]";
    const Case cases[] = {
        {"bytes before and after of other lengths", "\"after\": \"", "\"after\": \"00",
         prefix + ".ranges[0]: \"before\" and \"after\" hold different numbers of bytes"},
        {"an odd hex digit", "\"before\": \"", "\"before\": \"g",
         prefix + ".ranges[0].before: 1 to 65536 bytes as pairs of lower-case hex digits are expected"},
        {"a range past any file", "\"at\": ", "\"at\": 9223372036854775807, \"was\": ",
         prefix + ".ranges[0].at: 9223372036854775807"},
        {"the mesh's ranges as a plain file's", "\"entry\": \"car_collision_mesh.ct\",", "",
         ": cannot be trusted as the record of what is installed: runs[0] (#1): was changed by hand"},
        {"a kind of run no tool records", "\"kind\": \"settings\"", "\"kind\": \"patch\"",
         ": cannot be trusted as the record of what is installed: runs[0] (#1).kind: \"patch\" is no kind of run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Game game;
        game.Do({"classic.car"});
        const fs::path record = game.Fake().folder.path() / "gp4tools.record.json";
        const Bytes bytes = ReadAll(record);
        std::string text(bytes.begin(), bytes.end());
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        game.Fake().folder.Write("gp4tools.record.json", text);

        const game::InstalledList list = game.Installed();
        EXPECT_EQ(list.state, game::InstalledList::State::Unreadable);
        EXPECT_TRUE(list.problem.starts_with(record.string() + c.place)) << list.problem;
        EXPECT_THROW(game.Uninstall({1}), game::UninstallRefused);

        const std::vector<Bytes> before = game.Files();
        game.Do({"v3.car"});
        EXPECT_NE(game.Files(), before);
        EXPECT_EQ(ReadAll(record), Bytes(text.begin(), text.end()));
    }
}

// A later settings run overrides a range only when it writes every byte of
// it: counted here byte by byte against the listing's own ranges.
TEST(SettingsRunsInTheRecord, ARangeIsOverriddenOnlyWhenALaterRunWritesAllOfIt) {
    Game game;
    game.Do({"classic.car"});
    game.Do({"v3.car"});
    game.Do({"v4.car"});
    const game::InstalledList list = game.Installed();
    ASSERT_EQ(list.runs.size(), 3u);
    const auto writtenBy = [&](std::size_t run, const std::string& file, std::uint64_t byte) {
        for (const auto& change : list.runs[run].changes)
            if (change.file == file)
                for (const auto& range : change.ranges)
                    if (byte >= range.at && byte < range.at + range.length) return true;
        return false;
    };
    std::size_t overridden = 0, standing = 0;
    for (std::size_t r = 0; r < list.runs.size(); ++r)
        for (const auto& change : list.runs[r].changes)
            for (const auto& range : change.ranges) {
                int last = 0;
                bool all = true;
                for (std::uint64_t b = range.at; b < range.at + range.length; ++b) {
                    int by = 0;
                    for (std::size_t later = r + 1; later < list.runs.size(); ++later)
                        if (writtenBy(later, change.file, b)) by = list.runs[later].number;
                    all = all && by != 0;
                    last = std::max(last, by);
                }
                SCOPED_TRACE(change.file + " at " + std::to_string(range.at));
                ASSERT_EQ(range.overriddenBy.has_value(), all);
                if (all) {
                    EXPECT_EQ(range.overriddenBy->number, last);
                }
                (all ? overridden : standing) += 1;
            }
    // The fixture overlaps in part: some ranges of each kind.
    EXPECT_GT(overridden, 0u);
    EXPECT_GT(standing, 0u);
}

// A settings run's fingerprints of a file before and after its writes come
// from one reading, which hashes the blocks before the first write once:
// each is the fingerprint of the file as it is and as the writes leave it,
// wherever the writes lie among the blocks.
TEST(SettingsRunPrints, AreTheFilesBeforeAndAfterItsWrites) {
    TempFolder folder;
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    const Bytes shipped = Pattern(3 * kBlock + 123, 7);
    const struct {
        const char* where;
        std::vector<std::uint64_t> offsets;
    } cases[] = {
        {"none", {}},
        {"in the first block", {10}},
        {"across the end of the first block", {kBlock - 2}},
        {"in the last block, short", {3 * kBlock + 120}},
        {"in the third block and again in the first", {2 * kBlock + 5, 40}},
    };
    for (const auto& [where, offsets] : cases) {
        SCOPED_TRACE(where);
        const auto path = folder.Write("cars.wad", shipped);
        platform::InPlaceWrites writes;
        Bytes written = shipped;
        const Bytes bytes = {0xAA, 0xBB, 0xCC};
        for (std::uint64_t at : offsets) {
            writes.Write(path, at, bytes);
            std::copy(bytes.begin(), bytes.end(), written.begin() + static_cast<std::ptrdiff_t>(at));
        }
        const game::PrintsAround prints = game::FingerprintsAround(path, writes);
        EXPECT_EQ(prints.before, game::FingerprintOf(path));
        folder.Write("cars.wad", written);
        EXPECT_EQ(prints.after, game::FingerprintOf(path));
    }
}
