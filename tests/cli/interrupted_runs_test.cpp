// Ctrl-C in the middle of a real run of gp4mod (on Windows the console's
// Ctrl-C): the run removes what it had not finished, lets go of the lock and
// ends as killed by it; what was there before stays as it was.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "platform/code_page.h"
#include "platform/folder_lock.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/support/started_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::Bytes;
using test_support::Interrupt;
using test_support::ProgramEnding;
using test_support::ReadAll;
using test_support::ReadTree;
using test_support::StartedProgram;
using test_support::TempFolder;

namespace {

namespace fs = std::filesystem;

// Archives large enough that a run takes a while to write them.
constexpr int kEntries = 16;
constexpr std::size_t kEntrySize = 1 << 20;

const std::vector<fixtures::WadEntry>& BigEntries() {
    static const auto entries = [] {
        std::vector<fixtures::WadEntry> made;
        for (int i = 0; i < kEntries; ++i) made.push_back({"tracks\\t" + std::to_string(i) + ".dat", Pattern(kEntrySize, i)});
        return made;
    }();
    return entries;
}

const Bytes& BigArchive() {
    static const Bytes archive = MakeWad(BigEntries());
    return archive;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Starts gp4mod with `arguments` in `folder` and sends Ctrl-C as soon as
// `underWay` says the run is in the middle of its work. Returns how the run
// ended, or nothing when it had ended before.
std::optional<ProgramEnding> InterruptMidRun(const TempFolder& folder, const std::vector<std::string>& arguments,
                                             const std::function<bool()>& underWay) {
    StartedProgram run(folder.path(), test_support::Gp4modProgram(), arguments);
    while (run.Running() && !underWay()) std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (!run.Running()) return std::nullopt;
    run.Send(Interrupt::CtrlC);
    ProgramEnding ending = run.Wait();
    // It may have ended between the look and the interrupt: a run that
    // ignored the interrupt never lands, and the attempts run out.
    if (!ending.killedBy && ending.status == 0) return std::nullopt;
    return ending;
}

std::string Removed(const fs::path& file) {
    return "gp4mod: removed the unfinished file " + platform::Utf8FromPath(file) + "\n";
}

// What a run says as Ctrl-C ends it, with `removed` taken away.
std::string Said(const std::vector<fs::path>& removed) {
    std::string text = "gp4mod: interrupted by " + test_support::NameOf(Interrupt::CtrlC) + "\n";
    for (const auto& file : removed) text += Removed(file);
    return text;
}

// The lock is let go of, and names nobody.
void ExpectLockFree(const fs::path& folder) {
    const auto lock = folder / std::string(platform::kLockFileName);
    if (Exists(lock)) {
        EXPECT_EQ(ReadAll(lock), Bytes{});
    }
    EXPECT_NO_THROW(platform::FolderLock::Take(folder, "checking"));
}

constexpr int kAttempts = 10;

}  // namespace

TEST(InterruptedRuns, AnInstallLeavesTheGameAsItWas) {
    int landed = 0;
    for (int attempt = 0; attempt < kAttempts && landed == 0; ++attempt) {
        TempFolder folder;
        folder.Write("game/cars.wad", BigArchive());
        folder.Write("mods/t0.dat", "new");
        folder.Write("mods/a.wii",
                     fixtures::MakePackage({"A", "", {{"cars.wad", {{"t0.dat", "tracks\\t0.dat"}}}}, ""}));
        const auto game = folder / "game";
        const auto before = ReadTree(game);
        const auto ending = InterruptMidRun(folder, {"install", "mods/a.wii", "--game", "game"},
                                            [&] { return Exists(game / "cars.wad.new"); });
        if (!ending) continue;
        ASSERT_EQ(ending->killedBy, Interrupt::CtrlC) << ending->status << ending->err;
        // Once the commit's intent is in place the next run undoes it; before
        // that, the new copies (the record's stored source, the archive) and
        // the second name of the old archive go.
        const std::string fresh = Said({game / "gp4tools.store" / "1.pack.new", game / "cars.wad.new"});
        if (ending->err != fresh && ending->err != fresh + Removed(game / "cars.wad.bak.new")) continue;
        ++landed;
        EXPECT_EQ(ReadTree(game), before);
        EXPECT_EQ(test_support::ListGameFolder(game), std::vector<std::string>{"cars.wad"});
        ExpectLockFree(game);
    }
    EXPECT_EQ(landed, 1) << "the interrupt never came in the middle of the install";
}

TEST(InterruptedRuns, WadCreateLeavesTheOldArchiveAsItWas) {
    int landed = 0;
    for (int attempt = 0; attempt < kAttempts && landed == 0; ++attempt) {
        TempFolder folder;
        for (const auto& entry : BigEntries()) folder.Write("mod/" + entry.name.substr(7), entry.data);
        const Bytes old = MakeWad({{"old", test_support::ToBytes("old")}});
        folder.Write("out/cars.wad", old);
        const auto ending = InterruptMidRun(folder, {"wad", "create", "mod", "-o", "out/cars.wad"},
                                            [&] { return Exists(folder / "out/cars.wad.new"); });
        if (!ending) continue;
        ASSERT_EQ(ending->killedBy, Interrupt::CtrlC) << ending->status << ending->err;
        if (ReadAll(folder / "out/cars.wad") != old) continue;
        ++landed;
        EXPECT_EQ(ending->err, Said({folder / "out" / "cars.wad.new"}));
        EXPECT_EQ(test_support::ListFolder(folder / "out"), std::vector<std::string>{"cars.wad"});
        ExpectLockFree(folder / "out");
    }
    EXPECT_EQ(landed, 1) << "the interrupt never came in the middle of wad create";
}

// The files written before stay, each whole; the one in writing goes, and
// no file stands cut short under an entry's name.
TEST(InterruptedRuns, WadExtractLeavesOnlyWholeFiles) {
    int landed = 0;
    for (int attempt = 0; attempt < kAttempts && landed == 0; ++attempt) {
        TempFolder folder;
        folder.Write("cars.wad", BigArchive());
        const auto out = folder / "out" / "tracks";
        const auto ending = InterruptMidRun(folder, {"wad", "extract", "cars.wad", "-C", "out"}, [&] {
            std::error_code ec;
            return fs::exists(out / "t0.dat", ec);
        });
        if (!ending) continue;
        ASSERT_EQ(ending->killedBy, Interrupt::CtrlC) << ending->status << ending->err;
        std::map<std::string, Bytes> whole;
        for (const auto& entry : BigEntries()) whole[entry.name.substr(7)] = entry.data;
        std::size_t written = 0;
        for (const auto& [name, bytes] : ReadTree(out)) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(whole.count(name)) << "a file that is no entry's, " << bytes.size() << " bytes; " << ending->err;
            EXPECT_EQ(bytes, whole[name]);
            ++written;
        }
        if (written == whole.size()) continue;
        ++landed;
        const std::string said = Said({});
        ASSERT_TRUE(ending->err.starts_with(said)) << ending->err;
        // At most the one file in writing, under a name of its own.
        const std::string rest = ending->err.substr(said.size());
        if (!rest.empty()) {
            EXPECT_TRUE(rest.starts_with("gp4mod: removed the unfinished file " + platform::Utf8FromPath(out) +
                                        std::string(1, fs::path::preferred_separator) + ".t"))
                << rest;
            EXPECT_TRUE(rest.ends_with(".part\n")) << rest;
            EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;
        }
    }
    EXPECT_EQ(landed, 1) << "the interrupt never came in the middle of wad extract";
}
