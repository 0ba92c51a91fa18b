/*
 * Asks the system once about the entry itself, never about a link's target, and turns the answer
 * into one record that both platforms fill alike. A path that leads nowhere gives the untouched
 * default record, while other failures throw. The wording function then works from the record's
 * kind alone.
 */
#include "platform/file_look.h"

#include "platform/file_error.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace platform {

std::string WhatItIs(const FileLook& look) {
    switch (look.kind) {
    case FileLook::Kind::Folder: return "a folder";
    case FileLook::Kind::Link: return "a link";
    case FileLook::Kind::Other: return "no plain file (a pipe or a device)";
    // Regular and Missing both end here, so a caller that must tell them apart checks Exists()
    // first.
    default: return "a file";
    }
}

FileLook LookAt(const std::filesystem::path& path) {
    FileLook look;
#ifdef _WIN32
    // Without backup semantics a folder could not be opened; without the reparse flag a link's
    // target would be opened instead.
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return look;
        throw FileError(path, "cannot be looked at: " + DescribeSystemError(error, path));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool got = GetFileInformationByHandle(file, &info);
    // Read before CloseHandle, which may overwrite the last error.
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!got) throw FileError(path, "cannot be looked at: " + DescribeSystemError(error, path));
    // Tested before the folder bit, since a link to a folder carries both.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        look.kind = FileLook::Kind::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        look.kind = FileLook::Kind::Folder;
    else
        look.kind = FileLook::Kind::Regular;
    // Widened before the shift: high 1 and low 5 give 4294967301.
    look.id = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    look.links = info.nNumberOfLinks;
    look.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // 100-nanosecond ticks since 1601.
    const auto ticks = static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                                 info.ftLastWriteTime.dwLowDateTime);
    // 116444736000000010 ticks become 1 microsecond.
    look.modified = (ticks - 116444736000000000LL) / 10;
#else
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        const int error = errno;
        // ENOTDIR means a file stands where the path needs a folder, so nothing can exist below
        // it.
        if (error == ENOENT || error == ENOTDIR) return look;
        throw FileError(path, "cannot be looked at: " + DescribeErrno(error));
    }
    if (S_ISREG(info.st_mode))
        look.kind = FileLook::Kind::Regular;
    else if (S_ISDIR(info.st_mode))
        look.kind = FileLook::Kind::Folder;
    else if (S_ISLNK(info.st_mode))
        look.kind = FileLook::Kind::Link;
    else
        look.kind = FileLook::Kind::Other;
    look.id = static_cast<std::uint64_t>(info.st_ino);
    look.links = static_cast<std::uint64_t>(info.st_nlink);
    look.size = static_cast<std::uint64_t>(info.st_size);
    // 2 s and 3500 ns give 2000003; the rest below a microsecond is dropped.
    look.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000 + info.st_mtim.tv_nsec / 1000;
#endif
    return look;
}

}  // namespace platform
