// The record of what is installed: uninstall as a replay against installing
// the remaining packages one by one, several packages in one run, the
// record through every point where a run can be cut off, files changed
// outside the record, and records that cannot be trusted.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "game/install.h"
#include "game/installed.h"
#include "game/restore.h"
#include "game/snapshot.h"
#include "game/uninstall.h"
#include "installer/package_file.h"
#include "platform/file_commit.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::PackageLayout;
using fixtures::Pattern;
using test_support::Bytes;
using test_support::ReadAll;
using test_support::TempFolder;

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, Bytes>;

// What a dead process leaves: it stops where it is, nothing is cleaned up.
struct Crash {};

// The game as shipped: names in capitals with bytes after their NUL, which
// an install tidies, so that "as shipped" and "rebuilt" tell apart.
Bytes UntidyCars() {
    Bytes bytes = MakeWad({{"Cars\\A.tex", Pattern(300, 1)}, {"CARS\\b.tex", Pattern(120, 2)}, {"c.bin", Pattern(50, 3)}});
    bytes[fixtures::WadEntryAt(0) + 20] = 'J';
    return bytes;
}
const Bytes kMaps = MakeWad({{"map.dat", Pattern(77, 4)}});
const Files kShipped = {{"cars.wad", UntidyCars()}, {"maps.wad", kMaps}};

// Sources of the packages below; s1 and s4 hold the same bytes, which the
// store keeps once.
const Files kSources = {{"s1.bin", Pattern(500, 11)}, {"s2.bin", Pattern(33, 12)}, {"s3.bin", Pattern(260, 13)},
                        {"s4.bin", Pattern(500, 11)}, {"s5.bin", {}},           {"s6.bin", Pattern(90, 16)}};

// Packages that overlap: each replaces what earlier ones added or replaced.
const std::vector<PackageLayout> kPackages = {
    {"One", "a", {{"cars.wad", {{"s1.bin", "cars\\a.tex"}, {"s2.bin", "new\\x.bin"}}}, {"maps.wad", {{"s3.bin", "MAP.DAT"}}}}, ""},
    {"Two", "b", {{"cars.wad", {{"s3.bin", "Cars\\A.TEX"}, {"s6.bin", "cars\\b.tex"}, {"s2.bin", "new\\y.bin"}}}}, ""},
    {"Three", "c", {{"cars.wad", {{"s4.bin", "new\\x.bin"}, {"s5.bin", "new\\z.bin"}, {"s6.bin", "new\\x.bin"}}}}, ""},
    {"Four", "d", {{"maps.wad", {{"s2.bin", "n.dat"}}}, {"cars.wad", {{"s1.bin", "new\\y.bin"}, {"s2.bin", ""}}}}, ""},
    // A target without files still rebuilds its archive.
    {"Five", "e", {{"maps.wad", {}}}, ""},
};

std::string PackageName(std::size_t i) { return "p" + std::to_string(i + 1) + ".wii"; }

// A game folder with the packages beside it.
class Game {
public:
    explicit Game(const Files& shipped = kShipped, const std::vector<PackageLayout>& packages = kPackages) {
        for (const auto& [name, bytes] : shipped) folder_.Write("game/" + name, bytes);
        for (const auto& [name, bytes] : kSources) folder_.Write("pack/" + name, bytes);
        for (std::size_t i = 0; i < packages.size(); ++i) folder_.Write("pack/" + PackageName(i), MakePackage(packages[i]));
    }

    game::GameFolder Folder() const { return game::GameFolder::FromText(Path("").string() + "\\"); }
    fs::path Path(const std::string& name) const { return (folder_ / ("game/" + name)).make_preferred(); }
    fs::path Record() const { return Path("gp4tools.record.json"); }

    // Installs packages (0-based) in one run.
    game::InstallResult Install(const std::vector<std::size_t>& which, const platform::CommitWatch& watch = {}) {
        std::vector<std::unique_ptr<installer::PackageFile>> models;
        std::vector<installer::PackageFile*> pointers;
        for (std::size_t i : which) {
            models.push_back(std::make_unique<installer::PackageFile>());
            installer::LoadPackage(folder_ / ("pack/" + PackageName(i)), *models.back());
            models.back()->sourceFolder = folder_ / "pack";
            pointers.push_back(models.back().get());
        }
        installer::NoProgress progress;
        auto result = game::InstallPackages(pointers, Folder(), progress, messages, watch);
        result.receipt = {};
        return result;
    }
    void InstallOneByOne(const std::vector<std::size_t>& which) {
        for (std::size_t i : which) Install({i});
    }

    game::UninstallPlan Uninstall(const std::vector<int>& numbers, const platform::CommitWatch& watch = {}) {
        installer::NoProgress progress;
        return game::Uninstall(Folder(), numbers, progress, messages, watch);
    }

    game::InstalledList Installed() { return game::ReadInstalled(Folder(), messages); }
    std::vector<int> Numbers() {
        std::vector<int> numbers;
        for (const auto& run : Installed().runs) numbers.push_back(run.number);
        return numbers;
    }

    Files Archives() const {
        Files files;
        for (const auto& [name, bytes] : test_support::ReadGameTree(folder_ / "game"))
            if (name.ends_with(".wad")) files[name] = bytes;
        return files;
    }
    Files Tree() const { return test_support::ReadTree(folder_ / "game"); }

    test_support::RecordingSink messages;

private:
    TempFolder folder_;
};

// The archives as installing `which` one by one into the shipped game leaves them.
Files Reference(const std::vector<std::size_t>& which) {
    Game reference;
    reference.InstallOneByOne(which);
    return reference.Archives();
}

}  // namespace

// Taking out any of the packages, in any order, leaves every archive as
// installing the others one by one into the shipped game leaves it; an
// archive no package that remains names is the shipped file itself, and
// each changed archive's backup holds it as it was before the uninstall.
TEST(Uninstall, LeavesWhatInstallingTheRemainingPackagesOneByOneLeaves) {
    struct Case {
        std::string label;
        std::vector<std::vector<int>> uninstalls;  // run numbers, one uninstall each
    };
    const Case cases[] = {
        {"the first, whose added entry a later one replaced", {{1}}},
        {"one in the middle", {{2}}},
        {"the one that replaced an added entry", {{3}}},
        {"the last", {{5}}},
        {"two in one run", {{2, 4}}},
        {"one, then another that overrode it", {{1}, {3}}},
        {"one, then an earlier one", {{4}, {2}}},
        {"every one", {{1, 2, 3, 4, 5}}},
        {"every one, one by one, last first", {{5}, {4}, {3}, {2}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Game game;
        game.InstallOneByOne({0, 1, 2, 3, 4});
        std::set<int> remaining = {1, 2, 3, 4, 5};
        for (const std::vector<int>& numbers : c.uninstalls) {
            const Files before = game.Archives();
            const game::UninstallPlan plan = game.Uninstall(numbers);
            for (int n : numbers) remaining.erase(n);
            std::vector<std::size_t> which;
            for (int n : remaining) which.push_back(static_cast<std::size_t>(n - 1));
            const Files reference = Reference(which);
            EXPECT_EQ(game.Archives(), reference);
            for (const auto& file : plan.files) {
                EXPECT_EQ(ReadAll(game.Path(file.file + ".bak")), before.at(file.file)) << file.file;
                if (!file.rebuilt) {
                    EXPECT_EQ(ReadAll(game.Path(file.file)), kShipped.at(file.file)) << file.file;
                }
            }
            EXPECT_EQ(game.Numbers(), std::vector<int>(remaining.begin(), remaining.end()));
            EXPECT_TRUE(game.Installed().drift.empty());
        }
        // Nothing the record no longer needs is kept.
        if (remaining.empty()) {
            EXPECT_EQ(test_support::ListFolder(game.Path("gp4tools.store")), std::vector<std::string>{});
        }
    }
}

// Several packages in one run leave the archives byte for byte as
// installing them one at a time does, are recorded one by one, and tell
// which earlier runs' entries they replace; one that is refused changes
// nothing at all.
TEST(InstallPackages, SeveralInOneRunAreTheSameAsOneAtATimeAndAllOrNothing) {
    Game together;
    const game::InstallResult result = together.Install({0, 1, 2, 3, 4});
    EXPECT_EQ(together.Archives(), Reference({0, 1, 2, 3, 4}));
    EXPECT_EQ(together.Numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_EQ(result.packages.size(), 5u);
    // Two replaces One's cars\a.tex; Three replaces One's added new\x.bin;
    // Four replaces Two's added new\y.bin.
    const auto texts = [](const game::InstalledPackageRun& run) {
        std::vector<std::string> texts;
        for (const auto& r : run.replaces) texts.push_back(r.Text());
        return texts;
    };
    EXPECT_EQ(texts(result.packages[0]), std::vector<std::string>{});
    EXPECT_EQ(texts(result.packages[1]), std::vector<std::string>{"replaces 1 entry of 'One' (#1)"});
    EXPECT_EQ(texts(result.packages[2]), std::vector<std::string>{"replaces 1 entry of 'One' (#1)"});
    EXPECT_EQ(texts(result.packages[3]), std::vector<std::string>{"replaces 1 entry of 'Two' (#2)"});
    // The same bytes are stored once: s1 and s4.
    const auto store = test_support::ListFolder(together.Path("gp4tools.store"));
    ASSERT_EQ(store, std::vector<std::string>{"1.pack"});
    EXPECT_EQ(fs::file_size(together.Path("gp4tools.store/1.pack")), 500u + 33 + 260 + 90);

    // What overrode what, as the list shows it.
    const game::InstalledList list = together.Installed();
    ASSERT_EQ(list.runs.size(), 5u);
    ASSERT_EQ(list.runs[0].changes.size(), 2u);
    const auto& oneCars = list.runs[0].changes[0];
    ASSERT_EQ(oneCars.entries.size(), 2u);
    EXPECT_EQ(oneCars.entries[0].name, "cars\\a.tex");
    EXPECT_EQ(oneCars.entries[0].overriddenBy->number, 2);
    EXPECT_EQ(oneCars.entries[1].name, "new\\x.bin");
    EXPECT_TRUE(oneCars.entries[1].added);
    EXPECT_EQ(oneCars.entries[1].overriddenBy->number, 3);
    EXPECT_FALSE(list.runs[0].allOverridden);  // its map.dat stands
    EXPECT_EQ(list.runs[2].changes[0].entries.size(), 2u);  // new\x.bin once, with the last pair's data
    EXPECT_FALSE(list.runs[4].allOverridden);  // no entry at all

    // A refused package, the last of the run, changes nothing: not the
    // archives, not the record.
    Game refused(kShipped, {kPackages[0], kPackages[1], {"Broken", "", {{"maps.wad", {{"missing.bin", "x"}}}}, ""}});
    refused.Install({0});
    const Files before = refused.Tree();
    EXPECT_ANY_THROW(refused.Install({1, 2}));
    EXPECT_EQ(refused.Tree(), before);
}

// Each row cuts the run off before one step of its commit, as a crash
// would, so that every rename is cut off before and after. The next run
// that takes the lock leaves the game either all as before or all as
// after, the record saying the same as the archives, and an uninstall of
// everything then gives back the game as shipped.
TEST(Record, EveryPointWhereARunIsCutOffLeavesTheRecordAndTheArchivesAgreeing) {
    struct Scenario {
        std::string label;
        std::function<void(Game&)> arrange;
        std::function<void(Game&, const platform::CommitWatch&)> run;
    };
    const Scenario scenarios[] = {
        {"the first install, which keeps the archives as shipped", [](Game&) {},
         [](Game& game, const platform::CommitWatch& watch) { game.Install({0}, watch); }},
        {"two packages in one run over a recorded one", [](Game& game) { game.Install({0}); },
         [](Game& game, const platform::CommitWatch& watch) { game.Install({1, 2}, watch); }},
        {"an uninstall that thins the store and sends an archive back to as shipped",
         [](Game& game) { game.Install({0, 1, 2}); },
         [](Game& game, const platform::CommitWatch& watch) { game.Uninstall({1}, watch); }},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.label);
        // The states before and after, and every step the run takes.
        Game plain;
        scenario.arrange(plain);
        const Files gameBefore = test_support::ReadGameTree(plain.Path(""));
        const std::vector<int> runsBefore = plain.Numbers();
        std::vector<platform::CommitStep> steps;
        scenario.run(plain, [&](const platform::CommitStep& step) { steps.push_back(step); });
        const Files gameAfter = test_support::ReadGameTree(plain.Path(""));
        const std::vector<int> runsAfter = plain.Numbers();
        ASSERT_GT(steps.size(), 4u);

        for (std::size_t cut = 0; cut < steps.size(); ++cut) {
            const platform::CommitStep& at = steps[cut];
            SCOPED_TRACE("cut off before step " + std::to_string(cut) + ": " + std::to_string(static_cast<int>(at.kind)) +
                         " " + at.path.filename().string());
            Game game;
            scenario.arrange(game);
            std::size_t seen = 0;
            EXPECT_THROW(scenario.run(game,
                                      [&](const platform::CommitStep&) {
                                          if (seen++ == cut) throw Crash{};
                                      }),
                         Crash);
            const game::InstalledList list = game.Installed();  // the next run that takes the lock
            EXPECT_NE(list.state, game::InstalledList::State::Unreadable);
            EXPECT_TRUE(list.drift.empty()) << (list.drift.empty() ? "" : list.drift[0].text);
            const Files now = test_support::ReadGameTree(game.Path(""));
            std::vector<int> numbers;
            for (const auto& run : list.runs) numbers.push_back(run.number);
            const bool before = now == gameBefore && numbers == runsBefore;
            const bool after = now == gameAfter && numbers == runsAfter;
            EXPECT_TRUE(before || after) << "neither all before nor all after";
            // What the record keeps is whole: everything comes out again.
            if (!numbers.empty()) game.Uninstall(numbers);
            for (const auto& [name, bytes] : kShipped) EXPECT_EQ(ReadAll(game.Path(name)), bytes) << name;
            // Nothing a cut-off run left is left.
            const std::set<std::string> ours = {"cars.wad",       "cars.wad.bak", "cars.wad.orig", "gp4tools.record.json",
                                                "gp4tools.store", "maps.wad",     "maps.wad.bak",  "maps.wad.orig"};
            for (const std::string& name : test_support::ListFolder(game.Path(""))) EXPECT_TRUE(ours.count(name)) << name;
            if (fs::exists(game.Path("gp4tools.store"))) {
                EXPECT_EQ(test_support::ListFolder(game.Path("gp4tools.store")), std::vector<std::string>{});
            }
        }
    }
}

// A file changed behind the record's back is told, with since when, and an
// uninstall that needs it refuses and changes nothing, while one that does
// not goes on. Making the file as it is the new starting point lets the
// uninstall go on, and keeps the outside change.
TEST(Record, AFileChangedOutsideTheRecordStopsOnlyTheUninstallsThatNeedIt) {
    struct Case {
        std::string label;
        std::function<void(Game&)> change;
        std::string said;  // the start of the drift line, "GAME/" the game folder
        bool acceptable = true;
    };
    const Case cases[] = {
        {"another tool rewrote it",
         [](Game& game) { fixtures::WriteFile(game.Path("cars.wad"), MakeWad({{"other", Pattern(9, 9)}})); },
         "GAME/cars.wad changed outside the record since #2 'Two' was installed"},
        {"a byte was written into it in place",
         [](Game& game) {
             Bytes bytes = ReadAll(game.Path("cars.wad"));
             bytes[bytes.size() - 3] ^= 0xFF;
             fixtures::WriteFile(game.Path("cars.wad"), bytes);
         },
         "GAME/cars.wad changed outside the record since #2 'Two' was installed"},
        {"its backup was put back after an uninstall",
         [](Game& game) {
             game.Uninstall({2});
             game::GameFile archive;
             const auto folder = game::GameFolder::Holding(game.Path("cars.wad").string(), archive);
             game::RestoreBackup(folder, archive, game.messages);
         },
         "GAME/cars.wad changed outside the record since #1 'One' was installed"},
        {"it is gone", [](Game& game) { fs::remove(game.Path("cars.wad")); }, "GAME/cars.wad is missing", false},
        {"its starting point changed",
         [](Game& game) { fixtures::WriteFile(game.Path("cars.wad.orig"), MakeWad({})); },
         "GAME/cars.wad.orig, the starting point of cars.wad, is no longer what it was when the record began"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Game game;
        game.InstallOneByOne({0, 1});
        c.change(game);
        std::string said = c.said;
        said.replace(said.find("GAME/"), 5, game.Path("").string());

        const game::InstalledList list = game.Installed();
        ASSERT_EQ(list.drift.size(), 1u);
        EXPECT_EQ(list.drift[0].file, "cars.wad");
        EXPECT_TRUE(list.drift[0].text.starts_with(said)) << list.drift[0].text;
        EXPECT_NE(list.drift[0].text.find("gp4mod installed --accept cars.wad"), std::string::npos);

        const Files before = game.Tree();
        try {
            game.Uninstall({1});
            ADD_FAILURE() << "no refusal";
        } catch (const game::UninstallRefused& refused) {
            EXPECT_NE(std::string(refused.what()).find("would rebuild cars.wad, so nothing was changed: " + said),
                      std::string::npos)
                << refused.what();
        }
        EXPECT_EQ(game.Tree(), before);
        if (!c.acceptable) continue;

        // The player keeps the file as it is: #2 then changed nothing the
        // record can take out, and leaves the list; #1 keeps maps.wad.
        const Bytes kept = ReadAll(game.Path("cars.wad"));
        const auto left = game::AcceptAsStart(game.Folder(), "cars.wad", game.messages);
        EXPECT_TRUE(game.Installed().drift.empty());
        game.Uninstall({1});
        EXPECT_EQ(ReadAll(game.Path("cars.wad")), kept);
        EXPECT_EQ(ReadAll(game.Path("maps.wad")), kMaps);
        // Later packages build on it, and come out again down to it.
        game.Install({2});
        const int three = game.Numbers().back();
        game.Uninstall({three});
        EXPECT_EQ(ReadAll(game.Path("cars.wad")), kept);
        // The archive as shipped is still there to go back to.
        const game::GameFile cars = game.Folder().File("cars.wad");
        game::RestoreOriginal(game.Folder(), cars, game.messages);
        EXPECT_EQ(ReadAll(game.Path("cars.wad")), c.label == "its starting point changed" ? MakeWad({}) : kShipped.at("cars.wad"));
        EXPECT_TRUE(game.Installed().runs.empty());
    }
}

// Undoing the last install through the backup takes it out of the record
// (or its change of that archive, when it changed others too), so that the
// record stays true and the others still come out.
TEST(Record, PuttingBackTheBackupOfTheLastInstallTakesItOutOfTheRecord) {
    Game game;
    game.InstallOneByOne({0, 1, 2});
    game::GameFile cars;
    const auto folder = game::GameFolder::Holding(game.Path("cars.wad").string(), cars);
    game::RestoreBackup(folder, cars, game.messages);
    ASSERT_EQ(game.messages.shown.size(), 1u);
    EXPECT_EQ(game.messages.shown[0], "#3 'Three' left the record of what is installed: restoring the backup undid it.");
    EXPECT_EQ(game.Numbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(game.Archives(), Reference({0, 1}));
    EXPECT_TRUE(game.Installed().drift.empty());
    // Once more: the backup now holds what the record says, and nothing changes in it.
    game.messages.shown.clear();
    game::RestoreBackup(folder, cars, game.messages);
    EXPECT_TRUE(game.messages.shown.empty());
    EXPECT_EQ(game.Numbers(), (std::vector<int>{1, 2}));

    // One that changed another archive too keeps that change.
    game.Install({3});
    game::RestoreBackup(folder, cars, game.messages);
    const game::InstalledList list = game.Installed();
    ASSERT_EQ(list.runs.size(), 3u);
    ASSERT_EQ(list.runs[2].changes.size(), 1u);
    EXPECT_EQ(list.runs[2].changes[0].file, "maps.wad");
    game.Uninstall({1});
    Game reference;
    reference.InstallOneByOne({1});
    reference.Install({3});
    game::GameFile referenceCars;
    const auto referenceFolder = game::GameFolder::Holding(reference.Path("cars.wad").string(), referenceCars);
    // In the reference, the last install's change of cars.wad goes back the same way.
    game::RestoreBackup(referenceFolder, referenceCars, reference.messages);
    EXPECT_EQ(game.Archives(), reference.Archives());
}

// A record that cannot be trusted is reported by file and place; nothing is
// uninstalled by it and nothing is written into it, while installs still
// work, unrecorded. Each row damages a record of two installs in one way.
TEST(Record, ARecordThatCannotBeTrustedIsToldByPlaceAndNeverUsed) {
    struct Case {
        std::string label;
        std::function<void(std::string& text, Game& game)> damage;
        std::string place;  // what the problem says after the record's path
    };
    const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    const Case cases[] = {
        {"cut short", [](std::string& text, Game&) { text.resize(text.size() / 2); }, ": cannot be trusted as the record of what is installed: it is not JSON (parse error at line"},
        {"of a later version", [&](std::string& text, Game&) { replace(text, "\"version\": 1", "\"version\": 2"); },
         ": cannot be trusted as the record of what is installed: version: version 2 is not the version 1 these tools read"},
        {"a pack outside the store",
         [&](std::string& text, Game&) { replace(text, "\"pack\": \"1.pack\"", "\"pack\": \"../../x.pack\""); },
         ": cannot be trusted as the record of what is installed: runs[0] (#1).changes[0].entries[0].stored.pack: "
         "\"../../x.pack\" is not the name of a pack of the store (N.pack)"},
        {"an archive outside the game folder",
         [&](std::string& text, Game&) { replace(text, "\"file\": \"maps.wad\"", "\"file\": \"../maps.wad\""); },
         ": cannot be trusted as the record of what is installed: runs[0] (#1).changes[1].file: \"../maps.wad\" is not a file below the game folder"},
        {"the executable as an archive",
         [&](std::string& text, Game&) { replace(text, "\"file\": \"maps.wad\"", "\"file\": \"GP4.exe\""); },
         ": cannot be trusted as the record of what is installed: runs[0] (#1).changes[1].file: \"GP4.exe\" is not the name of a .wad file"},
        {"an entry name as no install stores it",
         [&](std::string& text, Game&) { replace(text, "\"entry\": \"map.dat\"", "\"entry\": \"MAP.DAT\""); },
         ": cannot be trusted as the record of what is installed: runs[0] (#1).changes[1].entries[0].entry: is not lower-cased as an install stores it"},
        {"an entry renamed by hand",
         [&](std::string& text, Game&) { replace(text, "\"entry\": \"map.dat\"", "\"entry\": \"map.bin\""); },
         ": cannot be trusted as the record of what is installed: runs[0] (#1): was changed by hand"},
        {"a run taken out by hand",
         [&](std::string& text, Game&) {
             const auto second = text.find("\"number\": 2");
             const auto start = text.rfind("    {", second);
             const auto end = text.find("\n    }", second) + 6;
             text.erase(start - 2, end - start + 2);
         },
         ": cannot be trusted as the record of what is installed: check: the list of runs and files, or the numbers before it, was changed by hand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Game game;
        game.InstallOneByOne({0, 1});
        std::string text;
        {
            const Bytes bytes = ReadAll(game.Record());
            text.assign(bytes.begin(), bytes.end());
        }
        c.damage(text, game);
        fixtures::WriteFile(game.Record(), Bytes(text.begin(), text.end()));
        const std::string problem = game.Record().string() + c.place;

        const game::InstalledList list = game.Installed();
        EXPECT_EQ(list.state, game::InstalledList::State::Unreadable);
        EXPECT_TRUE(list.problem.starts_with(problem)) << list.problem;
        EXPECT_NE(list.problem.find("Nothing can be uninstalled while the record cannot be trusted"), std::string::npos);

        const Files before = game.Tree();
        EXPECT_THROW(game.Uninstall({1}), game::UninstallRefused);
        EXPECT_THROW(game::AcceptAsStart(game.Folder(), "cars.wad", game.messages), game::UninstallRefused);
        EXPECT_EQ(game.Tree(), before);

        // An install still goes in, unrecorded; the record stays as it was.
        const game::InstallResult result = game.Install({2});
        EXPECT_FALSE(result.packages[0].number);
        ASSERT_EQ(result.notes.size(), 1u);
        EXPECT_TRUE(result.notes[0].starts_with("The install is not recorded: " + problem)) << result.notes[0];
        EXPECT_EQ(ReadAll(game.Record()), Bytes(text.begin(), text.end()));
        EXPECT_NE(ReadAll(game.Path("cars.wad")), before.at("cars.wad"));
    }
}

// The store's copy of a source that is not what the record says stops the
// uninstall before anything changes: no archive is rebuilt from it.
TEST(Record, AStoredSourceThatChangedStopsTheUninstall) {
    Game game;
    game.InstallOneByOne({0, 1});
    Bytes pack = ReadAll(game.Path("gp4tools.store/1.pack"));
    pack[10] ^= 1;
    fixtures::WriteFile(game.Path("gp4tools.store/1.pack"), pack);
    const Files before = game.Tree();
    try {
        game.Uninstall({2});
        ADD_FAILURE() << "no refusal";
    } catch (const game::UninstallRefused& refused) {
        EXPECT_TRUE(std::string(refused.what()).starts_with("The store's copy of s1.bin (#1 'One') cannot be read back: " +
                                                           game.Path("gp4tools.store/1.pack").string() +
                                                           " holds other bytes at 0 than the record says"))
            << refused.what();
    }
    EXPECT_EQ(game.Tree(), before);
}

// WHICH names a run by its number, its package file's name or a title one
// run alone has; anything else is told, as wrong usage or as a package that
// is not installed.
TEST(Uninstall, WhichNamesARunByNumberFileOrTitle) {
    Game game(kShipped, {kPackages[0], kPackages[1], {"One", "z", {{"maps.wad", {}}}, ""}});
    game.InstallOneByOne({0, 1, 2});
    const game::InstalledList list = game.Installed();
    struct Case {
        std::vector<std::string> which;
        std::vector<int> numbers;
        std::string error;
        bool usage = false;
    };
    const Case cases[] = {
        {{"2"}, {2}, ""},
        {{"#3", "1"}, {1, 3}, ""},
        {{"P2.WII"}, {2}, ""},
        {{"Two"}, {2}, ""},
        {{"One"}, {}, "\"One\" names #1 'One' and #3 'One'; name one of them by its number", true},
        {{"7"}, {}, "#7 is not in the list of what is installed (1, 2, 3)", true},
        {{"Nine"}, {}, "\"Nine\" is not installed: no recorded run has that number, file name or title (gp4mod installed lists them)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which.front());
        try {
            EXPECT_EQ(game::RunsNamed(list, c.which), c.numbers);
            EXPECT_TRUE(c.error.empty());
        } catch (const game::UnknownRun& unknown) {
            EXPECT_EQ(unknown.what(), c.error);
            EXPECT_EQ(unknown.Usage(), c.usage);
        }
    }
}
