/*
 * Checks how a file is replaced by way of a new copy beside it, and how the leftovers of an
 * interrupted replacement are put right. A test lays out a folder from a map of names and
 * contents, runs the operation, then reads the folder back into such a map and compares it whole,
 * so a stray, missing or changed file shows. RecoverInterruptedReplacement is handed a lock on the
 * folder, which must be taken first, and returns texts telling what it did. ReplaceFile is tested
 * on its failures: the error must name the target, and the folder must be as before.
 */
#include "platform/replace_file.h"

#include "platform/file_error.h"
#include "platform/folder_lock.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using platform::FileError;
using platform::FolderLock;
using test_support::Bytes;
using test_support::ReadAll;
using test_support::TempFolder;

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// What the folder holds, file by file, the lock file left out; a link shows
// as "-> " and where it points.
Files Contents(const fs::path& folder) {
    Files files;
    for (const auto& name : test_support::ListFolder(folder)) {
        const fs::path path = folder / name;
        // Asked first because is_directory and reading both follow links: a link would otherwise
        // show as what it points to, and a dangling one could not be read.
        if (fs::is_symlink(path)) {
            files[name] = "-> " + fs::read_symlink(path).string();
        } else if (fs::is_directory(path)) {
            // What is inside a folder is not looked at, only that the folder is there.
            files[name] = "(folder)";
        } else {
            const Bytes bytes = ReadAll(path);
            files[name] = std::string(bytes.begin(), bytes.end());
        }
    }
    return files;
}

// "-> NAME" lays a symbolic link to NAME, "=> NAME" a second name of the
// file NAME, laid before it.
void Lay(const TempFolder& folder, const Files& files) {
    // The map goes through names in sorted order, so the target of a "=> " entry must sort before
    // the entry itself, as "cars.wad" does before "cars.wad.bak.new". A "-> " entry has no such
    // need, since a symbolic link may be made before its target.
    for (const auto& [name, content] : files) {
        if (content.starts_with("-> "))
            fs::create_symlink(content.substr(3), folder / name);
        else if (content.starts_with("=> "))
            fs::create_hard_link(folder / content.substr(3), folder / name);
        else
            folder.Write(name, content);
    }
}

platform::ContentWriter Writes(const std::string& text) {
    // Captures the text by value, because the writer runs after this function's argument may be
    // gone.
    return [text](platform::BinaryFile& out) { out.Write(text.data(), text.size()); };
}

}  // namespace

// Each layout is what a replacement keeping a backup leaves, without an
// intent, when the process dies at one point of it (an earlier version's
// two renames, or a change that took effect before its old backup went), or
// what someone planted there: the old archive "old", its old backup
// "older", the new content "new".
TEST(RecoverInterruptedReplacement, PutsRightWhatEachCrashPointLeaves) {
    // "left" is laid before the recovery and "after" is what must remain. "said" holds the texts
    // in the order they are returned, with "DIR/" in place of the temporary folder.
    struct Case {
        std::string label;
        Files left;
        Files after;
        std::vector<std::string> said;  // the start of each text
    };
    // What lies beside the archive decides. With cars.wad.new still there, cars.wad is the old
    // archive, so cars.wad.new and cars.wad.bak.new both go. With cars.wad.bak.new alone, cars.wad
    // is already the new archive and the waiting file becomes the backup, unless it is a link, a
    // second name of cars.wad (removed) or a second name of some other file (moved aside).
    const Case cases[] = {
        {"nothing was left", {{"cars.wad", "old"}, {"cars.wad.bak", "older"}},
         {{"cars.wad", "old"}, {"cars.wad.bak", "older"}}, {}},
        {"while the new archive was written", {{"cars.wad", "old"}, {"cars.wad.bak", "older"}, {"cars.wad.new", "ne"}},
         {{"cars.wad", "old"}, {"cars.wad.bak", "older"}}, {"Removed DIR/cars.wad.new, left unfinished"}},
        {"once the old archive had its second name",
         {{"cars.wad", "old"}, {"cars.wad.bak", "older"}, {"cars.wad.new", "new"}, {"cars.wad.bak.new", "old"}},
         {{"cars.wad", "old"}, {"cars.wad.bak", "older"}},
         {"Removed DIR/cars.wad.new, left unfinished", "Removed DIR/cars.wad.bak.new, a second copy"}},
        {"while the old archive was copied where there are no hard links",
         {{"cars.wad", "old"}, {"cars.wad.bak", "older"}, {"cars.wad.new", "new"}, {"cars.wad.bak.new", "o"}},
         {{"cars.wad", "old"}, {"cars.wad.bak", "older"}},
         {"Removed DIR/cars.wad.new, left unfinished", "Removed DIR/cars.wad.bak.new, a second copy"}},
        {"after a rename that failed and left the old archive's second name",
         {{"cars.wad", "old"}, {"cars.wad.bak", "older"}, {"cars.wad.bak.new", "=> cars.wad"}},
         {{"cars.wad", "old"}, {"cars.wad.bak", "older"}}, {"Removed DIR/cars.wad.bak.new, a second name of cars.wad"}},
        {"between the two renames", {{"cars.wad", "new"}, {"cars.wad.bak", "older"}, {"cars.wad.bak.new", "old"}},
         {{"cars.wad", "new"}, {"cars.wad.bak", "old"}},
         {"An interrupted run had already replaced DIR/cars.wad; what it held before, left in cars.wad.bak.new, is "
          "now its backup cars.wad.bak."}},
        {"between the two renames of a first install", {{"cars.wad", "new"}, {"cars.wad.bak.new", "old"}},
         {{"cars.wad", "new"}, {"cars.wad.bak", "old"}}, {"An interrupted run had already replaced"}},
        {"after both renames", {{"cars.wad", "new"}, {"cars.wad.bak", "old"}},
         {{"cars.wad", "new"}, {"cars.wad.bak", "old"}}, {}},
        {"once a change took effect, before its old backup went",
         {{"cars.wad", "new"}, {"cars.wad.bak", "old"}, {"cars.wad.bak.replaced", "older"}},
         {{"cars.wad", "new"}, {"cars.wad.bak", "old"}},
         {"Removed DIR/cars.wad.bak.replaced, the backup before last, which a finished run no longer needed."}},
        {"a second name of another file where the old archive waits",
         {{"cars.wad", "new"}, {"cars.wad.bak", "older"}, {"another.txt", "mine"}, {"cars.wad.bak.new", "=> another.txt"}},
         {{"cars.wad", "new"}, {"cars.wad.bak", "older"}, {"another.txt", "mine"}, {"cars.wad.bak.new.set-aside", "mine"}},
         {"Moved DIR/cars.wad.bak.new aside as cars.wad.bak.new.set-aside: it is a second name of another file"}},
        {"by a run that spelt the archive in other letters",
         {{"cars.wad", "new"}, {"CARS.WAD.bak", "older"}, {"CARS.WAD.BAK.NEW", "old"}},
         {{"cars.wad", "new"}, {"CARS.WAD.bak", "old"}}, {"An interrupted run had already replaced"}},
#ifndef _WIN32
        // Wine makes no links (CreateSymbolicLinkW does nothing there).
        {"a link planted where the new archive goes",
         {{"cars.wad", "old"}, {"cars.wad.new", "-> precious.txt"}, {"precious.txt", "mine"}},
         {{"cars.wad", "old"}, {"precious.txt", "mine"}}, {"Removed DIR/cars.wad.new, a link"}},
        {"a link planted where the old archive takes its second name",
         {{"cars.wad", "old"}, {"cars.wad.bak", "older"}, {"cars.wad.bak.new", "-> precious.txt"},
          {"precious.txt", "mine"}},
         {{"cars.wad", "old"}, {"cars.wad.bak", "older"}, {"precious.txt", "mine"}},
         {"Removed DIR/cars.wad.bak.new, a link"}},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        Lay(folder, c.left);
        std::vector<std::string> said;
        {
            // The lock lasts for this block only, while the texts are kept outside it for the
            // checks below.
            const auto lock = FolderLock::Take(folder.path(), "testing");
            said = platform::RecoverInterruptedReplacement(lock, folder / "cars.wad");
        }
        EXPECT_EQ(Contents(folder.path()), c.after);
        // Stops here if the counts differ, since the loop uses the same index for both lists.
        ASSERT_EQ(said.size(), c.said.size());
        for (std::size_t i = 0; i < said.size(); ++i) {
            // A copy, as the table is const. "folder / \"\"" ends in a separator, so the four
            // characters "DIR/" give way to the folder with its separator: "Removed
            // DIR/cars.wad.new" becomes, say, "Removed /tmp/t/cars.wad.new".
            std::string expected = c.said[i];
            if (const auto at = expected.find("DIR/"); at != std::string::npos)
                expected.replace(at, 4, (folder / "").string());
            EXPECT_TRUE(said[i].starts_with(expected)) << said[i];
        }
    }
}

TEST(RecoverInterruptedReplacement, RefusesWhatItCannotPutRightAndChangesNothing) {
    TempFolder folder;
    Lay(folder, {{"cars.wad", "new"}, {"cars.wad.bak.new", "old"}});
    // A folder that is not empty takes the backup's name, so the waiting old archive cannot be
    // renamed to it.
    fs::create_directories(folder / "cars.wad.bak" / "inner");
    const auto lock = FolderLock::Take(folder.path(), "testing");
    try {
        platform::RecoverInterruptedReplacement(lock, folder / "cars.wad");
        FAIL() << "no error";
    } catch (const FileError& e) {
        // The error names the file left waiting, not the archive, because that is the one the user
        // has to move.
        EXPECT_EQ(e.path(), folder / "cars.wad.bak.new");
        EXPECT_TRUE(std::string(e.what()).ends_with("move it there, then try again. Nothing was changed")) << e.what();
    }
    // The old archive must still wait under its interim name: it may be the only copy of the
    // former content.
    EXPECT_EQ(Contents(folder.path()), (Files{{"cars.wad", "new"}, {"cars.wad.bak", "(folder)"}, {"cars.wad.bak.new", "old"}}));
}

// A file in the way of the new copy is never written, emptied or followed:
// the replacement refuses and leaves every file as it was.
TEST(ReplaceFile, NeverWritesThroughOrOverAFileInItsWay) {
    const std::string problem =
        "save.sav.new is there already: another run may be writing it, or an interrupted one left it (remove it "
        "once no run is going); it is as it was";
    struct Case {
        std::string label;
        Files before;
    };
    // The dangling link matters on its own: a check that follows links would report that nothing
    // is there, and opening the name for writing could then create nowhere.txt.
    const Case cases[] = {
        {"a leftover in the new copy's place", {{"save.sav", "old"}, {"save.sav.new", "someone's"}}},
#ifndef _WIN32
        {"a link in the new copy's place",
         {{"save.sav", "old"}, {"save.sav.new", "-> precious.txt"}, {"precious.txt", "mine"}}},
        {"a dangling link in the new copy's place", {{"save.sav", "old"}, {"save.sav.new", "-> nowhere.txt"}}},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        Lay(folder, c.before);
        try {
            platform::ReplaceFile(folder / "save.sav", Writes("new"));
            FAIL() << "no error";
        } catch (const FileError& e) {
            // The path is the file the caller asked to replace. The new copy's name appears only
            // in the problem text.
            EXPECT_EQ(e.path(), folder / "save.sav");
            EXPECT_EQ(e.problem(), problem);
        }
        // Covers the link's target as well: writing through the link would change precious.txt, or
        // add nowhere.txt in the dangling case.
        EXPECT_EQ(Contents(folder.path()), c.before);
    }
}

TEST(ReplaceFile, AFailureWhileWritingNamesTheTargetAndLeavesItAsItWas) {
    struct Case {
        std::string label;
        bool targetThere;
        // Gets the folder as an argument because the temporary folder is made only in the loop
        // below, after the table.
        std::function<void(platform::BinaryFile&, const TempFolder&)> write;
        std::string problem;
    };
    // An error about the new copy is reported without that copy's path, which the caller never
    // chose, while an error about another file keeps its path in front. The ending depends on the
    // target: "it is as it was" if there was one, "it was not made" if not.
    const Case cases[] = {
        {"the new copy fails", true,
         [](platform::BinaryFile& out, const TempFolder&) { throw FileError(out.path(), "the disk is full"); },
         "the disk is full; it is as it was"},
        {"another file fails", true,
         [](platform::BinaryFile&, const TempFolder& folder) { throw FileError(folder / "source.bin", "gone"); },
         "SOURCE: gone; it is as it was"},
        {"a new file fails", false,
         [](platform::BinaryFile& out, const TempFolder&) { throw FileError(out.path(), "the disk is full"); },
         "the disk is full; it was not made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        if (c.targetThere) folder.Write("save.sav", "old");
        // Taken after the target is laid. Where there is no target the map is empty, and nothing
        // may be left behind either.
        const Files before = Contents(folder.path());
        try {
            platform::ReplaceFile(folder / "save.sav", [&](platform::BinaryFile& out) {
                // Puts four bytes into the new copy before the failure, so the comparison below
                // also proves that a half-written save.sav.new is removed.
                out.Write("part", 4);
                c.write(out, folder);
            });
            FAIL() << "no error";
        } catch (const FileError& e) {
            std::string problem = c.problem;
            // Puts the real path in place of the six letters "SOURCE", as the folder differs from
            // run to run.
            if (problem.starts_with("SOURCE")) problem.replace(0, 6, (folder / "source.bin").string());
            EXPECT_EQ(e.path(), folder / "save.sav");
            EXPECT_EQ(e.problem(), problem);
        }
        EXPECT_EQ(Contents(folder.path()), before);
    }
}
