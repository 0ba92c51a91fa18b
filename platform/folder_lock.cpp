#include "platform/folder_lock.h"

#include "platform/file_error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// The byte that is locked lies far past the holder's line, which stays
// readable on Windows, where a locked range cannot be read. Wine maps
// LockFileEx onto the same kind of lock on the Unix file, so the native
// tools and the Windows ones under Wine see each other's lock.
constexpr std::uint64_t kLockedByte = std::uint64_t{1} << 30;

constexpr std::size_t kLongestHolderLine = 200;

constexpr char kNotPlainFile[] = "is not a plain file; the game files are not changed while it is there";

std::string BusyText(const std::string& holder) {
    return "another run is changing its game files" + (holder.empty() ? std::string() : " (" + holder + ")") +
           ". Nothing was changed; try again once it has finished";
}

// The holder's line as the file gives it; the bytes come from whoever wrote
// the file, so only printable ASCII of the first line is kept.
std::string HolderLine(std::string_view bytes) {
    std::string line;
    for (char c : bytes) {
        if (c == '\n' || c == '\r' || c == 0) break;
        if (c >= 0x20 && c < 0x7F) line += c;
    }
    return line;
}

// Tries `lock` until it succeeds (true) or the holder's line can be read
// (false, with the line). The holder writes its line just after it takes
// the lock and clears it just before it lets go, so a refused run that finds
// no line tries again for a moment: it either sees who holds the lock or
// finds it free.
template <class Lock, class ReadLine>
bool LockOrFindHolder(Lock lock, ReadLine read, std::string& holder) {
    for (int attempt = 0;; ++attempt) {
        if (lock()) return true;
        holder = read();
        if (!holder.empty() || attempt == 20) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::filesystem::path LockPathOf(const std::filesystem::path& folder) {
    return (folder.empty() ? std::filesystem::path(".") : folder) / std::string(kLockFileName);
}

#ifdef _WIN32

std::string ProgramName() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return "a program";
    std::string name;
    for (wchar_t c : std::filesystem::path(buffer).stem().wstring()) name += c < 0x80 ? static_cast<char>(c) : '?';
    return name;
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

OVERLAPPED LockedRange() {
    OVERLAPPED range{};
    range.Offset = static_cast<DWORD>(kLockedByte);
    range.OffsetHigh = static_cast<DWORD>(kLockedByte >> 32);
    return range;
}

std::string ReadHolder(HANDLE file) {
    char bytes[kLongestHolderLine];
    DWORD got = 0;
    OVERLAPPED start{};
    if (!ReadFile(file, bytes, sizeof bytes, &got, &start)) return {};
    return HolderLine(std::string_view(bytes, got));
}

void WriteHolder(HANDLE file, const std::string& line) {
    DWORD put = 0;
    OVERLAPPED start{};
    if (!WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &put, &start)) return;
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(put);
    if (SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) SetEndOfFile(file);
}

#else

std::string ProgramName() { return program_invocation_short_name; }

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

std::string ReadHolder(int fd) {
    char bytes[kLongestHolderLine];
    const ssize_t got = ::pread(fd, bytes, sizeof bytes, 0);
    return got > 0 ? HolderLine(std::string_view(bytes, static_cast<std::size_t>(got))) : std::string();
}

void WriteHolder(int fd, const std::string& line) {
    // Only a guide for the user: a failure here does not stop the run.
    const ssize_t put = ::pwrite(fd, line.data(), line.size(), 0);
    if (put >= 0) (void)::ftruncate(fd, put);
}

// Opens the lock file, making it when it is not there. A lock file made in
// a folder its group may write in is given the group's write bit as well
// (which the umask would take away): otherwise the first player to lock a
// shared game folder would lock every other player out of it for good.
int OpenLockFile(const std::filesystem::path& path, const std::filesystem::path& folder) {
    for (;;) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat made {}, place {};
            if (::fstat(fd, &made) == 0 && ::stat(folder.empty() ? "." : folder.c_str(), &place) == 0 &&
                (place.st_mode & S_IWGRP) && !(made.st_mode & S_IWGRP))
                (void)::fchmod(fd, (made.st_mode & 07777) | S_IWGRP);
            return fd;
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST) return fd;
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        // Gone again between the two opens: make it anew.
        if (fd >= 0 || (errno != EINTR && errno != ENOENT)) return fd;
    }
}

bool TryLock(int fd) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(kLockedByte);
    range.l_len = 1;
    // An open file description's lock, unlike a plain record lock, is not
    // dropped when the process closes some other descriptor of the file,
    // and it conflicts with record locks, which is what Wine takes.
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

#endif

// Lets go of the lock `handle`, its holder line emptied first when it is
// ours, so that an idle lock file names nobody. Also called by an
// interrupt, inside a signal handler.
void Release(LockReleasedOnInterrupt::Handle handle, bool clearHolder) {
#ifdef _WIN32
    if (clearHolder) WriteHolder(handle, "");
    OVERLAPPED range = LockedRange();
    // Closing alone would leave the lock for the system to drop later.
    UnlockFileEx(handle, 0, 1, 0, &range);
    CloseHandle(handle);
#else
    if (clearHolder) (void)::ftruncate(handle, 0);
    ::close(handle);
#endif
}

}  // namespace

FolderLock::FolderLock(std::filesystem::path folder, Handle handle, bool wroteHolder)
    : folder_(std::move(folder)), wroteHolder_(wroteHolder), handle_(handle) {
    releasedOnInterrupt_.emplace(handle, wroteHolder, Release);
}

FolderLock FolderLock::Take(const std::filesystem::path& folder, std::string_view doing) {
    const auto path = LockPathOf(folder);
    const std::string holder = ProgramName() + ", process " + std::to_string(ProcessId()) + ", " + std::string(doing);
#ifdef _WIN32
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Windows opens no folder as a file: it refuses one as "access denied".
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) throw FileError(path, kNotPlainFile);
        throw FileError(path, "cannot be made: " + DescribeSystemError(error, path));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(file);
        throw FileError(path, kNotPlainFile);
    }
    DWORD error = ERROR_SUCCESS;
    std::string holding;
    const auto lock = [&] {
        OVERLAPPED range = LockedRange();
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) return true;
        error = GetLastError();
        return false;
    };
    if (!LockOrFindHolder(lock, [&] { return ReadHolder(file); }, holding)) {
        CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) throw FolderBusy(folder, BusyText(holding));
        throw FileError(path, "cannot be locked: " + DescribeSystemError(error, path));
    }
    const bool writes = info.nNumberOfLinks == 1;
    if (writes) WriteHolder(file, holder + "\r\n");
    return FolderLock(folder, file, writes);
#else
    int fd = OpenLockFile(path, folder);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) throw FileError(path, "is a link; the game files are not changed while it is there");
        if (error == EISDIR)
            throw FileError(path, kNotPlainFile);
        throw FileError(path, "cannot be made: " + DescribeErrno(error));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FileError(path, kNotPlainFile);
    }
    int error = 0;
    std::string holding;
    const auto lock = [&] {
        if (TryLock(fd)) return true;
        error = errno;
        return false;
    };
    if (!LockOrFindHolder(lock, [&] { return ReadHolder(fd); }, holding)) {
        ::close(fd);
        if (error == EAGAIN || error == EACCES) throw FolderBusy(folder, BusyText(holding));
        throw FileError(path, "cannot be locked: " + DescribeErrno(error));
    }
    // A second name of the file could be anyone's file: it is only read.
    const bool writes = info.st_nlink == 1;
    if (writes) WriteHolder(fd, holder + "\n");
    return FolderLock(folder, fd, writes);
#endif
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : folder_(std::move(other.folder_)),
      wroteHolder_(other.wroteHolder_),
#ifdef _WIN32
      handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)),
#else
      handle_(std::exchange(other.handle_, -1)),
#endif
      releasedOnInterrupt_(std::move(other.releasedOnInterrupt_)) {
    other.releasedOnInterrupt_.reset();
}

FolderLock::~FolderLock() {
    releasedOnInterrupt_.reset();
#ifdef _WIN32
    if (handle_ == INVALID_HANDLE_VALUE) return;
#else
    if (handle_ < 0) return;
#endif
    Release(handle_, wroteHolder_);
}

namespace {

// The path by which two names of one folder compare equal, where it can be
// found.
std::filesystem::path CanonicalOf(const std::filesystem::path& folder) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec);
    return ec ? folder : canonical;
}

}  // namespace

FolderLocks FolderLocks::Take(std::vector<std::filesystem::path> folders, std::string_view doing) {
    std::sort(folders.begin(), folders.end(),
              [](const auto& a, const auto& b) { return CanonicalOf(a) < CanonicalOf(b); });
    FolderLocks locks;
    for (const auto& folder : folders) locks.Add(folder, doing);
    return locks;
}

FolderLocks FolderLocks::Borrowing(const FolderLock& lock) {
    FolderLocks locks;
    locks.held_.push_back({CanonicalOf(lock.folder()), lock.folder(), std::nullopt});
    return locks;
}

void FolderLocks::Add(const std::filesystem::path& folder, std::string_view doing) {
    if (Holds(folder)) return;
    held_.push_back({CanonicalOf(folder), folder, FolderLock::Take(folder, doing)});
}

bool FolderLocks::Holds(const std::filesystem::path& folder) const {
    const auto canonical = CanonicalOf(folder);
    for (const Held& held : held_) {
        if (held.canonical == canonical) return true;
        std::error_code ec;
        if (std::filesystem::equivalent(held.canonical, canonical, ec)) return true;
    }
    return false;
}

std::vector<const FolderLock*> FolderLocks::Owned() const {
    std::vector<const FolderLock*> locks;
    for (const Held& held : held_)
        if (held.owned) locks.push_back(&*held.owned);
    return locks;
}

std::vector<std::filesystem::path> FolderLocks::Folders() const {
    std::vector<std::filesystem::path> folders;
    for (const Held& held : held_) folders.push_back(held.folder);
    return folders;
}

}  // namespace platform
