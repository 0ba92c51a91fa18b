/*
 * Checks the search for files and folders by a Windows-style mask against a small tree on disk.
 * The fixture lays the tree anew for each test, and the tests compare names, order, folder flags
 * and paths with it. A pattern without a base folder is looked up from the process's working
 * folder, so a test sets that with a WorkingFolder object first and keeps the object while it
 * searches. FolderFiles, which tells whether a folder holds a file of a given name, is held
 * against the same tree and against the path lookup.
 */
#include "platform/file_system.h"
#include "platform/folder_search.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using platform::FindEntries;
using test_support::TempFolder;
using test_support::WorkingFolder;

namespace {

class FindEntriesTest : public ::testing::Test {
protected:
    FindEntriesTest() {
        // The letters' case is mixed so that a plain byte sort would give another order: it would
        // put "C.CAR" before "b.car". "x.carx" and "car" are near misses that "*.car" must leave
        // out, and "old.car" is a folder whose name fits the mask.
        for (const char* name : {"b.car", "A.car", "C.CAR", ".hidden.car", "readme.txt", "x.carx", "car",
                                 "old.car/x.car", "old.car/Y.CAR", "old.car/notes.txt"})
            folder_.Write(name, "x");
    }

    // Keeps the order of the entries, so comparing the names checks the sorting as well.
    static std::vector<std::string> Names(const std::vector<platform::FoundEntry>& entries) {
        std::vector<std::string> names;
        for (const auto& entry : entries) names.push_back(entry.name);
        return names;
    }

    TempFolder folder_;
};

}  // namespace

TEST_F(FindEntriesTest, FlagsFilesAndFoldersAndSortsWithoutRegardToCase) {
    WorkingFolder here(folder_.path());
    const auto found = FindEntries("*.car");
    ASSERT_EQ(Names(found), (std::vector<std::string>{".hidden.car", "A.car", "b.car", "C.CAR", "old.car"}));
    for (const auto& entry : found) {
        EXPECT_EQ(entry.isFolder, entry.name == "old.car") << entry.name;
        // Without a base folder the path stays relative, just as the pattern was.
        EXPECT_EQ(entry.path, std::filesystem::path(entry.name));
    }
    // Below a folder named in another case: the folder as it is on disk.
    const auto inner = FindEntries("OLD.CAR\\x.*");
    ASSERT_EQ(inner.size(), 1u);
    // Compares the files on disk, not the spelling of the paths, since the pattern wrote the
    // folder in capitals.
    EXPECT_TRUE(std::filesystem::equivalent(inner[0].path, folder_.path() / "old.car" / "x.car"));
}

// A base folder stands for the working folder, wherever that is now, and
// every entry comes with its full path.
TEST_F(FindEntriesTest, ABaseFolderStandsForTheWorkingFolder) {
    // An empty working folder: whatever is found can only have come from the base folder.
    TempFolder elsewhere;
    WorkingFolder there(elsewhere.path());
    const auto found = FindEntries("*.car", folder_.path());
    ASSERT_EQ(Names(found), (std::vector<std::string>{".hidden.car", "A.car", "b.car", "C.CAR", "old.car"}));
    for (const auto& entry : found) EXPECT_EQ(entry.path, folder_.path() / entry.name);
    const auto inner = FindEntries("old.car\\*.car", folder_.path());
    ASSERT_EQ(Names(inner), (std::vector<std::string>{"x.car", "Y.CAR"}));
    EXPECT_EQ(inner[0].path, folder_.path() / "old.car" / "x.car");
    EXPECT_TRUE(platform::FolderFiles("old.car\\", folder_.path()).HoldsFile("Y.car"));
    // The same folder text without the base points into the empty working folder, so the file is
    // not there.
    EXPECT_FALSE(platform::FolderFiles("old.car\\").HoldsFile("Y.car"));
}

TEST_F(FindEntriesTest, MasksMatchLikeAWindowsFolderSearch) {
    WorkingFolder here(folder_.path());
    const std::string absolute = folder_.path().string();
    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"?.car", {"A.car", "b.car", "C.CAR"}},
        {"???", {"car"}},
        {"*car", {".hidden.car", "A.car", "b.car", "C.CAR", "car", "old.car"}},
        {"*.*", {".hidden.car", "A.car", "b.car", "C.CAR", "old.car", "readme.txt", "x.carx"}},
        {"*", {".hidden.car", "A.car", "b.car", "C.CAR", "car", "old.car", "readme.txt", "x.carx"}},
        {"README.TXT", {"readme.txt"}},
        {"*.c?r*", {".hidden.car", "A.car", "b.car", "C.CAR", "old.car", "x.carx"}},
        {"*.wii", {}},
        {"OLD.CAR\\*.car", {"x.car", "Y.CAR"}},
        {absolute + "\\old.car\\\\*", {"notes.txt", "x.car", "Y.CAR"}},
        {absolute + "/Old.Car/?.car", {"x.car", "Y.CAR"}},
        {"missing\\*.car", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Names(FindEntries(c.pattern)), c.names);
    }
}

#ifndef _WIN32
// Only where names differ in case alone: they stand in byte order.
TEST_F(FindEntriesTest, NamesThatDifferOnlyInCaseFollowInByteOrder) {
    // "A" (0x41) comes before "a" (0x61), so "A.car" precedes "a.car", yet both stay ahead of
    // "B.car": case decides only between names that are otherwise equal.
    folder_.Write("a.car", "x");
    folder_.Write("B.car", "x");
    WorkingFolder here(folder_.path());
    EXPECT_EQ(Names(FindEntries("?.car")), (std::vector<std::string>{"A.car", "a.car", "B.car", "b.car", "C.CAR"}));
}
#endif

TEST_F(FindEntriesTest, AFolderReadOnceAnswersAsTheFullLookup) {
    folder_.Write("Notes.TXT", "x");
    folder_.Write("shelf.txt/inner.txt", "x");  // a folder named like a file
    WorkingFolder here(folder_.path());
    const std::string absolute = folder_.path().string() + "\\";
    struct Case {
        std::string folder, name;
        bool holds;
    } cases[] = {
        {"", "readme.txt", true},      {"", "README.TXT", true},       {"", "notes.txt", true},
        {"", "shelf.txt", false},      {"", "missing.txt", false},     {"OLD.CAR\\", "NOTES.txt", true},
        {"old.car/", "x.txt", false},  {absolute, "readme.txt", true}, {"missing\\", "readme.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + c.name);
        const platform::FolderFiles files(c.folder);
        EXPECT_EQ(files.HoldsFile(c.name), c.holds);
        // Ties the answer to the full path lookup, so that the two cannot drift apart even if the
        // table is changed.
        EXPECT_EQ(files.HoldsFile(c.name), platform::FileExists(platform::ResolveWindowsPath(c.folder + c.name)));
    }
}

#ifndef _WIN32
// A name written byte for byte from Windows is found by its UTF-8 text.
TEST_F(FindEntriesTest, AFolderReadOnceFindsANameInWindows1252) {
    // One byte E9, which is no valid UTF-8 here. The names asked for below hold the same letter as
    // the two bytes C3 A9, so a comparison of raw bytes would miss the file.
    folder_.Write("d\xE9.txt", "x");
    WorkingFolder here(folder_.path());
    EXPECT_TRUE(platform::FolderFiles("").HoldsFile("d\u00E9.txt"));
    EXPECT_TRUE(platform::FolderFiles("").HoldsFile("D\u00E9.TXT"));
    EXPECT_FALSE(platform::FolderFiles("").HoldsFile("d\u00E8.txt"));
}
#endif
