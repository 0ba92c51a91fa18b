// The commit of several files that change together, cut off at each of its
// steps as a crash would cut it off, failing at each of them, and put right
// by the next run.

#include "platform/file_commit.h"

#include "platform/file_error.h"
#include "platform/file_look.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using platform::CommitStep;
using platform::FileError;
using platform::FolderLocks;
using test_support::ReadAll;
using test_support::TempFolder;

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;
using Kind = CommitStep::Kind;

// What a dead process leaves: it stops where it is, nothing is cleaned up.
struct Crash {};

// Every file below the folder, by its path with "/", the lock file left out;
// the intent shows as "(intent)".
Files Contents(const fs::path& folder) {
    Files files;
    for (const auto& [name, bytes] : test_support::ReadTree(folder)) {
        std::string shown(bytes.begin(), bytes.end());
        if (fs::path(name).filename() == std::string(platform::kIntentFileName)) shown = "(intent)";
        files[name] = shown;
    }
    return files;
}

void Lay(const TempFolder& folder, const Files& files) {
    for (const auto& [name, content] : files) folder.Write(name, content);
}

platform::ContentWriter Writes(const std::string& text) {
    return [text](platform::BinaryFile& out) { out.Write(text.data(), text.size()); };
}

struct Change {
    std::string target;
    std::string backup;  // "" for a file kept nowhere
    std::string content;
};

// Commits `changes` below `folder` under the locks of their folders, with
// `watch` seeing each step.
void Commit(const TempFolder& folder, const std::vector<Change>& changes, const platform::CommitWatch& watch = {}) {
    std::vector<fs::path> folders;
    for (const Change& c : changes) folders.push_back((folder / c.target).parent_path());
    const auto locks = FolderLocks::Take(folders, "testing");
    std::vector<platform::CommitFile> files;
    for (const Change& c : changes) files.push_back({folder / c.target, c.backup.empty() ? fs::path() : folder / c.backup});
    platform::FileCommit commit(locks, files, watch);
    for (std::size_t i = 0; i < files.size(); ++i) commit.Stage(files[i], Writes(changes[i].content));
    commit.Commit();
}

// What the next run does first: the locks of `folders`, the changes cut off
// there undone, what was left beside `targets` put right. Returns what it
// said.
std::vector<std::string> PutRight(const TempFolder& folder, const std::vector<std::string>& folders,
                                  const std::vector<Change>& targets) {
    std::vector<fs::path> paths;
    for (const std::string& name : folders) paths.push_back(name == "." ? folder.path() : folder / name);
    auto locks = FolderLocks::Take(paths, "testing");
    std::vector<std::string> said = platform::RecoverCommits(locks);
    platform::PathResolver names;
    for (const Change& c : targets) {
        const fs::path backup = c.backup.empty() ? fs::path() : folder / c.backup;
        for (std::string& note : platform::RecoverLeftovers(locks, folder / c.target, backup, {}, names))
            said.push_back(note);
    }
    return said;
}

// The steps a commit of `changes` takes, as a watch sees them, named below
// their folder.
std::vector<std::string> StepsOf(const Files& before, const std::vector<Change>& changes) {
    TempFolder scratch;
    Lay(scratch, before);
    std::vector<std::string> steps;
    Commit(scratch, changes, [&](const CommitStep& step) {
        steps.push_back(step.path.lexically_relative(scratch.path()).generic_string());
    });
    return steps;
}

const std::vector<Change> kTwoArchives = {{"cars.wad", "cars.wad.bak", "new cars"},
                                          {"maps.wad", "maps.wad.bak", "new maps"}};
const Files kBefore = {
    {"cars.wad", "cars"}, {"cars.wad.bak", "older cars"}, {"maps.wad", "maps"}, {"maps.wad.bak", "older maps"}};
const Files kAfter = {{"cars.wad", "new cars"}, {"cars.wad.bak", "cars"}, {"maps.wad", "new maps"}, {"maps.wad.bak", "maps"}};

}  // namespace

// Each row is a crash just before one step of a commit of two archives that
// keep backups: the files it leaves, and what the next run makes of them.
// Until the intent is removed the change is undone, so that the player, who
// was never told it was made, makes it again from the archives as they were;
// once it is removed the change stands. The layouts show the order: each
// archive's new content and its old content's second name are on the disk
// before the intent, the intent before the first rename, and the old backup
// goes only once the intent has.
TEST(FileCommit, EachCrashPointLeavesWhatTheNextRunPutsBackAsItWasOrAsCommitted) {
    struct Row {
        std::string before;  // the step the run died before
        Kind kind;
        std::string path;
        Files left;
        bool committed;
    };
    const Row rows[] = {
        {"writing cars.wad's new content", Kind::Write, "cars.wad.new", kBefore, false},
        {"cars.wad's old content takes a second name", Kind::KeepOld, "cars.wad",
         {{"cars.wad", "cars"}, {"cars.wad.bak", "older cars"}, {"cars.wad.new", "new cars"}, {"maps.wad", "maps"},
          {"maps.wad.bak", "older maps"}},
         false},
        {"writing maps.wad's new content", Kind::Write, "maps.wad.new",
         {{"cars.wad", "cars"}, {"cars.wad.bak", "older cars"}, {"cars.wad.new", "new cars"},
          {"cars.wad.bak.new", "cars"}, {"maps.wad", "maps"}, {"maps.wad.bak", "older maps"}},
         false},
        {"maps.wad's old content takes a second name", Kind::KeepOld, "maps.wad",
         {{"cars.wad", "cars"}, {"cars.wad.bak", "older cars"}, {"cars.wad.new", "new cars"},
          {"cars.wad.bak.new", "cars"}, {"maps.wad", "maps"}, {"maps.wad.bak", "older maps"},
          {"maps.wad.new", "new maps"}},
         false},
        {"the folder's names are flushed", Kind::SyncFolder, "",
         {{"cars.wad", "cars"}, {"cars.wad.bak", "older cars"}, {"cars.wad.new", "new cars"},
          {"cars.wad.bak.new", "cars"}, {"maps.wad", "maps"}, {"maps.wad.bak", "older maps"},
          {"maps.wad.new", "new maps"}, {"maps.wad.bak.new", "maps"}},
         false},
        {"the intent is written", Kind::WriteIntent, "gp4tools.intent",
         {{"cars.wad", "cars"}, {"cars.wad.bak", "older cars"}, {"cars.wad.new", "new cars"},
          {"cars.wad.bak.new", "cars"}, {"maps.wad", "maps"}, {"maps.wad.bak", "older maps"},
          {"maps.wad.new", "new maps"}, {"maps.wad.bak.new", "maps"}},
         false},
        {"cars.wad's old backup steps aside", Kind::Rename, "cars.wad.bak",
         {{"cars.wad", "cars"}, {"cars.wad.bak", "older cars"}, {"cars.wad.new", "new cars"},
          {"cars.wad.bak.new", "cars"}, {"maps.wad", "maps"}, {"maps.wad.bak", "older maps"},
          {"maps.wad.new", "new maps"}, {"maps.wad.bak.new", "maps"}, {"gp4tools.intent", "(intent)"}},
         false},
        {"cars.wad's new content takes its place", Kind::Rename, "cars.wad.new",
         {{"cars.wad", "cars"}, {"cars.wad.bak.replaced", "older cars"}, {"cars.wad.new", "new cars"},
          {"cars.wad.bak.new", "cars"}, {"maps.wad", "maps"}, {"maps.wad.bak", "older maps"},
          {"maps.wad.new", "new maps"}, {"maps.wad.bak.new", "maps"}, {"gp4tools.intent", "(intent)"}},
         false},
        {"cars.wad's old content becomes its backup", Kind::Rename, "cars.wad.bak.new",
         {{"cars.wad", "new cars"}, {"cars.wad.bak.replaced", "older cars"}, {"cars.wad.bak.new", "cars"},
          {"maps.wad", "maps"}, {"maps.wad.bak", "older maps"}, {"maps.wad.new", "new maps"},
          {"maps.wad.bak.new", "maps"}, {"gp4tools.intent", "(intent)"}},
         false},
        {"maps.wad's old backup steps aside", Kind::Rename, "maps.wad.bak",
         {{"cars.wad", "new cars"}, {"cars.wad.bak.replaced", "older cars"}, {"cars.wad.bak", "cars"},
          {"maps.wad", "maps"}, {"maps.wad.bak", "older maps"}, {"maps.wad.new", "new maps"},
          {"maps.wad.bak.new", "maps"}, {"gp4tools.intent", "(intent)"}},
         false},
        {"maps.wad's new content takes its place", Kind::Rename, "maps.wad.new",
         {{"cars.wad", "new cars"}, {"cars.wad.bak.replaced", "older cars"}, {"cars.wad.bak", "cars"},
          {"maps.wad", "maps"}, {"maps.wad.bak.replaced", "older maps"}, {"maps.wad.new", "new maps"},
          {"maps.wad.bak.new", "maps"}, {"gp4tools.intent", "(intent)"}},
         false},
        {"maps.wad's old content becomes its backup", Kind::Rename, "maps.wad.bak.new",
         {{"cars.wad", "new cars"}, {"cars.wad.bak.replaced", "older cars"}, {"cars.wad.bak", "cars"},
          {"maps.wad", "new maps"}, {"maps.wad.bak.replaced", "older maps"}, {"maps.wad.bak.new", "maps"},
          {"gp4tools.intent", "(intent)"}},
         false},
        {"the renames are flushed", Kind::SyncFolder, "",
         {{"cars.wad", "new cars"}, {"cars.wad.bak.replaced", "older cars"}, {"cars.wad.bak", "cars"},
          {"maps.wad", "new maps"}, {"maps.wad.bak.replaced", "older maps"}, {"maps.wad.bak", "maps"},
          {"gp4tools.intent", "(intent)"}},
         false},
        {"the intent goes: the change takes effect", Kind::RemoveIntent, "gp4tools.intent",
         {{"cars.wad", "new cars"}, {"cars.wad.bak.replaced", "older cars"}, {"cars.wad.bak", "cars"},
          {"maps.wad", "new maps"}, {"maps.wad.bak.replaced", "older maps"}, {"maps.wad.bak", "maps"},
          {"gp4tools.intent", "(intent)"}},
         false},
        {"cars.wad's old backup goes", Kind::Remove, "cars.wad.bak.replaced",
         {{"cars.wad", "new cars"}, {"cars.wad.bak.replaced", "older cars"}, {"cars.wad.bak", "cars"},
          {"maps.wad", "new maps"}, {"maps.wad.bak.replaced", "older maps"}, {"maps.wad.bak", "maps"}},
         true},
        {"maps.wad's old backup goes", Kind::Remove, "maps.wad.bak.replaced",
         {{"cars.wad", "new cars"}, {"cars.wad.bak", "cars"}, {"maps.wad", "new maps"},
          {"maps.wad.bak.replaced", "older maps"}, {"maps.wad.bak", "maps"}},
         true},
    };
    for (std::size_t at = 0; at < std::size(rows); ++at) {
        const Row& row = rows[at];
        SCOPED_TRACE("the run dies before " + row.before);
        TempFolder folder;
        Lay(folder, kBefore);
        std::size_t step = 0;
        EXPECT_THROW(Commit(folder, kTwoArchives,
                            [&](const CommitStep& seen) {
                                if (step++ != at) return;
                                EXPECT_EQ(seen.kind, row.kind);
                                if (!row.path.empty()) {
                                    EXPECT_EQ(seen.path, folder / row.path);
                                }
                                throw Crash{};
                            }),
                     Crash);
        EXPECT_EQ(Contents(folder.path()), row.left);

        const auto said = PutRight(folder, {"."}, kTwoArchives);
        EXPECT_EQ(Contents(folder.path()), row.committed ? kAfter : kBefore);
        EXPECT_EQ(said.empty(), at == 0) << testing::PrintToString(said);
        if (row.committed) continue;
        // The player makes the change again: the backups are the archives as
        // they were, not the change cut off.
        Commit(folder, kTwoArchives);
        EXPECT_EQ(Contents(folder.path()), kAfter);
    }
}

// The same, for a change of an archive without a backup yet, a file kept
// nowhere (a record) and a file the change makes: every crash point gives
// the files back as they were, or as committed once the intent has gone.
TEST(FileCommit, EveryCrashPointOfAMixedChangeIsUndoneOrStands) {
    const Files before = {{"cars.wad", "cars"}, {"record.json", "record"}};
    const std::vector<Change> changes = {{"cars.wad", "cars.wad.bak", "new cars"},
                                         {"record.json", "", "new record"},
                                         {"made.json", "", "made"}};
    const Files after = {{"cars.wad", "new cars"}, {"cars.wad.bak", "cars"}, {"record.json", "new record"},
                         {"made.json", "made"}};
    const auto steps = StepsOf(before, changes);
    // The intent's name is a step twice: when it is written, and when its
    // removal makes the change take effect.
    const std::string intent(platform::kIntentFileName);
    const auto written = std::find(steps.begin(), steps.end(), intent);
    const auto effect = static_cast<std::size_t>(std::find(written + 1, steps.end(), intent) - steps.begin());
    ASSERT_LT(effect, steps.size());
    for (std::size_t at = 0; at <= steps.size(); ++at) {
        SCOPED_TRACE("the run dies before step " + std::to_string(at + 1) +
                     (at < steps.size() ? " (" + steps[at] + ")" : std::string(" (after the last)")));
        TempFolder folder;
        Lay(folder, before);
        std::size_t step = 0;
        try {
            Commit(folder, changes, [&](const CommitStep&) {
                if (step++ == at) throw Crash{};
            });
        } catch (const Crash&) {
        }
        PutRight(folder, {"."}, changes);
        EXPECT_EQ(Contents(folder.path()), at > effect ? after : before);
    }
}

// A failure at any step before the change takes effect leaves every file
// and backup as it was and says so; a failure after it only leaves names
// that the next run removes.
TEST(FileCommit, AFailureAtAnyStepLeavesEveryFileAndBackupAsItWas) {
    const auto steps = StepsOf(kBefore, kTwoArchives);
    const std::size_t effect = 13;  // the intent's removal, after which the change stands
    ASSERT_EQ(steps.size(), 16u);
    for (std::size_t at = 0; at < steps.size(); ++at) {
        SCOPED_TRACE("step " + std::to_string(at + 1) + " fails (" + steps[at] + ")");
        TempFolder folder;
        Lay(folder, kBefore);
        std::size_t step = 0;
        const auto fail = [&](const CommitStep& seen) {
            if (step++ == at) throw FileError(seen.path, "input/output error");
        };
        if (at <= effect) {
            try {
                Commit(folder, kTwoArchives, fail);
                ADD_FAILURE() << "no error";
            } catch (const FileError& e) {
                EXPECT_TRUE(std::string(e.what()).ends_with(
                    "input/output error; cars.wad, maps.wad and their backups are as they were"))
                    << e.what();
            }
            EXPECT_EQ(Contents(folder.path()), kBefore);
        } else {
            EXPECT_NO_THROW(Commit(folder, kTwoArchives, fail));
            PutRight(folder, {"."}, kTwoArchives);
            EXPECT_EQ(Contents(folder.path()), kAfter);
        }
    }
}

// A backup that is a second name of its archive (a tool that links equal
// files made it one) gets a file of its own, and nothing is left behind:
// without the mend, the rename of one name over the other did nothing, the
// old content's second name stayed, and every later install failed. On
// Windows the file ID tells two names of one file, as the inode does here.
TEST(FileCommit, ABackupThatSharesItsArchivesDataBecomesAFileOfItsOwn) {
    TempFolder folder;
    folder.Write("cars.wad", "cars");
    fs::create_hard_link(folder / "cars.wad", folder / "cars.wad.bak");
    ASSERT_TRUE(platform::LookAt(folder / "cars.wad").SameFile(platform::LookAt(folder / "cars.wad.bak")));
    ASSERT_EQ(platform::LookAt(folder / "cars.wad.bak").links, 2u);

    // Cut off after the old backup stepped aside, the change is undone to the
    // two names of one file it found.
    std::size_t step = 0;
    EXPECT_THROW(Commit(folder, {{"cars.wad", "cars.wad.bak", "new cars"}},
                        [&](const CommitStep& seen) {
                            if (seen.kind == Kind::Rename && ++step == 3) throw Crash{};
                        }),
                 Crash);
    PutRight(folder, {"."}, {{"cars.wad", "cars.wad.bak", ""}});
    EXPECT_EQ(Contents(folder.path()), (Files{{"cars.wad", "cars"}, {"cars.wad.bak", "cars"}}));
    EXPECT_TRUE(platform::LookAt(folder / "cars.wad").SameFile(platform::LookAt(folder / "cars.wad.bak")));

    for (const std::string content : {"new cars", "newer cars"}) {
        SCOPED_TRACE(content);
        const std::string old = ReadAll(folder / "cars.wad") == test_support::ToBytes("cars") ? "cars" : "new cars";
        Commit(folder, {{"cars.wad", "cars.wad.bak", content}});
        EXPECT_EQ(Contents(folder.path()), (Files{{"cars.wad", content}, {"cars.wad.bak", old}}));
        EXPECT_EQ(platform::LookAt(folder / "cars.wad.bak").links, 1u);
        EXPECT_EQ(platform::LookAt(folder / "cars.wad").links, 1u);
    }
}

// A change of files in two folders has an intent in each; a run that holds
// only one of the folders still undoes all of it, taking the other's lock
// too, and one whose other folder another run holds changes nothing.
TEST(FileCommit, AChangeAcrossTwoFoldersIsUndoneWholeFromEither) {
    const std::vector<Change> changes = {{"cars.wad", "cars.wad.bak", "new cars"},
                                         {"data/maps.wad", "data/maps.wad.bak", "new maps"}};
    const Files before = {{"cars.wad", "cars"}, {"data/maps.wad", "maps"}};
    for (const std::string from : {".", "data"}) {
        SCOPED_TRACE("put right from " + from);
        TempFolder folder;
        Lay(folder, before);
        // Cut off once both archives are in place.
        EXPECT_THROW(Commit(folder, changes,
                            [&](const CommitStep& seen) {
                                if (seen.kind == Kind::RemoveIntent) throw Crash{};
                            }),
                     Crash);
        ASSERT_EQ(Contents(folder.path()).at("gp4tools.intent"), "(intent)");
        ASSERT_EQ(Contents(folder.path()).at("data/gp4tools.intent"), "(intent)");
        ASSERT_EQ(Contents(folder.path()).at("cars.wad"), "new cars");
        {
            // The other folder is held by a run still going: nothing is touched.
            const auto other = platform::FolderLock::Take(folder / (from == "." ? "data" : "."), "installing a package");
            const Files left = Contents(folder.path());
            EXPECT_THROW(PutRight(folder, {from}, {}), platform::FolderBusy);
            EXPECT_EQ(Contents(folder.path()), left);
        }
        const auto said = PutRight(folder, {from}, {});
        EXPECT_EQ(Contents(folder.path()), before);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_TRUE(said[0].starts_with("An interrupted run had begun to change " + (folder / "cars.wad").string() +
                                        " and " + (folder / "data/maps.wad").lexically_normal().string() +
                                        " and was cut off before the change took effect"))
            << said[0];
    }
}

// What lies at a change's names and is not what the change left there is
// moved aside, never made the backup; a change whose old content is gone is
// left for the user; an intent that is not one is refused.
TEST(RecoverCommits, TakesNothingThatIsNotWhatTheChangeLeft) {
    const std::vector<Change> change = {{"cars.wad", "cars.wad.bak", "new cars"}};
    // Cut off before the given rename, with someone's file where the old
    // content waits.
    const auto cutOff = [&](const TempFolder& folder, std::size_t rename) {
        Lay(folder, {{"cars.wad", "cars"}, {"cars.wad.bak", "older cars"}});
        std::size_t renames = 0;
        EXPECT_THROW(Commit(folder, change,
                            [&](const CommitStep& seen) {
                                if (seen.kind == Kind::Rename && ++renames == rename) throw Crash{};
                            }),
                     Crash);
        fs::remove(folder / "cars.wad.bak.new");
        folder.Write("cars.wad.bak.new", "junk");
    };
    {
        TempFolder folder;
        cutOff(folder, 2);  // before cars.wad's own rename
        const auto said = PutRight(folder, {"."}, change);
        EXPECT_EQ(Contents(folder.path()),
                  (Files{{"cars.wad", "cars"}, {"cars.wad.bak", "older cars"}, {"cars.wad.bak.new.set-aside", "junk"}}));
        ASSERT_EQ(said.size(), 2u);
        EXPECT_EQ(said[1], "Moved " + (folder / "cars.wad.bak.new").string() +
                               " aside as cars.wad.bak.new.set-aside: it is not what cars.wad held that an interrupted "
                               "change left there.");
    }
    {
        TempFolder folder;
        cutOff(folder, 3);  // once the new content is in place
        try {
            PutRight(folder, {"."}, change);
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), folder / "cars.wad");
            EXPECT_TRUE(std::string(e.what()).ends_with("it is left as it is")) << e.what();
        }
        EXPECT_EQ(Contents(folder.path()).at("gp4tools.intent"), "(intent)");
    }

    TempFolder damaged;
    Lay(damaged, {{"cars.wad", "cars"}, {"gp4tools.intent", "gp4tools intent 1\nid 1\nprimary .\nwhat \nfile\n"}});
    try {
        PutRight(damaged, {"."}, {});
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), damaged / "gp4tools.intent");
        EXPECT_EQ(e.problem(), "cannot be read as the intent of an interrupted change (it ends early, without its "
                               "\"end\" line); nothing was changed. It was not written by these tools: remove it once "
                               "no run is going, then check the files of this folder");
    }
    EXPECT_EQ(ReadAll(damaged / "cars.wad"), test_support::ToBytes("cars"));
}
