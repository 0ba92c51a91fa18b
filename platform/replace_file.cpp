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

#ifndef _WIN32
// A second name for the file at `from`; a copy where the file system has no
// hard links. Either way `to` then holds the file's bytes as they are now.
void LinkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return;
    int error = errno;
    if (error != EXDEV && error != EPERM && error != EOPNOTSUPP && error != EMLINK && error != ENOSYS)
        throw FileError(to, "cannot be made: " + DescribeErrno(error));
    auto source = BinaryFile::OpenRead(from);
    auto copy = BinaryFile::Create(to);
    try {
        CopyBytes(source, 0, source.Length(), copy);
        copy.Flush();
        copy.Close();
    } catch (...) {
        RemoveQuietly(to);
        throw;
    }
}

// Makes the renames in `folder` durable. Some file systems cannot sync a
// folder; the renames have been made all the same, so this never fails.
void SyncFolder(const std::filesystem::path& folder) noexcept {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}
#endif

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
    file_.Flush();
    file_.Close();
#ifdef _WIN32
    if (!ReplaceFileW(target_.c_str(), temporary_.c_str(), backup.c_str(), REPLACEFILE_WRITE_THROUGH, nullptr,
                      nullptr))
        throw FileError(target_, "cannot be replaced by " + temporary_.string());
#else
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
        if (::rename(keep.c_str(), target_.c_str()) != 0)
            throw FileError(target_, "was replaced, but its old content could not be kept as " + backup.string() +
                                         "; it is in " + keep.string());
        throw;
    }
    SyncFolder(target_.parent_path());
#endif
    committed_ = true;
}

void ReplacementFile::Commit() {
    file_.Flush();
    file_.Close();
    RenamePath(temporary_, target_);
#ifndef _WIN32
    SyncFolder(target_.parent_path());
#endif
    committed_ = true;
}

}  // namespace platform
