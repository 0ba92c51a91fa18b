/*
 * Checks how path text written the Windows way is turned into a real path on disk, and what a
 * failed rename reports. Path tests build a small tree in a temporary folder, join its root to a
 * differently spelled text and compare the result with the spelling on disk. Table-driven tests
 * hand their rows to one shared helper. Expectations that hold only where names are
 * case-sensitive, or only on Windows, are compiled for that platform alone.
 */
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/code_page.h"

#include <windows.h>
#endif

using platform::FileError;
using platform::RenamePath;
using platform::ResolveWindowsPath;
using test_support::TempFolder;
using test_support::WorkingFolder;

namespace {

struct Resolved {
    std::string text;
    std::filesystem::path expected;
};

// A mismatch does not stop the loop, so one run reports each failing row, labelled with its text.
void ExpectResolved(const std::vector<Resolved>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ResolveWindowsPath(c.text), c.expected);
    }
}

}  // namespace

TEST(ResolveWindowsPath, MatchesComponentsLikeTheWindowsFileSystem) {
    TempFolder folder;
    folder.Write("Game/Cars.WAD", "x");
    folder.Write("Game/Sub Folder/f1gstate.sav", "x");
    const std::string root = folder.path().string();
    // Found components take the spelling on disk, and doubled, mixed or trailing separators
    // collapse. From the first component that is not found, the text's own spelling stays:
    // "missing\Cars.WAD" is returned as typed, since a path about to be created is a valid answer.
    ExpectResolved({
        {root + "\\Game\\Cars.WAD", folder / "Game/Cars.WAD"},
        {root + "\\game\\\\cars.wad", folder / "Game/Cars.WAD"},
        {root + "/GAME/sub folder\\F1gstate.sav", folder / "Game/Sub Folder/f1gstate.sav"},
        {root + "\\Game\\new.wad", folder / "Game/new.wad"},
        {root + "\\missing\\Cars.WAD", folder / "missing/Cars.WAD"},
        {root + "\\Game\\", folder / "Game"},
    });
}

#ifndef _WIN32
// Only where names may differ in case alone.
TEST(ResolveWindowsPath, OfSeveralMatchesTheExactNameWinsThenTheFirstInNameOrder) {
    TempFolder folder;
    for (const char* name : {"Many/cars.WAD", "Many/CARS.wad", "Many/Cars.wad", "Many/GAME/a.bin", "Many/Game/b.bin",
                             "Many/game/c.bin"})
        folder.Write(name, "x");
    const std::string root = folder.path().string();
    // No file is spelled exactly "cars.wad", so the first in byte order wins: "CARS.wad" sorts
    // before "Cars.wad" and "cars.WAD". The choice is made per component without going back:
    // "gAME" settles on "GAME", though "b.bin" lies only in "Game".
    ExpectResolved({
        {root + "\\many\\cars.wad", folder / "Many/CARS.wad"},
        {root + "\\many\\Cars.wad", folder / "Many/Cars.wad"},
        {root + "\\many\\gAME\\b.bin", folder / "Many/GAME/b.bin"},
        {root + "\\many\\game\\c.bin", folder / "Many/game/c.bin"},
    });
}
#endif

#ifdef _WIN32
// The file system itself matches a name without regard to the case of any
// letter, not the ASCII ones alone, and by its short name too; the path
// comes back spelled as the file system keeps it.
TEST(ResolveWindowsPath, OnWindowsTheFileSystemMatchesEveryLetterAndShortNames) {
    TempFolder folder;
    const auto file = folder.path() / platform::PathFromUtf8("Long Folder Name\\caf\xC3\xA9.wad");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    wchar_t shortPath[MAX_PATH];
    ASSERT_NE(GetShortPathNameW(file.parent_path().c_str(), shortPath, MAX_PATH), 0u);
    const std::string shortName = platform::Utf8FromPath(std::filesystem::path(shortPath).filename());
    // On a volume that keeps no short names the call returns the long one, and the second text
    // below would prove nothing.
    ASSERT_NE(shortName, "Long Folder Name");
    const std::string root = folder.path().string();
    for (const std::string& text :
         {root + "\\LONG FOLDER NAME\\CAF\xC3\x89.WAD", root + "\\" + shortName + "\\caf\xC3\xA9.wad"}) {
        SCOPED_TRACE(text);
        // Comparing text also checks the separators, which path equality on Windows treats as
        // alike.
        EXPECT_EQ(platform::Utf8FromPath(ResolveWindowsPath(text)), platform::Utf8FromPath(file));
    }
}
#endif

TEST(RenamePath, AFailureSaysWhy) {
    TempFolder folder;
    folder.Write("file.bin", "x");
    folder.Write("folder/inner", "x");
    struct Case {
        const char* from;
        const char* to;
        const char* reason;
    } cases[] = {
        {"none.bin", "other.bin", "file not found"},
        {"file.bin", "folder", "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        try {
            RenamePath(folder / c.from, folder / c.to);
            ADD_FAILURE() << "renamed";
        } catch (const FileError& e) {
            // The message names the target even when it is the source that is missing.
            EXPECT_EQ(e.what(), (folder / c.to).string() + ": cannot be replaced: " + c.reason);
        }
    }
    // Neither failure may leave "other.bin" behind or remove "file.bin".
    EXPECT_EQ(test_support::ListFolder(folder.path()), (std::vector<std::string>{"file.bin", "folder"}));
}

TEST(ResolveWindowsPath, RelativeTextsCountFromTheWorkingFolderOrTheBaseGiven) {
    TempFolder folder;
    folder.Write("Pack/Data.bin", "x");
    TempFolder elsewhere;
    WorkingFolder here(folder.path());
    EXPECT_EQ(ResolveWindowsPath("pack\\data.bin"), std::filesystem::path("Pack/Data.bin"));
    EXPECT_EQ(ResolveWindowsPath("Grand Prix 4 Path...\\cars.wad"), std::filesystem::path("Grand Prix 4 Path.../cars.wad"));
    EXPECT_TRUE(platform::IsRelativePathText("pack\\data.bin"));

    // The working folder now holds no "Pack", so a match can only come from the base passed in.
    WorkingFolder there(elsewhere.path());
    EXPECT_EQ(ResolveWindowsPath("pack\\data.bin", folder.path()), folder / "Pack/Data.bin");
    // A text with a root of its own takes no base.
    const std::string absolute = (folder / "Pack").string() + "\\DATA.BIN";
    EXPECT_FALSE(platform::IsRelativePathText(absolute));
    EXPECT_EQ(ResolveWindowsPath(absolute, elsewhere.path()), folder / "Pack/Data.bin");
}

#ifndef _WIN32
TEST(ResolveWindowsPath, DriveLettersMapThroughTheWinePrefix) {
    TempFolder folder;
    folder.Write("prefix/drive_c/Program Files/GP4/GP4.exe", "x");
    // Writing a file here creates "dosdevices", which must exist before links can be made in it.
    folder.Write("prefix/dosdevices/placeholder", "");
    std::filesystem::create_directory_symlink(folder / "prefix/drive_c", folder / "prefix/dosdevices/c:");
    std::filesystem::create_directory_symlink(folder.path(), folder / "prefix/dosdevices/z:");
    test_support::ScopedEnvironment prefix("WINEPREFIX", (folder / "prefix").string());
    // The drive letter is matched in lower case, and the link stays in the result instead of being
    // followed to "drive_c".
    EXPECT_EQ(ResolveWindowsPath("C:\\program files\\gp4\\gp4.exe"), folder / "prefix/dosdevices/c:/Program Files/GP4/GP4.exe");
    EXPECT_EQ(ResolveWindowsPath("z:\\PREFIX"), folder / "prefix/dosdevices/z:/prefix");
}

// A folder unpacked byte for byte holds Windows-1252 names; the name as Wine
// spells it in UTF-8 wins where both are there.
TEST(ResolveWindowsPath, FindsANameByItsWindows1252BytesWhenTheUtf8OneIsMissing) {
    TempFolder folder;
    folder.Write("Caf\xE9/d\xE9.bin", "x");
    folder.Write("Caf\xE9/both\xE9.bin", "x");
    folder.Write("Caf\xE9/both\u00E9.bin", "x");
    const std::string root = folder.path().string();
    // The folder is found by its single byte E9 in each row. A new name below it keeps its UTF-8
    // spelling, as does U+65E5, which Windows-1252 cannot express.
    ExpectResolved({
        {root + "\\caf\u00E9\\D\u00E9.BIN", folder / "Caf\xE9/d\xE9.bin"},
        {root + "\\caf\u00E9\\both\u00E9.bin", folder / "Caf\xE9/both\u00E9.bin"},
        {root + "\\caf\u00E9\\new\u00E9.bin", folder / "Caf\xE9/new\u00E9.bin"},
        {root + "\\caf\u00E9\\\u65E5.bin", folder / "Caf\xE9/\u65E5.bin"},
    });
}
#endif
