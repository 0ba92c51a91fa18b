/*
 * Replaces a file by writing the new content to a temporary path and renaming that over the
 * target. After an interrupted run, recovery deals with commits first, then with one target's
 * leftovers, and returns the notes of both in that order.
 */
#include "platform/replace_file.h"

#include "platform/file_error.h"
#include "platform/file_steps.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/interrupted_run.h"

#ifdef _WIN32
#include <windows.h>
// windows.h names its ReplaceFileW so; ours is platform::ReplaceFile.
#undef ReplaceFile
#endif

namespace platform {

void ReplaceFile(const std::filesystem::path& target, const ContentWriter& write) {
    const auto temporary = TemporaryPathFor(target);
    const std::string unchanged = FileExists(target) ? "it is as it was" : "it was not made";
    if (const std::string held = HeldOpenProblem(target); !held.empty())
        throw FileError(target, held + "; " + unchanged);
    UnfinishedFile unfinished;
    WriteNewFile(target, temporary, write, unchanged, unfinished);
    try {
        // An interrupt waits for the rename: it finds the new copy either
        // still to remove or in place.
        const InterruptsHeld held;
        unfinished.Finish();
        RenamePath(temporary, target);
    } catch (const FileError& e) {
        // Finish has already ended the tracking, so an interrupt no longer removes this copy; a
        // failed rename has to do it here.
        RemoveQuietly(temporary);
        throw FileError(target, e.problem() + "; " + unchanged);
    }
    // Stays outside the try: the rename has happened, so an error from here must not claim that
    // the target is unchanged.
    SyncFolder(target.parent_path());
}

std::vector<std::string> RecoverInterruptedReplacement(const FolderLock& lock, const std::filesystem::path& target,
                                                       const BackupCheck& check) {
    FolderLocks locks = FolderLocks::Borrowing(lock);
    RecoveryNotes notes = RecoverCommits(locks);
    PathResolver names;
    for (std::string& note : RecoverLeftovers(locks, target, BackupPathOf(target, names), check, names))
        notes.push_back(std::move(note));
    return notes;
}

}  // namespace platform
