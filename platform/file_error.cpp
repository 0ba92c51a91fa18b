/*
 * Turns system failures into a small set of fixed phrases and carries them, with the path, in an
 * exception. Windows codes with a counterpart are mapped to an errno value first, so DescribeErrno
 * alone holds the wording, and IsAccessDenied recognises a refusal by that same wording.
 */
#include "platform/file_error.h"

#include "platform/code_page.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

namespace {

// An empty path box or field names no file; say so instead of a bare ": ...".
std::string Shown(const std::filesystem::path& path) {
    return path.empty() ? std::string("(no file name given)") : Utf8FromPath(path);
}

}  // namespace

FileError::FileError(const std::filesystem::path& path, std::string_view problem)
    : std::runtime_error(Shown(path) + ": " + std::string(problem)),
      path_(path),
      problem_(problem) {}

// Looks for the phrase anywhere in the problem, so longer texts that contain it count too. EPERM
// matches as well, since it shares its phrase with EACCES.
bool IsAccessDenied(const FileError& error) {
    return error.problem().find(DescribeErrno(EACCES)) != std::string::npos;
}

std::string AccessDeniedAdvice() {
#ifdef _WIN32
    return "Where the game lies in a folder that only an administrator may change, such as Program Files, start "
           "the program as administrator (right-click it and choose \"Run as administrator\"), or keep the game "
           "outside Program Files, such as in C:\\Games.";
#else
    return "Where the game lies in a folder your user may not change, give your user the right to change it, or "
           "keep the game in a folder of your own.";
#endif
}

std::string DescribeErrno(int error) {
    switch (error) {
    case ENOENT: return "file not found";
    case ENOTDIR: return "path not found";
    case EACCES:
    case EPERM: return "access denied";
    case EROFS: return "the folder is read-only";
    case ENOSPC: return "the disk is full";
    case EISDIR: return "is a folder, not a file";
    case EBUSY:
    case ETXTBSY: return "the file is in use";
    case EEXIST: return "the file already exists";
    default: return std::strerror(error);
    }
}

// No path is known here, so a Windows refusal reads "access denied" even when a folder caused it.
std::string DescribeError(const std::error_code& error) {
#ifdef _WIN32
    // The standard library reports most file failures with Windows' own codes.
    if (error.category() == std::system_category()) return DescribeSystemError(error.value(), {});
#endif
    return DescribeErrno(error.value());
}

#ifdef _WIN32

namespace {

// The system's text for `error` as UTF-8, without its closing full stop.
std::string SystemText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // When the system has no text, `length` is 0 and `buffer` stays null; `wide` is then empty and
    // the code's number is shown instead, such as "Windows error 12345".
    std::wstring wide(buffer ? buffer : L"", length);
    // FormatMessageW allocated the buffer itself, so it must be released with LocalFree, after the
    // copy above.
    LocalFree(buffer);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' || wide.back() == L'.'))
        wide.pop_back();
    if (wide.empty()) return "Windows error " + std::to_string(error);
    return Utf8FromWide(wide);
}

}  // namespace

std::string DescribeSystemError(unsigned long error, const std::filesystem::path& path) {
    switch (error) {
    // A missing folder on the way is a missing file, as on Linux.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return DescribeErrno(ENOENT);
    case ERROR_ACCESS_DENIED: {
        std::error_code ec;
        // Windows also answers "access denied" when a folder is opened as a file. Passing `ec`
        // keeps the check from throwing; if it fails, the result is false and the error stays
        // EACCES.
        return DescribeErrno(!path.empty() && std::filesystem::is_directory(path, ec) ? EISDIR : EACCES);
    }
    case ERROR_WRITE_PROTECT: return DescribeErrno(EROFS);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return DescribeErrno(ENOSPC);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return DescribeErrno(EBUSY);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return DescribeErrno(EEXIST);
    default: return SystemText(error);
    }
}

#endif

}  // namespace platform
