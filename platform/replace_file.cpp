#include "platform/replace_file.h"

#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/file_system.h"

#include <cerrno>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

void RemoveQuietly(const std::filesystem::path& path) noexcept {
    std::error_code ec;
    std::filesystem::remove(path, ec);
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
        throw FileError(to, "cannot be made: " + DescribeErrno(error));
    return false;
#endif
}

// A second name for the file at `from`; a copy where the file system has no
// hard links. Either way `to` then holds the file's bytes as they are now.
void LinkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (HardLink(from, to)) return;
    auto source = BinaryFile::OpenRead(from);
    auto copy = BinaryFile::Create(to);
    try {
        CopyBytes(source, 0, source.Length(), copy);
        copy.FlushToDisk();
        copy.Close();
    } catch (...) {
        RemoveQuietly(to);
        throw;
    }
}

// Makes the renames in `folder` durable. Some file systems cannot sync a
// folder; the renames have been made all the same, so this never fails.
// Windows renames with write-through, so there is nothing more to do there.
void SyncFolder([[maybe_unused]] const std::filesystem::path& folder) noexcept {
#ifndef _WIN32
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
#endif
}

}  // namespace

std::filesystem::path BesidePath(const std::filesystem::path& path) {
    auto beside = path;
    beside += ".new";
    return beside;
}

ReplacementFile::ReplacementFile(std::filesystem::path target)
    : target_(std::move(target)), temporary_(BesidePath(target_)), file_(BinaryFile::Create(temporary_)) {}

ReplacementFile::~ReplacementFile() {
    if (committed_) return;
    try {
        file_.Close();
    } catch (const FileError&) {
        // The file is removed all the same.
    }
    RemoveQuietly(temporary_);
}

void ReplacementFile::CommitKeepingBackup(const std::filesystem::path& backup) {
    file_.FlushToDisk();
    file_.Close();
    // The old file gets its second name first, so that the rename below is
    // the one step that changes what the target holds.
    auto keep = BesidePath(backup);
    RemoveFile(keep);
    LinkOrCopy(target_, keep);
    try {
        RenamePath(temporary_, target_);
    } catch (...) {
        RemoveQuietly(keep);
        throw;
    }
    try {
        RenamePath(keep, backup);
    } catch (...) {
        // Put the old file back, so that a failed run changes nothing.
        try {
            RenamePath(keep, target_);
        } catch (const FileError&) {
            throw FileError(target_, "was replaced, but its old content could not be kept as " + backup.string() +
                                         "; it is in " + keep.string());
        }
        throw;
    }
    SyncFolder(target_.parent_path());
    committed_ = true;
}

void ReplacementFile::Commit() {
    file_.FlushToDisk();
    file_.Close();
    RenamePath(temporary_, target_);
    SyncFolder(target_.parent_path());
    committed_ = true;
}

}  // namespace platform
