#include "platform/folder_lock.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

using platform::FileError;
using platform::FolderBusy;
using platform::FolderLock;
using test_support::ReadAll;
using test_support::TempFolder;

namespace fs = std::filesystem;

namespace {

std::string LockFileText(const TempFolder& folder) {
    const auto bytes = ReadAll(folder / std::string(platform::kLockFileName));
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// A lock is the open file's, not the process's: a second take in the same
// process is refused like one from another process.
TEST(FolderLock, ASecondRunIsRefusedWithWhoHoldsTheLockUntilItIsGone) {
    TempFolder folder;
    std::optional<FolderLock> first = FolderLock::Take(folder.path(), "installing a package");
#ifdef _WIN32
    const std::string lineEnd = "\r\n";
#else
    const std::string lineEnd = "\n";
#endif
    EXPECT_TRUE(LockFileText(folder).find(", installing a package" + lineEnd) != std::string::npos)
        << LockFileText(folder);
    try {
        FolderLock::Take(folder.path(), "restoring an archive");
        FAIL() << "taken twice";
    } catch (const FolderBusy& e) {
        EXPECT_EQ(e.path(), folder.path());
        const std::string text = e.what();
        EXPECT_TRUE(text.starts_with(folder.path().string() + ": another run is changing its game files (")) << text;
        EXPECT_TRUE(text.ends_with(", installing a package). Nothing was changed; try again once it has finished"))
            << text;
    }
    first.reset();
    // The file stays, naming nobody, and the next run takes it.
    EXPECT_EQ(LockFileText(folder), "");
    EXPECT_NO_THROW(FolderLock::Take(folder.path(), "restoring an archive"));
    EXPECT_NO_THROW(FolderLock::Take(folder.path(), "restoring an archive"));
}

TEST(FolderLock, LocksEachFolderApart) {
    TempFolder folder;
    fs::create_directory(folder / "other");
    const auto lock = FolderLock::Take(folder.path(), "installing a package");
    EXPECT_NO_THROW(FolderLock::Take(folder / "other", "installing a package"));
}

TEST(FolderLock, RefusesALockFileThatIsNoPlainFileOrCannotBeMade) {
    struct Case {
        std::string label;
        std::function<fs::path(const TempFolder&)> arrange;  // returns the folder to lock
        std::string problem;
    };
    const Case cases[] = {
#ifndef _WIN32
        // Wine makes no links (CreateSymbolicLinkW does nothing there).
        {"a link to someone's file",
         [](const TempFolder& f) {
             f.Write("precious.txt", "mine");
             fs::create_symlink("precious.txt", f / std::string(platform::kLockFileName));
             return f.path();
         },
         "is a link; the game files are not changed while it is there"},
#endif
        {"a folder",
         [](const TempFolder& f) {
             fs::create_directory(f / std::string(platform::kLockFileName));
             return f.path();
         },
         "is not a plain file; the game files are not changed while it is there"},
        {"a missing folder", [](const TempFolder& f) { return f / "none"; }, "cannot be made: file not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const fs::path locked = c.arrange(folder);
        try {
            FolderLock::Take(locked, "installing a package");
            FAIL() << "taken";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), locked / std::string(platform::kLockFileName));
            EXPECT_EQ(e.problem(), c.problem);
        }
        // Whatever the lock file's name points at stays as it was.
        if (fs::exists(folder / "precious.txt")) {
            EXPECT_EQ(ReadAll(folder / "precious.txt"), test_support::ToBytes("mine"));
        }
    }
}

// A second name of the lock file may be anyone's file: it is locked, never
// written.
TEST(FolderLock, NeverWritesALockFileWithASecondName) {
    TempFolder folder;
    const auto precious = folder.Write("precious.txt", "mine");
    fs::create_hard_link(precious, folder / std::string(platform::kLockFileName));
    {
        const auto lock = FolderLock::Take(folder.path(), "installing a package");
        EXPECT_THROW(FolderLock::Take(folder.path(), "x"), FolderBusy);
    }
    EXPECT_EQ(ReadAll(precious), test_support::ToBytes("mine"));
}
