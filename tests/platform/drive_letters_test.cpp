/*
 * Checks how Windows paths become native folders through the drive links of a Wine prefix, and how
 * paths are written for display. The fixture builds a small prefix in a temporary folder and
 * points WINEPREFIX at it, so DriveRoot and NativeFolderText find these links and not those of the
 * user's own prefix. The test without a prefix clears the variables instead.
 */
#include "platform/drive_letters.h"
#include "platform/native_folder.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using platform::DriveRoot;
using platform::NativeFolderText;
using test_support::ScopedEnvironment;
using test_support::TempFolder;

namespace {

// A prefix laid out as wineboot leaves it: dosdevices/c: -> ../drive_c,
// z: -> /, and here a d: that points at a folder of its own.
class WinePrefixTest : public ::testing::Test {
protected:
    WinePrefixTest() : prefix_("WINEPREFIX", (folder_ / "prefix").string()) {
        // The files are there for their folders' sake, and come first: create_directory below
        // needs "prefix" to exist.
        folder_.Write("prefix/drive_c/Program Files/Infogrames/Grand Prix 4/GP4.exe", "x");
        folder_.Write("cdrom/games/setup.exe", "x");
        std::filesystem::create_directory(folder_ / "prefix/dosdevices");
        // A relative target counts from the folder holding the link, so this leads to
        // prefix/drive_c.
        std::filesystem::create_directory_symlink("../drive_c", folder_ / "prefix/dosdevices/c:");
        std::filesystem::create_directory_symlink(folder_ / "cdrom", folder_ / "prefix/dosdevices/d:");
        std::filesystem::create_directory_symlink("/", folder_ / "prefix/dosdevices/z:");
    }

    // The folder as the kernel names it, which is what NativeFolderText shows.
    std::string Native(std::string_view below) const {
        // Only the temporary folder is resolved, since canonical throws on a missing path and
        // `below` may name one, such as "Not Installed".
        return (std::filesystem::canonical(folder_.path()) / std::string(below)).string();
    }

    TempFolder folder_;
    ScopedEnvironment prefix_;
};

std::string WithBackslashes(std::string text) {
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

}  // namespace

TEST_F(WinePrefixTest, RegistryPathsBecomeTheNativeFoldersBehindTheDriveLinks) {
    const std::string game = Native("prefix/drive_c/Program Files/Infogrames/Grand Prix 4");
    // Case, doubled and trailing backslashes are put right against the disk, and a last part that
    // is not there stays as written. Z: leads to the root, so the whole temporary path is walked.
    // E: has no link, so its text comes back unchanged.
    struct Case {
        std::string windowsPath;
        std::string native;
    } cases[] = {
        {"C:\\Program Files\\Infogrames\\Grand Prix 4", game},
        {"c:\\PROGRAM FILES\\\\infogrames\\GRAND PRIX 4\\", game},
        {"C:\\Program Files\\Infogrames\\Not Installed", Native("prefix/drive_c/Program Files/Infogrames/Not Installed")},
        {"C:", Native("prefix/drive_c")},
        {"C:\\", Native("prefix/drive_c")},
        {"D:\\GAMES", Native("cdrom/games")},
        {"Z:" + WithBackslashes(folder_.path().string()) + "\\PREFIX\\Drive_C", Native("prefix/drive_c")},
        {"E:\\Grand Prix 4", "E:\\Grand Prix 4"},
        {Native("prefix/DRIVE_C/program files"), Native("prefix/drive_c/Program Files")},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowsPath);
        EXPECT_EQ(NativeFolderText(c.windowsPath), c.native);
    }
}

TEST_F(WinePrefixTest, DriveRootsFollowTheDriveLinksAndFallBackToDriveC) {
    // The root is the link itself, not the folder it points to, and the letter's case does not
    // matter.
    EXPECT_EQ(DriveRoot('c'), folder_ / "prefix/dosdevices/c:");
    EXPECT_EQ(DriveRoot('D'), folder_ / "prefix/dosdevices/d:");
    EXPECT_EQ(DriveRoot('e'), std::nullopt);
    EXPECT_EQ(DriveRoot('1'), std::nullopt);

    // This removes the link only; drive_c stays for the fallback. Removing cdrom next leaves the
    // d: link pointing at nothing, and D has no fallback.
    std::filesystem::remove(folder_ / "prefix/dosdevices/c:");
    std::filesystem::remove_all(folder_ / "cdrom");
    EXPECT_EQ(DriveRoot('C'), folder_ / "prefix/drive_c");
    EXPECT_EQ(DriveRoot('d'), std::nullopt) << "a link whose folder is gone";
    EXPECT_EQ(NativeFolderText("C:\\program files"), Native("prefix/drive_c/Program Files"));
}

TEST(NativeFolderText, WithoutAnyPrefixTheRegistryTextStays) {
    ScopedEnvironment prefix("WINEPREFIX", std::nullopt);
    // Wine's default prefix is .wine in the home folder, so one on the test machine could
    // otherwise be found.
    ScopedEnvironment home("HOME", std::nullopt);
    EXPECT_EQ(DriveRoot('C'), std::nullopt);
    EXPECT_EQ(NativeFolderText("C:\\Program Files\\Infogrames\\Grand Prix 4"), "C:\\Program Files\\Infogrames\\Grand Prix 4");
}

TEST(ShownPath, NativePathsShowSlashesAndWindowsOnesStayAsWritten) {
    // Without a drive letter each backslash becomes one slash, so a doubled one shows as "//"; the
    // text starting with "E:" keeps its own.
    struct Case {
        const char* composed;
        const char* shown;
    } cases[] = {
        {"/home/me/Grand Prix 4\\tracks.wad", "/home/me/Grand Prix 4/tracks.wad"},
        {"/home/me/game\\\\data\\cars.wad", "/home/me/game//data/cars.wad"},
        {"Grand Prix 4 Path...\\cars.wad", "Grand Prix 4 Path.../cars.wad"},
        {"\\GP4.exe", "/GP4.exe"},
        {"E:\\Grand Prix 4\\cars.wad", "E:\\Grand Prix 4\\cars.wad"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ShownPath(c.composed), c.shown) << c.composed;
}
