#pragma once

// A run that is interrupted (SIGINT, SIGTERM, SIGHUP; on Windows the
// console's Ctrl-C, Ctrl-Break, close, logoff and shutdown events) removes
// the files it made and has not finished, lets go of the folder locks it
// holds, says what it removed, and ends as a program killed by that
// interrupt ends. A file counts as unfinished from the moment it exists
// until it is about to take its place: what an interrupt finds past that
// point (a commit whose renames have begun) is left for the next run's
// recovery, which knows how to finish or undo it.

#include "platform/binary_file.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Sets that up for the process, early in main; `program` starts each line
// said. Without it an interrupt ends the process as the system's default
// does. A signal the process was started with ignored (nohup) stays ignored.
void EndCleanlyOnInterrupt(std::string_view program);

// While one lives, an interrupt waits, and is handled once the last one
// ends. A file is made and counted unfinished under one, so that no
// interrupt falls between the two.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// One file the run made and has not finished.
class UnfinishedFile {
public:
    UnfinishedFile();
    ~UnfinishedFile();
    UnfinishedFile(UnfinishedFile&& other) noexcept;
    UnfinishedFile& operator=(UnfinishedFile&& other) noexcept;
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

    // Counts the file at `path` as unfinished: an interrupt removes it. Called
    // under InterruptsHeld, together with what made the file.
    void Track(const std::filesystem::path& path);
    // The file is complete and about to take its place, or gone: an
    // interrupt leaves it be from now on.
    void Finish();

    struct Node;

private:
    std::unique_ptr<Node> node_;
};

// BinaryFile::CreateNew(path), counted as `file` from the moment it exists.
BinaryFile CreateUnfinished(const std::filesystem::path& path, UnfinishedFile& file);

// A folder lock the run holds, let go of by an interrupt once the
// unfinished files are gone (FolderLock keeps one while it is held).
class LockReleasedOnInterrupt {
public:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    // `release` lets go of the lock `handle`, emptying the lock file's holder
    // line first when `clearHolder`; inside a signal handler, so only
    // through the system's async-signal-safe calls.
    LockReleasedOnInterrupt(Handle handle, bool clearHolder, void (*release)(Handle handle, bool clearHolder));
    ~LockReleasedOnInterrupt();
    LockReleasedOnInterrupt(LockReleasedOnInterrupt&&) noexcept;
    LockReleasedOnInterrupt& operator=(LockReleasedOnInterrupt&&) = delete;
    LockReleasedOnInterrupt(const LockReleasedOnInterrupt&) = delete;
    LockReleasedOnInterrupt& operator=(const LockReleasedOnInterrupt&) = delete;

    struct Node;

private:
    std::unique_ptr<Node> node_;
};

// Tells an interrupt that a line without its end stands on standard error
// (a progress meter), so that what it says starts on a line of its own.
void SetStatusLineOpen(bool open);

}  // namespace platform
