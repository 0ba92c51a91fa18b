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
    // A folder where no lock file can be made throws FileError.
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

}  // namespace platform
