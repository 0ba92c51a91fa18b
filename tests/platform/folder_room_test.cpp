#include "platform/folder_room.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

using test_support::ListFolder;
using test_support::TempFolder;

// The disk's own count, as statvfs or GetDiskFreeSpaceEx gives it: some
// room, never more than the disk holds.
TEST(FolderRoom, AvailableBytesAreTheDisksFreeRoom) {
    TempFolder folder;
    const auto available = platform::AvailableBytes(folder.path());
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0u);
    EXPECT_LE(*available, std::filesystem::space(folder.path()).capacity);
    EXPECT_EQ(platform::AvailableBytes(folder / "missing"), std::nullopt);
}

// The look leaves nothing behind, and tells why no file can be made.
TEST(FolderRoom, AFileCanBeMadeOnlyInAFolderThatTakesOne) {
    TempFolder folder;
    folder.Write("file", "x");
    EXPECT_EQ(platform::WhyNoFileCanBeMade(folder.path()), std::nullopt);
    EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"file"});
    EXPECT_EQ(platform::WhyNoFileCanBeMade(folder / "missing"), "file not found");
    EXPECT_NE(platform::WhyNoFileCanBeMade(folder / "file"), std::nullopt);
}
