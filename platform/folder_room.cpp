/*
 * Asks the operating system how many bytes a folder's disk can still take and whether a file can
 * be created in it, with one implementation for Windows and one for POSIX systems. The two
 * functions share no state and need no order. Their empty results mean opposite things: failure
 * for the byte count, success for the file probe.
 */
#include "platform/folder_room.h"

#include "platform/file_error.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef _WIN32

std::optional<std::uint64_t> AvailableBytes(const std::filesystem::path& folder) {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
    return available.QuadPart;
}

std::optional<std::string> WhyNoFileCanBeMade(const std::filesystem::path& folder) {
    for (unsigned attempt = 0;; ++attempt) {
        const auto probe =
            folder / (L"gp4tools-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp");
        // Gone with its handle, also when the process is killed.
        HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return std::nullopt;
        }
        const DWORD error = GetLastError();
        // A name already taken only moves the probe to the next number; once attempts 0 to 100
        // have all collided, the collision itself becomes the reason.
        if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && attempt < 100) continue;
        return DescribeSystemError(error, folder);
    }
}

#else

std::optional<std::uint64_t> AvailableBytes(const std::filesystem::path& folder) {
    struct statvfs disk {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0) return std::nullopt;
    // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000. Widening first
    // keeps the product in 64 bits.
    return std::uint64_t{disk.f_bavail} * disk.f_frsize;
}

std::optional<std::string> WhyNoFileCanBeMade(const std::filesystem::path& folder) {
    const char* where = folder.empty() ? "." : folder.c_str();
    const int fd = ::open(where, O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return std::nullopt;
    }
    // A file system without files that have no name: the rights and the
    // mount say it as well.
    if (errno == EOPNOTSUPP || errno == EISDIR) {
        // When access() fails it sets errno anew, so the reason returned below is its own, not
        // open()'s.
        if (::access(where, W_OK | X_OK) == 0) return std::nullopt;
    }
    return DescribeErrno(errno);
}

#endif

}  // namespace platform
