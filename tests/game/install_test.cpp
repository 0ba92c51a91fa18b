#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "game/install.h"
#include "installer/install_plan.h"
#include "game/restore.h"
#include "platform/file_commit.h"
#include "platform/folder_lock.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::PackageLayout;
using fixtures::Pattern;
using fixtures::PutU32;
using fixtures::WadEntryAt;
using fixtures::WadOffsetAt;
using fixtures::WadSizeAt;
using game::InstallPackage;
using installer::LoadPackage;
using installer::PackageFile;
using installer::PackageTarget;
using installer::ProgressSink;
using test_support::Bytes;
using test_support::TempFolder;
using test_support::WorkingFolder;

namespace fs = std::filesystem;

namespace {

// Path below a folder -> content; what a folder holds, file by file.
using Files = std::map<std::string, Bytes>;

void Lay(const fs::path& folder, const Files& files) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        auto path = folder / name;
        fs::create_directories(path.parent_path());
        auto out = platform::BinaryFile::Create(path);
        out.Write(bytes.data(), bytes.size());
    }
}

class RecordingProgress : public ProgressSink {
public:
    void SetMaximum(std::int32_t maximum) override { log.push_back("maximum " + std::to_string(maximum)); }
    void Step() override {
        ++steps;
        if (onStep) onStep(steps);
    }
    void Reset() override { log.push_back("reset after " + std::to_string(steps) + " steps"); }

    std::vector<std::string> log;
    int steps = 0;
    std::function<void(int)> onStep;
};

// A game folder and a package folder (the working folder) side by side.
class InstallRun {
    TempFolder folder_;

public:
    InstallRun(const Files& game, const Files& sources, const PackageLayout& package)
        : gameFolder_(folder_ / "game"), packFolder_(folder_ / "pack") {
        Lay(gameFolder_, game);
        Lay(packFolder_, sources);
        Lay(folder_ / "outside", {{"evil.wad", MakeWad({})}});
        LoadPackage(Lay1("package.wii", MakePackage(package)), model);
    }

    void Install(const platform::CommitWatch& watch = {}) {
        WorkingFolder here(packFolder_);
        const auto installed =
            InstallPackage(model, game::GameFolder::FromText(gameFolder_.string() + "\\"), progress, messages, watch);
    }

    // The package loaded anew, as the player who runs the install again
    // loads it.
    void Reload() {
        installer::ReleaseTargets(model);
        LoadPackage(folder_ / "package.wii", model);
    }

    Files Game() const { return test_support::ReadTree(gameFolder_); }
    Files Pack() const { return test_support::ReadTree(packFolder_); }
    Files Outside() const { return test_support::ReadTree(folder_ / "outside"); }
    fs::path PackPath(const std::string& name) const { return packFolder_ / name; }
    std::string GameText() const { return gameFolder_.string() + "\\"; }
    fs::path GamePath(const std::string& name) const { return gameFolder_ / name; }

    PackageFile model;
    RecordingProgress progress;
    test_support::RecordingSink messages;

private:
    fs::path Lay1(const std::string& name, const Bytes& bytes) {
        Lay(folder_.path(), {{name, bytes}});
        return folder_ / name;
    }

    fs::path gameFolder_;
    fs::path packFolder_;
};

const Bytes kTex = Pattern(300, 1);
const Bytes kMesh = Pattern(256, 2);
const Bytes kMap = Pattern(77, 3);
const Bytes kNewTex = Pattern(500, 4);
const Bytes kNewMesh = Pattern(260, 5);
const Bytes kExtra = Pattern(33, 6);

const Bytes kCars = MakeWad({{"Cars\\RB.TEX", kTex}, {"empty.bin", {}}, {"car_collision_mesh.ct", kMesh}});
const Bytes kMaps = MakeWad({{"map.dat", kMap}});

// kCars as the game might have it: names with junk after their NUL, data
// out of order, overlapping, and bytes no entry covers.
Bytes UntidyCars() {
    Bytes bytes = MakeWad({{"Cars\\RB.TEX", {}}, {"EMPTY.bin", {}}, {"car_collision_mesh.CT", {}}});
    const auto dataStart = static_cast<std::uint32_t>(bytes.size());
    bytes[WadEntryAt(0) + 12] = 'J';
    bytes.insert(bytes.end(), 9, 0xEE);
    bytes.insert(bytes.end(), kMesh.begin(), kMesh.end());
    bytes.insert(bytes.end(), kTex.begin(), kTex.end());
    PutU32(bytes, WadOffsetAt(0), dataStart + 9 + 256);
    PutU32(bytes, WadSizeAt(0), 300);
    PutU32(bytes, WadOffsetAt(1), dataStart + 20);
    PutU32(bytes, WadOffsetAt(2), dataStart + 9);
    PutU32(bytes, WadSizeAt(2), 256);
    return bytes;
}

// Two entries sharing 50 bytes of data.
Bytes Overlapping() {
    Bytes bytes = MakeWad({{"a", Pattern(150, 9)}, {"b", {}}});
    const auto dataStart = static_cast<std::uint32_t>(WadEntryAt(2));
    PutU32(bytes, WadSizeAt(0), 100);
    PutU32(bytes, WadOffsetAt(1), dataStart + 50);
    PutU32(bytes, WadSizeAt(1), 100);
    return bytes;
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t size) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + size));
}

#ifndef _WIN32
// Files written from now on end at `bytes`: a write past it fails as on a
// full disk. The old limit comes back when the guard goes.
class FileSizeLimit {
public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    static void Set(rlim_t bytes) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};
#endif

const Bytes kCarsTidy = MakeWad({{"cars\\rb.tex", kTex}, {"empty.bin", {}}, {"car_collision_mesh.ct", kMesh}});

struct InstallCase {
    std::string label;
    Files game;
    Files sources;
    PackageLayout package;
    Files gameAfter;
    std::vector<std::string> progress;
    std::vector<std::uint32_t> entryCounts;
    std::vector<std::vector<std::string>> entryNames;
};

}  // namespace

TEST(InstallPackage, RebuildsEachArchiveAndKeepsItsBackup) {
    const InstallCase cases[] = {
        {"no targets change no file",
         {{"cars.wad", kCars}},
         {},
         {"t", "a", {}, ""},
         {{"cars.wad", kCars}},
         {"maximum 0", "reset after 0 steps"},
         {},
         {}},
        {"a target without files tidies its archive",
         {{"cars.wad", UntidyCars()}},
         {},
         {"t", "a", {{"cars.wad", {}}}, ""},
         {{"cars.wad", kCarsTidy}, {"cars.wad.bak", UntidyCars()}},
         {"maximum 3", "reset after 3 steps"},
         {3},
         {{}}},
        {"replaces by name whatever the case, the last entry too, and adds in pair order",
         {{"cars.wad", kCars}},
         {{"new.tex", kNewTex}, {"Sub/Mesh.ct", kNewMesh}, {"extra.bin", kExtra}, {"zero.bin", {}}},
         {"t",
          "a",
          {{"cars.wad",
            {{"new.tex", "CARS\\rb.Tex"},
             {"sub\\mesh.ct", "Car_Collision_Mesh.CT"},
             {"zero.bin", "Added\\Zero.BIN"},
             {"extra.bin", "added\\extra.bin"}}}},
          ""},
         {{"cars.wad", MakeWad({{"cars\\rb.tex", kNewTex},
                                {"empty.bin", {}},
                                {"car_collision_mesh.ct", kNewMesh},
                                {"added\\zero.bin", {}},
                                {"added\\extra.bin", kExtra}})},
          {"cars.wad.bak", kCars}},
         {"maximum 11", "reset after 9 steps"},
         {5},
         {{"cars\\rb.tex", "car_collision_mesh.ct", "added\\zero.bin", "added\\extra.bin"}}},
        {"an earlier backup is replaced",
         {{"cars.wad", kCars}, {"cars.wad.bak", Bytes{1, 2, 3}}},
         {{"extra.bin", kExtra}},
         {"t", "a", {{"cars.wad", {{"extra.bin", "x"}}}}, ""},
         {{"cars.wad", MakeWad({{"cars\\rb.tex", kTex}, {"empty.bin", {}}, {"car_collision_mesh.ct", kMesh}, {"x", kExtra}})},
          {"cars.wad.bak", kCars}},
         {"maximum 5", "reset after 5 steps"},
         {4},
         {{"x"}}},
        // Without the mend, the second pass made the first one's result the
        // backup, and the archive as it was was lost.
        {"an archive named twice, in another case and through the other separator, is rebuilt once from its "
         "targets' pairs in order, and its backup is the archive as it was",
         {{"data/cars.wad", kCars}, {"maps.wad", kMaps}},
         {{"extra.bin", kExtra}, {"new.tex", kNewTex}},
         {"t",
          "a",
          {{"data\\cars.wad", {{"extra.bin", "x"}}},
           {"maps.wad", {{"new.tex", "MAP.DAT"}}},
           {"DATA/CARS.wad", {{"new.tex", "X"}}}},
          ""},
         {{"data/cars.wad", MakeWad({{"cars\\rb.tex", kTex}, {"empty.bin", {}}, {"car_collision_mesh.ct", kMesh}, {"x", kNewTex}})},
          {"data/cars.wad.bak", kCars},
          {"maps.wad", MakeWad({{"map.dat", kNewTex}})},
          {"maps.wad.bak", kMaps}},
         // Each archive counts once: its entries and twice its pairs.
         {"maximum 10", "reset after 8 steps"},
         {4, 1, 4},
         {{"x"}, {"map.dat"}, {"x"}}},
        {"the later of two pairs with one entry name wins",
         {{"maps.wad", kMaps}},
         {{"extra.bin", kExtra}, {"new.tex", kNewTex}, {"one.bin", Bytes{1}}},
         {"t",
          "a",
          {{"maps.wad", {{"extra.bin", "Dup.bin"}, {"new.tex", "dup.BIN"}, {"one.bin", "map.dat"}, {"extra.bin", "MAP.dat"}}}},
          ""},
         {{"maps.wad", MakeWad({{"map.dat", kExtra}, {"dup.bin", kNewTex}})}, {"maps.wad.bak", kMaps}},
         {"maximum 9", "reset after 6 steps"},
         {2},
         {{"dup.bin", "dup.bin", "map.dat", "map.dat"}}},
        {"an empty entry name replaces and adds nothing",
         {{"maps.wad", kMaps}},
         {{"extra.bin", kExtra}},
         {"t", "a", {{"maps.wad", {{"extra.bin", ""}}}}, ""},
         {{"maps.wad", kMaps}, {"maps.wad.bak", kMaps}},
         {"maximum 3", "reset after 2 steps"},
         {1},
         {{""}}},
        {"of two names that differ in case only the first is replaced",
         {{"maps.wad", MakeWad({{"Tex", kTex}, {"TEX", kMap}})}},
         {{"extra.bin", kExtra}},
         {"t", "a", {{"maps.wad", {{"extra.bin", "tEx"}}}}, ""},
         {{"maps.wad", MakeWad({{"tex", kExtra}, {"tex", kMap}})}, {"maps.wad.bak", MakeWad({{"Tex", kTex}, {"TEX", kMap}})}},
         {"maximum 4", "reset after 3 steps"},
         {2},
         {{"tex"}}},
        {"entries whose data overlapped get a copy each",
         {{"o.wad", Overlapping()}},
         {},
         {"t", "a", {{"o.wad", {}}}, ""},
         {{"o.wad", MakeWad({{"a", Slice(Pattern(150, 9), 0, 100)}, {"b", Slice(Pattern(150, 9), 50, 100)}})},
          {"o.wad.bak", Overlapping()}},
         {"maximum 2", "reset after 2 steps"},
         {2},
         {{}}},
        {"entries larger than one copy piece",
         {{"big.wad", MakeWad({{"a", Pattern(2'500'000, 7)}, {"b", kTex}, {"c", Pattern(1'100'000, 8)}})}},
         {{"big.bin", Pattern(1'500'000, 9)}},
         {"t", "a", {{"big.wad", {{"big.bin", "b"}}}}, ""},
         {{"big.wad", MakeWad({{"a", Pattern(2'500'000, 7)},
                               {"b", Pattern(1'500'000, 9)},
                               {"c", Pattern(1'100'000, 8)}})},
          {"big.wad.bak", MakeWad({{"a", Pattern(2'500'000, 7)}, {"b", kTex}, {"c", Pattern(1'100'000, 8)}})}},
         {"maximum 5", "reset after 4 steps"},
         {3},
         {{"b"}}},
        {"archive names match the folder whatever their case; a crashed run's leftovers go",
         {{"Data/Cars.wad", kCars}, {"Data/Cars.wad.new", Bytes{9, 9}}, {"Data/cars.WAD.bak.new", Bytes{8}}},
         {},
         {"t", "a", {{"DATA\\\\cars.WAD", {}}}, ""},
         // The backup is spelt as its archive is; the junk left where the
         // old archive takes its second name is no copy of it, and is set aside.
         {{"Data/Cars.wad", kCarsTidy}, {"Data/Cars.wad.bak", kCars}, {"Data/cars.WAD.bak.new.set-aside", Bytes{8}}},
         {"maximum 3", "reset after 3 steps"},
         {3},
         {{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        InstallRun run(c.game, c.sources, c.package);
        const Files sourcesBefore = run.Pack();
        run.Install();
        EXPECT_EQ(run.Game(), c.gameAfter);
        EXPECT_EQ(run.Pack(), sourcesBefore);
        EXPECT_EQ(run.progress.log, c.progress);
        std::size_t t = 0;
        for (const PackageTarget& target : run.model.targets) {
            ASSERT_LT(t, c.entryCounts.size());
            EXPECT_EQ(target.entryCount, c.entryCounts[t]);
            std::vector<std::string> names;
            for (std::uint32_t k = 0; k < target.fileCount; ++k) names.emplace_back(target.EntryName(k));
            EXPECT_EQ(names, c.entryNames[t]);
            ++t;
        }
        EXPECT_EQ(t, c.entryCounts.size());
    }
}

TEST(InstallPackage, RefusesBeforeAnythingChanges) {
    Bytes damaged = kMaps;
    PutU32(damaged, WadSizeAt(0), 78);
    struct Case {
        std::string label;
        PackageLayout package;
        Files game;
        std::function<std::string(const InstallRun&)> message;
        Files sources = {};
        std::function<void(const InstallRun&)> arrange = nullptr;
    };
    const Files game = {{"cars.wad", kCars}, {"cars.wad.bak", kMaps}, {"maps.wad", kMaps}};
    auto withSecond = [](const std::string& archive) {
        return PackageLayout{"t", "a", {{"cars.wad", {}}, {archive, {}}}, ""};
    };
    auto refused = [](const std::string& name) {
        return [name](const InstallRun&) {
            return "The package names an archive outside the game folder, so it is not installed: " + name;
        };
    };
    // The first archive would install; the second one's source would not.
    const PackageLayout sourceInSecond{
        "t", "a", {{"cars.wad", {{"extra.bin", "x"}}}, {"maps.wad", {{"extra.bin", "y"}, {"source.bin", "map.dat"}}}},
        ""};
    const auto cannotOpen = [](const InstallRun& run) { return "Cannot open file " + run.PackPath("source.bin").string(); };
    std::vector<Case> cases = {
        {"a missing archive", withSecond("nope.wad"), game,
         [](const InstallRun& run) { return "The required file doesn't exist:\n" + run.GameText() + "nope.wad"; }},
        {"a damaged archive", withSecond("maps.wad"), {{"cars.wad", kCars}, {"maps.wad", damaged}},
         [](const InstallRun& run) {
             return run.GamePath("maps.wad").string() +
                    ": entry 0 \"map.dat\": its data (offset 140, size 78) passes the end of the file (217 bytes)";
         }},
        {"an archive shorter than its count", withSecond("maps.wad"), {{"cars.wad", kCars}, {"maps.wad", Bytes{1}}},
         [](const InstallRun& run) {
             return run.GamePath("maps.wad").string() + ": is too short for a WAD archive (1 bytes)";
         }},
        {"a source of a later archive that is missing", sourceInSecond, game, cannotOpen, {{"extra.bin", kExtra}}},
        {"a source of a later archive that is a folder", sourceInSecond, game, cannotOpen,
         {{"extra.bin", kExtra}, {"source.bin/inner", kExtra}}},
        {"a source of a later archive larger than an entry can be", sourceInSecond, game,
         [](const InstallRun& run) {
             return run.PackPath("source.bin").string() + ": is larger than the 4 GiB an archive entry can hold";
         },
         {{"extra.bin", kExtra}, {"source.bin", {}}},
         [](const InstallRun& run) { fs::resize_file(run.PackPath("source.bin"), (std::uint64_t{1} << 32) + 1); }},
#ifndef _WIN32
        // Opening a pipe would wait for a writer while the run held the
        // game folder's lock: it is refused before the lock is taken.
        {"a source that is a pipe", sourceInSecond, game,
         [](const InstallRun& run) {
             return run.PackPath("source.bin").string() + ": is not a regular file (a pipe or a device), so it is not read";
         },
         {{"extra.bin", kExtra}},
         [](const InstallRun& run) { ASSERT_EQ(::mkfifo(run.PackPath("source.bin").c_str(), 0600), 0); }},
        // A system error is told as what it is, after the text of a source
        // that cannot be opened.
        {"a source that cannot be opened for another reason than its absence", sourceInSecond, game,
         [](const InstallRun& run) {
             return "Cannot open file " + run.PackPath("source.bin").string() + ": " + platform::DescribeErrno(ELOOP);
         },
         {{"extra.bin", kExtra}},
         [](const InstallRun& run) { fs::create_symlink("source.bin", run.PackPath("source.bin")); }},
#endif
    };
    for (std::string name : {"..\\outside\\evil.wad", "../outside/evil.wad", "sub\\..\\..\\outside\\evil.wad", "..",
                             "\\tmp\\evil.wad", "/tmp/evil.wad", "C:\\evil.wad", "c:evil.wad"})
        cases.push_back({"archive name " + name, withSecond(name), game, refused(name)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        InstallRun run(c.game, c.sources, c.package);
        if (c.arrange) c.arrange(run);
        const Files outside = run.Outside();
        try {
            run.Install();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.message(run));
        }
        EXPECT_EQ(run.Game(), c.game);
        EXPECT_EQ(run.Outside(), outside);
        EXPECT_TRUE(run.progress.log.empty());
        // Sources and names are refused before the folder is locked.
        if (!c.label.starts_with("a damaged") && !c.label.starts_with("an archive shorter")) {
            EXPECT_FALSE(fs::exists(run.GamePath(std::string(platform::kLockFileName))));
        }
    }
}

// All or nothing: a failure at the second archive leaves the first one
// and its backup as they were too. Without the mend the first archive stayed
// installed, and running the install again made it its own backup.
TEST(InstallPackage, AFailureAtALaterArchiveLeavesEveryArchiveAndBackupAsTheyWere) {
    const Files game = {{"cars.wad", kCars}, {"cars.wad.bak", Bytes{6}}, {"maps.wad", kMaps},
                        {"maps.wad.bak", Bytes{7, 7, 7}}};
    // A folder in the backup's place: it could never become the backup.
    const Files backupBlocked = {{"cars.wad", kCars}, {"maps.wad", kMaps}, {"maps.wad.bak/inner", kTex}};
    const PackageLayout package{
        "t", "a", {{"cars.wad", {}}, {"maps.wad", {{"extra.bin", "new.bin"}, {"source.bin", "map.dat"}}}}, ""};
    const std::string unchanged = "; cars.wad, maps.wad and their backups are as they were";
    struct Case {
        std::string label;
        Files game;
        std::function<void(InstallRun&)> arrange;
        std::function<std::string(const InstallRun&)> failure;
    };
    const Case cases[] = {
        {"a source that shrinks before its data is copied", game,
         [](InstallRun& run) {
             // Steps 1-3 are cars.wad's entries, 4-5 the pairs of maps.wad.
             run.progress.onStep = [&run](int step) {
                 if (step == 5) fs::resize_file(run.PackPath("source.bin"), 10);
             };
         },
         [&](const InstallRun& run) {
             return run.GamePath("maps.wad").string() + ": " + run.PackPath("source.bin").string() +
                    ": read past the end of the file" + unchanged;
         }},
#ifndef _WIN32
        // Windows has no limit of this kind to stand in for a full disk.
        {"a write that fails as on a full disk", game,
         [](InstallRun& run) {
             run.progress.onStep = [](int step) {
                 if (step == 5) FileSizeLimit::Set(100);
             };
         },
         [&](const InstallRun& run) {
             return run.GamePath("maps.wad").string() + ": " + platform::DescribeErrno(EFBIG) + unchanged;
         }},
#endif
        {"a backup that cannot be replaced", backupBlocked, nullptr,
         [&](const InstallRun& run) {
             return run.GamePath("maps.wad.bak").string() + ": is a folder, so it cannot become the backup" + unchanged;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        InstallRun run(c.game, {{"extra.bin", kExtra}, {"source.bin", kNewTex}}, package);
#ifndef _WIN32
        FileSizeLimit limit;
#endif
        if (c.arrange) c.arrange(run);
        try {
            run.Install();
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            EXPECT_EQ(e.what(), c.failure(run));
        }
        EXPECT_EQ(run.Game(), c.game);
        EXPECT_EQ(run.progress.log, std::vector<std::string>{"maximum 8"});
    }
}

// What an interrupted run left is put right, and said, before the install
// goes on; the link planted where the new archive is written is not
// followed.
TEST(InstallPackage, PutsRightWhatAnInterruptedRunLeftThenInstalls) {
    const Bytes older{7, 7, 7};
    const Bytes kCarsAfter = MakeWad({{"cars\\rb.tex", kTex}, {"empty.bin", {}}, {"car_collision_mesh.ct", kMesh},
                                      {"x", kExtra}});
    struct Case {
        std::string label;
        Files game;
        Files gameAfter;
        std::vector<std::string> said;  // the start of each message
    };
    const Case cases[] = {
        {"a run stopped between its two renames", {{"cars.wad", kCars}, {"cars.wad.bak.new", kMaps}, {"cars.wad.bak", older}},
         {{"cars.wad", kCarsAfter}, {"cars.wad.bak", kCars}},
         {"An interrupted run had already replaced GAME/cars.wad; what it held before, left in cars.wad.bak.new, is "
          "now its backup cars.wad.bak."}},
        {"a run stopped while it wrote", {{"cars.wad", kCars}, {"cars.wad.new", Bytes(5000, 1)}, {"cars.wad.bak", older}},
         {{"cars.wad", kCarsAfter}, {"cars.wad.bak", kCars}}, {"Removed GAME/cars.wad.new, left unfinished"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        InstallRun run(c.game, {{"extra.bin", kExtra}}, {"t", "a", {{"cars.wad", {{"extra.bin", "x"}}}}, ""});
        run.Install();
        EXPECT_EQ(run.Game(), c.gameAfter);
        ASSERT_EQ(run.messages.shown.size(), c.said.size());
        for (std::size_t i = 0; i < c.said.size(); ++i) {
            std::string expected = c.said[i];
            expected.replace(expected.find("GAME/"), 5, run.GamePath("").string());
            EXPECT_TRUE(run.messages.shown[i].starts_with(expected)) << run.messages.shown[i];
        }
    }

#ifndef _WIN32
    // Wine makes no links (CreateSymbolicLinkW does nothing there).
    InstallRun run({{"cars.wad", kCars}}, {{"extra.bin", kExtra}}, {"t", "a", {{"cars.wad", {{"extra.bin", "x"}}}}, ""});
    const fs::path precious = run.GamePath("../outside/evil.wad");
    const Bytes preciousBytes = test_support::ReadAll(precious);
    fs::create_symlink("../outside/evil.wad", run.GamePath("cars.wad.new"));
    run.Install();
    EXPECT_EQ(test_support::ReadAll(precious), preciousBytes);
    EXPECT_EQ(run.Game(), (Files{{"cars.wad", kCarsAfter}, {"cars.wad.bak", kCars}}));
    EXPECT_FALSE(fs::is_symlink(run.GamePath("cars.wad")));
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_TRUE(run.messages.shown[0].find("a link that stood where a new copy of cars.wad is written") !=
                std::string::npos);
#endif
}

TEST(InstallPackage, TheArchiveAndItsBackupStayWholeWhileTheArchiveIsRebuilt) {
    const Bytes oldBackup{1, 2, 3};
    InstallRun run({{"cars.wad", kCars}, {"cars.wad.bak", oldBackup}}, {{"new.tex", kNewTex}, {"extra.bin", kExtra}},
                   {"t", "a", {{"cars.wad", {{"new.tex", "cars\\rb.tex"}, {"extra.bin", "x"}}}}, ""});
    // Each step comes after a pair is merged or an entry written.
    run.progress.onStep = [&](int step) {
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(test_support::ReadAll(run.GamePath("cars.wad")), kCars);
        EXPECT_EQ(test_support::ReadAll(run.GamePath("cars.wad.bak")), oldBackup);
    };
    run.Install();
    EXPECT_EQ(run.progress.steps, 6);
    EXPECT_EQ(run.Game(), (Files{{"cars.wad", MakeWad({{"cars\\rb.tex", kNewTex},
                                                       {"empty.bin", {}},
                                                       {"car_collision_mesh.ct", kMesh},
                                                       {"x", kExtra}})},
                                 {"cars.wad.bak", kCars}}));
}

TEST(InstallPackage, EachEntryStepsTheMeterOnceItsDataIsWritten) {
    InstallRun run({{"cars.wad", kCars}}, {{"extra.bin", kExtra}},
                   {"t", "a", {{"cars.wad", {{"extra.bin", "x"}}}}, ""});
    const fs::path written = platform::TemporaryPathFor(run.GamePath("cars.wad"));
    std::vector<std::uintmax_t> lengths;
    run.progress.onStep = [&](int) {
        std::error_code ec;
        const auto length = fs::file_size(written, ec);
        lengths.push_back(ec ? 0 : length);
    };
    run.Install();
    // The pair's step, then the ends of the entries' data: 300, 0, 256 and
    // 33 bytes after a directory of four.
    const std::vector<std::uintmax_t> atLeast = {0, 848, 848, 1104, 1137};
    ASSERT_EQ(lengths.size(), atLeast.size());
    for (std::size_t i = 0; i < lengths.size(); ++i) EXPECT_GE(lengths[i], atLeast[i]) << "step " << i + 1;
}

// Offsets are 32-bit: an archive that the pairs would take past 4 GiB is
// refused before any of it is written, and the dry run says the same.
TEST(InstallPackage, AnArchiveThatWouldPass4GiBIsRefusedByTheInstallAndItsDryRun) {
    // One entry whose data, never written (the file is sparse), ends 500
    // bytes short of 4 GiB; the pair adds 1000 more.
    const std::uint32_t size = UINT32_MAX - 140 - 500;
    Bytes big = MakeWad({{"big.bin", {}}});
    PutU32(big, WadSizeAt(0), size);
    InstallRun run({{"big.wad", big}}, {{"extra.bin", Pattern(1000, 6)}},
                   {"t", "a", {{"big.wad", {{"extra.bin", "added.bin"}}}}, ""});
    fs::resize_file(run.GamePath("big.wad"), std::uint64_t{140} + size);
    const std::string refusal =
        run.GamePath("big.wad").string() + ": the archive would pass 4 GiB, more than its offsets can address";

    const installer::InstallPlan plan = [&] {
        WorkingFolder here(run.PackPath(""));
        return game::PlanInstall(run.model, game::GameFolder::FromText(run.GameText()));
    }();
    ASSERT_EQ(plan.targets.size(), 1u);
    EXPECT_EQ(plan.targets[0].problem, refusal);
    ASSERT_EQ(plan.targets[0].pairs.size(), 1u);
    EXPECT_EQ(plan.targets[0].pairs[0].change, installer::PairChange::Added);

    try {
        run.Install();
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(e.what(), refusal + "; it and its backup are as they were");
    }
    EXPECT_EQ(test_support::ListFolder(run.GamePath("")), std::vector<std::string>{"big.wad"});
    EXPECT_EQ(fs::file_size(run.GamePath("big.wad")), std::uint64_t{140} + size);
}

namespace {

// What a dead process leaves: it stops where it is, nothing is cleaned up.
struct Crash {};

}  // namespace

// A run cut off during its commit, and the same install run again, as a
// player runs it: every archive ends installed once, and every backup holds
// the archive as it was before the install. Without the mend the first
// archive stayed installed and the second run made it its own backup, so the
// archive as it was was gone (416 of 824 cut-off two-archive installs).
TEST(InstallPackage, RunAgainAfterACrashEveryBackupHoldsTheArchiveAsItWas) {
    const PackageLayout two{"t", "a", {{"cars.wad", {{"extra.bin", "x"}}}, {"maps.wad", {{"new.tex", "map.dat"}}}}, ""};
    const PackageLayout one{"t", "a", {{"cars.wad", {{"extra.bin", "x"}}}}, ""};
    const Bytes carsAfter = MakeWad({{"cars\\rb.tex", kTex}, {"empty.bin", {}}, {"car_collision_mesh.ct", kMesh},
                                     {"x", kExtra}});
    const Bytes mapsAfter = MakeWad({{"map.dat", kNewTex}});
    struct Row {
        std::string label;
        PackageLayout package;
        platform::CommitStep::Kind kind;
        std::string name;  // of the step's file; "" for the first step of its kind
        std::string said;  // the start of what the second run says first
    };
    const std::string undone = "An interrupted run had begun to change";
    const std::string stands = "An interrupted run had finished its change of";
    const Row rows[] = {
        {"two archives, cut off once the first is in place", two, platform::CommitStep::Kind::Rename,
         "cars.wad.bak.new", undone},
        {"two archives, cut off once both are in place", two, platform::CommitStep::Kind::RemoveIntent, "", undone},
        {"two archives, cut off once the install took effect, before it said so", two,
         platform::CommitStep::Kind::Remove, "", stands},
        {"one archive, cut off after its rename", one, platform::CommitStep::Kind::Rename, "cars.wad.bak.new", undone},
        {"one archive, cut off before its backup is made", one, platform::CommitStep::Kind::RemoveIntent, "", undone},
        {"one archive, cut off once the install took effect, before it said so", one,
         platform::CommitStep::Kind::Remove, "", stands},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Files game = {{"cars.wad", kCars}, {"cars.wad.bak", Bytes{6}}};
        Files after = {{"cars.wad", carsAfter}, {"cars.wad.bak", kCars}};
        if (row.package.targets.size() == 2) {
            game.insert({{"maps.wad", kMaps}, {"maps.wad.bak", Bytes{7}}});
            after.insert({{"maps.wad", mapsAfter}, {"maps.wad.bak", kMaps}});
        }
        InstallRun run(game, {{"extra.bin", kExtra}, {"new.tex", kNewTex}}, row.package);
        EXPECT_THROW(run.Install([&](const platform::CommitStep& step) {
            if (step.kind == row.kind && (row.name.empty() || step.path.filename() == row.name)) throw Crash{};
        }),
                     Crash);
        run.Reload();
        run.Install();
        EXPECT_EQ(run.Game(), after);
        ASSERT_FALSE(run.messages.shown.empty());
        EXPECT_TRUE(run.messages.shown[0].starts_with(row.said)) << run.messages.shown[0];
    }
}

// A file is covered by the lock of the folder that holds it, whichever run
// changes it: while an install changes data\cars.wad, a restore of that
// archive is refused. Without the mend the install locked the game folder
// and the restore data\, and the two ran at once.
TEST(InstallPackage, AnArchiveInASubfolderIsLockedByEveryRunThatChangesIt) {
    InstallRun run({{"data/cars.wad", kCars}, {"data/cars.wad.bak", kMaps}}, {{"extra.bin", kExtra}},
                   {"t", "a", {{"data\\cars.wad", {{"extra.bin", "x"}}}}, ""});
    bool refused = false;
    run.Install([&](const platform::CommitStep& step) {
        if (step.kind != platform::CommitStep::Kind::Rename || refused) return;
        game::GameFile archive;
        const auto folder = game::GameFolder::Holding(run.GamePath("data/cars.wad").string(), archive);
        test_support::RecordingSink messages;
        try {
            game::RestoreBackup(folder, archive, messages);
        } catch (const platform::FolderBusy& busy) {
            refused = true;
            EXPECT_NE(std::string(busy.what()).find(", installing a package). Nothing was changed"), std::string::npos);
        }
        EXPECT_TRUE(messages.shown.empty());
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(run.Game().at("data/cars.wad.bak"), kCars);
}

// A file left under the backup's second name becomes the backup only when it
// is what an earlier version of these tools left there: an archive of its
// own whose directory fits it. Anything else is moved aside and the backup
// stays, so that the next restore puts back the archive as it was. Without
// the mend such a file became the backup (6 of 90 planted files).
TEST(InstallPackage, AStrayBackupsSecondNameIsMovedAsideAndTheBackupStays) {
    struct Row {
        std::string label;
        std::string name;
        std::function<void(const InstallRun&, const fs::path&)> plant;
        std::string why;
    };
    const auto junk = [](const InstallRun&, const fs::path& at) {
        auto out = platform::BinaryFile::Create(at);
        out.Write("junk", 4);
    };
    const std::vector<Row> rows = {
        {"a file that is no archive", "cars.wad.bak.new", junk, "it is no WAD archive whose directory fits it"},
        {"the same in other letters", "CARS.WAD.BAK.NEW", junk, "it is no WAD archive whose directory fits it"},
        {"a second name of another file", "cars.wad.bak.new",
         [](const InstallRun& run, const fs::path& at) {
             Lay(run.GamePath(""), {{"other.wad", kCars}});
             fs::create_hard_link(run.GamePath("other.wad"), at);
         },
         "it is a second name of another file"},
#ifndef _WIN32
        {"a pipe", "cars.wad.bak.new",
         [](const InstallRun&, const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "it is no plain file (a pipe or a device)"},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        InstallRun run({{"cars.wad", kCarsTidy}, {"cars.wad.bak", kCars}}, {}, {"t", "a", {}, ""});
        row.plant(run, run.GamePath(row.name));
        game::GameFile archive;
        const auto folder = game::GameFolder::Holding(run.GamePath("cars.wad").string(), archive);
        test_support::RecordingSink messages;
        game::RestoreBackup(folder, archive, messages);
        EXPECT_EQ(test_support::ReadAll(run.GamePath("cars.wad")), kCars);
        EXPECT_EQ(test_support::ReadAll(run.GamePath("cars.wad.bak")), kCars);
        EXPECT_TRUE(fs::exists(fs::symlink_status(run.GamePath(row.name + ".set-aside"))));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].starts_with("Moved " + run.GamePath(row.name).string() + " aside as " + row.name +
                                                  ".set-aside: " + row.why))
            << messages.shown[0];
        if (row.label == "a second name of another file") {
            EXPECT_EQ(test_support::ReadAll(run.GamePath("other.wad")), kCars);
        }
    }
}
