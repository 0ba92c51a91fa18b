#pragma once

// One run at a time changes the game files of a folder. A run holds the
// folder's lock for its whole length; the operating system drops it when
// the run ends, crashed or not, so a killed run never leaves the folder
// locked. The lock file itself means nothing and is never deleted (a
// deletion would let two runs lock two different files); it tells the
// user, while it is held, who holds it.

#include "platform/file_error.h"
#include "platform/interrupted_run.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The lock file every run takes in the folder whose files it changes.
inline constexpr std::string_view kLockFileName = "gp4tools.lock";

// Another run holds the folder's lock. Nothing has been changed; the text
// says who holds it and what it does.
class FolderBusy : public FileError {
public:
    using FileError::FileError;
};

class FolderLock {
public:
    // Takes the lock of `folder` for a run that is `doing` something ("installing
    // a package"), or throws FolderBusy at once when another run holds it.
    // A folder where no lock file can be made throws FileError. A lock file
    // it makes in a folder its group may write in is its group's to write
    // as well, so that every player of a shared game folder can lock it.
    static FolderLock Take(const std::filesystem::path& folder, std::string_view doing);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) = delete;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    const std::filesystem::path& folder() const { return folder_; }

private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    FolderLock(std::filesystem::path folder, Handle handle, bool wroteHolder);

    std::filesystem::path folder_;
    bool wroteHolder_;
    Handle handle_;
    // An interrupt lets go of the lock too, once it has removed the run's
    // unfinished files.
    std::optional<LockReleasedOnInterrupt> releasedOnInterrupt_;
};

// The locks of every folder whose files a run changes: a file is covered by
// the lock of the folder that holds it, whichever run changes it. They are
// taken in the order of their paths, so that two runs that need some of the
// same folders meet at the first of them and one goes on.
class FolderLocks {
public:
    // Takes the lock of each of `folders` (a folder named twice, or under
    // two paths, once) or none: FolderBusy or FileError as FolderLock::Take.
    static FolderLocks Take(std::vector<std::filesystem::path> folders, std::string_view doing);

    // The lock a run holds already, for a step that needs FolderLocks; it
    // stays the caller's to let go.
    static FolderLocks Borrowing(const FolderLock& lock);

    // Takes the lock of `folder` as well, unless it is held already.
    void Add(const std::filesystem::path& folder, std::string_view doing);

    // True when the lock of `folder` (under whichever path) is held.
    bool Holds(const std::filesystem::path& folder) const;

    // The folders held, in the order their locks were taken.
    std::vector<std::filesystem::path> Folders() const;

    // The locks this set took itself, in that order.
    std::vector<const FolderLock*> Owned() const;

private:
    FolderLocks() = default;

    struct Held {
        std::filesystem::path canonical;
        std::filesystem::path folder;
        std::optional<FolderLock> owned;  // none for a borrowed lock
    };
    std::vector<Held> held_;
};

}  // namespace platform
