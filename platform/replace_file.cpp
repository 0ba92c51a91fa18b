#include "platform/replace_file.h"

#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/interrupted_run.h"

#include <cerrno>
#include <optional>
#include <utility>

#ifdef _WIN32
#include <windows.h>
// windows.h names its ReplaceFileW so; ours is platform::ReplaceFile.
#undef ReplaceFile
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

void RemoveQuietly(const std::filesystem::path& path) noexcept {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::string NameOf(const std::filesystem::path& path) { return Utf8FromPath(path.filename()); }

// The reason of a failure while `temporary` was made or written: its own
// problem when the file is at fault, the whole text when another file is.
std::string Reason(const FileError& error, const std::filesystem::path& temporary) {
    return error.path() == temporary ? error.problem() : std::string(error.what());
}

// Makes `temporary`, writes and flushes it; on failure it is gone again and
// the error names `target`. An interrupt removes it until `unfinished` is
// finished.
void WriteTemporary(const std::filesystem::path& target, const std::filesystem::path& temporary,
                    const ContentWriter& write, const std::string& unchanged, UnfinishedFile& unfinished) {
    std::optional<BinaryFile> out;
    try {
        out.emplace(CreateUnfinished(temporary, unfinished));
    } catch (const FileError& e) {
        std::error_code ec;  // a folder that cannot be searched is told below
        if (FileExists(temporary) || std::filesystem::is_symlink(temporary, ec))
            throw FileError(target, NameOf(temporary) + " is there already: another run may be writing it, or an "
                                                         "interrupted one left it (remove it once no run is going); " +
                                        unchanged);
        throw FileError(target, "no new copy can be made beside it (" + Reason(e, temporary) + "); " + unchanged);
    }
    try {
        {
            const BackgroundWriteback writeback(*out);
            write(*out);
        }
        out->FlushToDisk();
        out->Close();
    } catch (const FileError& e) {
        out.reset();
        RemoveQuietly(temporary);
        throw FileError(target, Reason(e, temporary) + "; " + unchanged);
    } catch (...) {
        out.reset();
        RemoveQuietly(temporary);
        throw;
    }
}

// Tries to give the file at `from` the second name `to`. False where the
// file system has no hard links; other failures throw.
bool HardLink(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    // Any refusal falls back to the copy, which reports a real problem itself.
    return CreateHardLinkW(to.c_str(), from.c_str(), nullptr) != 0;
#else
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    int error = errno;
    if (error != EXDEV && error != EPERM && error != EOPNOTSUPP && error != EMLINK && error != ENOSYS)
        throw FileError(to, DescribeErrno(error));
    return false;
#endif
}

// A second name for the file at `from`; a flushed copy where the file
// system has no hard links. Either way `to` then holds the file's bytes as
// they are now, and is a file made for it, which an interrupt removes until
// `unfinished` is finished.
void LinkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to, UnfinishedFile& unfinished) {
    {
        const InterruptsHeld held;
        if (HardLink(from, to)) return unfinished.Track(to);
    }
    auto source = BinaryFile::OpenRead(from);
    auto copy = CreateUnfinished(to, unfinished);
    try {
        {
            const BackgroundWriteback writeback(copy);
            CopyBytes(source, 0, source.Length(), copy);
        }
        copy.FlushToDisk();
        copy.Close();
    } catch (...) {
        RemoveQuietly(to);
        throw;
    }
}

// Windows renames no file over one that another program holds open without
// leaving it to be deleted, as the running game holds its own files, and
// deletes no second name of it either. Such a file is refused before
// anything is made beside it.
void RefuseAFileHeldOpen([[maybe_unused]] const std::filesystem::path& target,
                         [[maybe_unused]] const std::string& unchanged) {
#ifdef _WIN32
    HANDLE file = CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION)
        throw FileError(target, DescribeSystemError(error, target) + " by another program; " + unchanged);
#endif
}

// The file that `path` names without regard to case; `path` itself when
// there is none.
std::filesystem::path Existing(const std::filesystem::path& path) { return ResolveWindowsPath(Utf8FromPath(path)); }

}  // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
    auto temporary = target;
    temporary += ".new";
    return temporary;
}

std::filesystem::path BackupPathOf(const std::filesystem::path& target) {
    auto backup = target;
    backup += ".bak";
    return Existing(backup);
}

void ReplaceFile(const std::filesystem::path& target, const ContentWriter& write) {
    const auto temporary = TemporaryPathFor(target);
    const std::string unchanged = FileExists(target) ? "it is as it was" : "it was not made";
    RefuseAFileHeldOpen(target, unchanged);
    UnfinishedFile unfinished;
    WriteTemporary(target, temporary, write, unchanged, unfinished);
    try {
        // An interrupt waits for the rename: it finds the new copy either
        // still to remove or in place.
        const InterruptsHeld held;
        unfinished.Finish();
        RenamePath(temporary, target);
    } catch (const FileError& e) {
        RemoveQuietly(temporary);
        throw FileError(target, e.problem() + "; " + unchanged);
    }
    SyncFolder(target.parent_path());
}

void ReplaceFileKeepingBackup(const std::filesystem::path& target, const std::filesystem::path& backup,
                              const ContentWriter& write) {
    const auto temporary = TemporaryPathFor(target);
    const auto keep = TemporaryPathFor(backup);
    const auto folder = target.parent_path();
    const std::string unchanged = "it and its backup are as they were";
    RefuseAFileHeldOpen(target, unchanged);
    UnfinishedFile unfinished, secondName;
    WriteTemporary(target, temporary, write, unchanged, unfinished);
    // The old file gets its second name first, so that the rename after it
    // is the one step that changes what the target holds, and the old backup
    // goes only once the new file is in place.
    try {
        LinkOrCopy(target, keep, secondName);
    } catch (const FileError& e) {
        RemoveQuietly(temporary);
        throw FileError(target, "what it holds cannot be kept as " + NameOf(keep) + " (" + Reason(e, keep) + "); " +
                                    unchanged);
    }
    SyncFolder(folder);
    try {
        // An interrupt waits for the first rename, and from there on leaves
        // both to the next run.
        const InterruptsHeld held;
        unfinished.Finish();
        secondName.Finish();
        RenamePath(temporary, target);
    } catch (const FileError& e) {
        RemoveQuietly(temporary);
        RemoveQuietly(keep);
        throw FileError(target, e.problem() + "; " + unchanged);
    }
    try {
        RenamePath(keep, backup);
    } catch (const FileError& e) {
        // Put the old file back, so that a failed run changes nothing.
        try {
            RenamePath(keep, target);
        } catch (const FileError&) {
            SyncFolder(folder);
            throw FileError(target, "was replaced, but what it held cannot become its backup " + NameOf(backup) +
                                        " (" + e.problem() + "); it is in " + NameOf(keep) +
                                        ", which the next run makes the backup");
        }
        SyncFolder(folder);
        throw FileError(backup, e.problem() + "; " + NameOf(target) + " and its backup are as they were");
    }
    SyncFolder(folder);
}

std::vector<std::string> RecoverInterruptedReplacement(const FolderLock&, const std::filesystem::path& target) {
    const auto temporary = Existing(TemporaryPathFor(target));
    const auto backup = BackupPathOf(target);
    const auto keep = Existing(TemporaryPathFor(backup));
    std::vector<std::string> done;
    std::error_code ec;
    bool unfinished = std::filesystem::exists(std::filesystem::symlink_status(temporary, ec));
    bool pendingBackup = std::filesystem::exists(std::filesystem::symlink_status(keep, ec));
    if (!unfinished && !pendingBackup) return done;
    const auto remove = [](const std::filesystem::path& path) {
        try {
            RemoveFile(path);
        } catch (const FileError& e) {
            throw FileError(path, "is left from an interrupted run and " + e.problem() +
                                      "; remove it, then try again. Nothing was changed");
        }
    };
    // A run makes no symbolic links: one at either name was planted. It
    // goes, and what it points to is not touched.
    for (auto [path, left] : {std::pair{temporary, &unfinished}, std::pair{keep, &pendingBackup}}) {
        if (!*left || !std::filesystem::is_symlink(path, ec)) continue;
        remove(path);
        done.push_back("Removed " + Utf8FromPath(path) + ", a link that stood where a new copy of " + NameOf(target) +
                       " is written; what it points to is untouched.");
        *left = false;
    }
    if (unfinished) {
        remove(temporary);
        done.push_back("Removed " + Utf8FromPath(temporary) + ", left unfinished by an interrupted run; " +
                       NameOf(target) + " is as it was before that run.");
        if (pendingBackup) {
            remove(keep);
            done.push_back("Removed " + Utf8FromPath(keep) + ", a second copy of " + NameOf(target) +
                           " made by the same run.");
        }
    } else if (pendingBackup && std::filesystem::equivalent(keep, target, ec)) {
        // The new file never took the target's place (a failed rename whose
        // clean-up could not remove this name): it is the target itself.
        remove(keep);
        done.push_back("Removed " + Utf8FromPath(keep) + ", a second name of " + NameOf(target) +
                       " left by an interrupted run; " + NameOf(target) + " and its backup are as they were.");
    } else if (pendingBackup) {
        try {
            RenamePath(keep, backup);
        } catch (const FileError& e) {
            throw FileError(keep, "holds " + NameOf(target) + " as it was before an interrupted run replaced it, but "
                                  "it cannot become its backup " + NameOf(backup) + " (" + e.problem() +
                                  "); move it there, then try again. Nothing was changed");
        }
        done.push_back("An interrupted run had already replaced " + Utf8FromPath(target) + "; what it held before, left in " +
                       NameOf(keep) + ", is now its backup " + NameOf(backup) + ".");
    }
    SyncFolder(target.parent_path());
    return done;
}

}  // namespace platform
