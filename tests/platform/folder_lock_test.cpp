#include "platform/folder_lock.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// True when another open of the lock file can lock its first `bytes` bytes,
// where the holder's line is: a run that is refused reads the line there,
// and on Windows nobody can read a locked range.
bool HolderLineIsFree(const fs::path& lockFile, std::size_t bytes) {
#ifdef _WIN32
    HANDLE file = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED start{};
    const bool free = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                 static_cast<DWORD>(bytes), 0, &start);
    if (free) UnlockFileEx(file, 0, static_cast<DWORD>(bytes), 0, &start);
    CloseHandle(file);
    return free;
#else
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = static_cast<off_t>(bytes);
    const bool free = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type == F_UNLCK;
    ::close(fd);
    return free;
#endif
}

}  // namespace

// The holder's line lies outside the locked range, so that a refused run
// can say who holds the folder.
TEST(FolderLock, TheHoldersLineStaysOutsideTheLockedRange) {
    TempFolder folder;
    const fs::path lockFile = folder / std::string(platform::kLockFileName);
    const auto lock = FolderLock::Take(folder.path(), "installing a package");
    EXPECT_TRUE(HolderLineIsFree(lockFile, 200));
    EXPECT_FALSE(LockFileText(folder).empty());
}

#ifndef _WIN32
// A shared game folder stays lockable by every player of its group: the
// lock file the first of them makes is the group's to write as well, whatever
// that player's umask. Without the mend the file was 0644, and every other
// player was locked out with "access denied".
TEST(FolderLock, ALockFileMadeInAFolderOfItsGroupIsTheGroupsToWrite) {
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "a folder its group may write in" : "a folder of its owner alone");
        TempFolder folder;
        fs::permissions(folder.path(), shared ? fs::perms(0775) : fs::perms(0755));
        const mode_t old = ::umask(022);
        { const auto lock = FolderLock::Take(folder.path(), "installing a package"); }
        ::umask(old);
        const auto perms = fs::status(folder / std::string(platform::kLockFileName)).permissions();
        EXPECT_EQ((perms & fs::perms::group_write) != fs::perms::none, shared);
        EXPECT_EQ(perms & fs::perms::others_write, fs::perms::none);
    }
}
#endif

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
