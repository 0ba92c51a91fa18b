#include "platform/file_steps.h"

#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_look.h"
#include "platform/file_system.h"

#include <cerrno>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif
#endif

namespace platform {

namespace {

// The reason of a failure while `temporary` was made or written: its own
// problem when the file is at fault, the whole text when another file is.
std::string Reason(const FileError& error, const std::filesystem::path& temporary) {
    return error.path() == temporary ? error.problem() : std::string(error.what());
}

// Tries to give the file at `from` the second name `to`. False where the
// file system has no hard links; other failures throw.
bool HardLink(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    // A name that is there already is refused as the copy would refuse it;
    // any other refusal falls back to the copy, which reports a real
    // problem itself.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        throw FileError(to, DescribeSystemError(error, to));
    return false;
#else
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    int error = errno;
    if (error != EXDEV && error != EPERM && error != EOPNOTSUPP && error != EMLINK && error != ENOSYS)
        throw FileError(to, DescribeErrno(error));
    return false;
#endif
}

// Tries to make `to`, just made and empty, a clone of `from`. False where
// the file system offers none.
bool Clone([[maybe_unused]] BinaryFile& from, [[maybe_unused]] BinaryFile& to) {
#ifdef FICLONE
    return ::ioctl(to.NativeHandle(), FICLONE, from.NativeHandle()) == 0;
#else
    return false;
#endif
}

}  // namespace

CopyMade CopyFileData(const std::filesystem::path& from, const std::filesystem::path& to, bool mayShareFile,
                      UnfinishedFile& unfinished) {
    auto source = BinaryFile::OpenRead(from);
    {
        auto copy = CreateUnfinished(to, unfinished);
        try {
            if (Clone(source, copy)) {
                copy.FlushToDisk();
                copy.Close();
                return CopyMade::Clone;
            }
            if (!mayShareFile) {
                {
                    const BackgroundWriteback writeback(copy);
                    CopyBytes(source, 0, source.Length(), copy);
                }
                copy.FlushToDisk();
                copy.Close();
                return CopyMade::Copy;
            }
        } catch (const std::exception&) {
            RemoveQuietly(to);
            unfinished.Finish();
            throw;
        }
    }
    // The empty file made for the clone gives its name to the link.
    RemoveFile(to);
    unfinished.Finish();
    {
        const InterruptsHeld held;
        if (HardLink(from, to)) {
            unfinished.Track(to);
            return CopyMade::Link;
        }
    }
    return CopyFileData(from, to, false, unfinished);
}

void MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (LookAt(from).SameFile(LookAt(to))) {
        RemoveFile(from);
        return;
    }
    RenamePath(from, to);
}

void RemoveQuietly(const std::filesystem::path& path) noexcept {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::string NameOf(const std::filesystem::path& path) { return Utf8FromPath(path.filename()); }

void WriteNewFile(const std::filesystem::path& target, const std::filesystem::path& temporary,
                  const std::function<void(BinaryFile&)>& write, const std::string& unchanged,
                  UnfinishedFile& unfinished) {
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
    } catch (const std::exception&) {
        out.reset();
        RemoveQuietly(temporary);
        throw;
    }
}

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
    } catch (const std::exception&) {
        RemoveQuietly(to);
        throw;
    }
}

std::string HeldOpenProblem([[maybe_unused]] const std::filesystem::path& target) {
#ifdef _WIN32
    HANDLE file = CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return {};
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return DescribeSystemError(error, target) + " by another program";
#endif
    return {};
}

}  // namespace platform
