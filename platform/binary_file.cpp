/*
 * Wraps one open file descriptor in an object that owns it and turns failed system calls into
 * FileError with the file's path. The Windows and POSIX halves define the same set of native
 * functions, which return a negative value on failure, and the class is written once on top of
 * them. Reads, writes and Seek share the descriptor's single position, so their order matters. The
 * destructor closes silently; Close reports a failure.
 */
#include "platform/binary_file.h"

#include "platform/file_error.h"
#include "platform/le_fields.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
namespace {
int OpenNative(const std::filesystem::path& path, int flags) {
    int fd = -1;
    // Binary mode stops the runtime from translating line ends, which would corrupt the data and
    // shift offsets. The handle is not passed on to child processes, and other programs may keep
    // the file open meanwhile.
    _wsopen_s(&fd, path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    return fd;
}
long long SeekNative(int fd, long long offset, int whence) { return _lseeki64(fd, offset, whence); }
long long ReadNative(int fd, void* data, std::size_t size) {
    // _read takes an unsigned count and rejects one above INT_MAX, so a call is capped at 1 GiB.
    // The shorter result is fine, since ReadSome asks again for the rest.
    return _read(fd, data, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
long long WriteNative(int fd, const void* data, std::size_t size) {
    // Capped like the read; the loop in Write sends what remains.
    return _write(fd, data, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
int SyncNative(int fd) { return _commit(fd); }
int DuplicateStandardOutput() {
    int fd = _dup(1);
    // The mode belongs to the descriptor, so the program's own standard output keeps the mode it
    // had.
    if (fd >= 0) _setmode(fd, _O_BINARY);
    return fd;
}
int CloseNative(int fd) { return _close(fd); }
// A second handle of standard input, with what kind of file it is.
int DuplicateStandardInput(bool& seekable) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    // A console or a pipe is not a disk file. GetStdHandle gives null when the process has no
    // standard input at all.
    seekable = in != nullptr && in != INVALID_HANDLE_VALUE && GetFileType(in) == FILE_TYPE_DISK;
    int fd = _dup(0);
    if (fd >= 0) _setmode(fd, _O_BINARY);
    return fd;
}
// A file of the temporary folder that the system deletes with its last
// handle, when the process ends however it ends.
int MakeNamelessFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    // With 0 as its number, GetTempFileNameW also creates the file. That is why the open below
    // uses TRUNCATE_EXISTING, and why a failed open has to delete the name.
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"gp4", 0, name)) return -1;
    HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return -1;
    }
    // From here on the descriptor owns the handle, and closing the descriptor closes both.
    return _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
}
long long LengthNative(int fd) {
    struct _stat64 info {};
    return _fstat64(fd, &info) == 0 ? info.st_size : -1;
}
// Windows opens no folder as a file, and refuses it as "access denied".
bool IsFolderNative(int fd, long long* length) {
    // The length is still filled in, so the caller needs no second query.
    if (length != nullptr) *length = LengthNative(fd);
    return false;
}
}  // namespace
#else
#include <unistd.h>
namespace {
int OpenNative(const std::filesystem::path& path, int flags) {
    int fd;
    do {
        // The mode 0666 counts only when the call creates a file, and the umask narrows it. An
        // open interrupted by a signal is simply tried again.
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
long long SeekNative(int fd, long long offset, int whence) { return ::lseek(fd, offset, whence); }
long long ReadNative(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }
long long WriteNative(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int SyncNative(int fd) { return ::fsync(fd); }
// Unlike plain dup, this sets close-on-exec in the same step, so a child process does not inherit
// the copy.
int DuplicateStandardOutput() { return ::fcntl(1, F_DUPFD_CLOEXEC, 0); }
int CloseNative(int fd) { return ::close(fd); }
int DuplicateStandardInput(bool& seekable) {
    struct stat info {};
    seekable = ::fstat(0, &info) == 0 && S_ISREG(info.st_mode);
    return ::fcntl(0, F_DUPFD_CLOEXEC, 0);
}
// A file without a name in the temporary folder; where the file system has
// no such files, one whose name goes at once.
int MakeNamelessFile() {
    const std::string folder = std::filesystem::temp_directory_path().string();
    int fd = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    // These three errors are the ways a kernel or file system says that it lacks O_TMPFILE.
    // Others, such as a full disk or a folder without write permission, go back to the caller with
    // errno untouched.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string name = folder + "/gp4-XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs the string's own buffer.
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    // The data stays reachable through the open descriptor and is freed when that closes.
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}
long long LengthNative(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
// A folder opens for reading. The same look tells the length, when asked.
bool IsFolderNative(int fd, long long* length) {
    struct stat info {};
    // A failed look counts as no folder and leaves the length unset; OpenOrThrow has put -1 there
    // beforehand.
    if (::fstat(fd, &info) != 0) return false;
    if (length != nullptr) *length = static_cast<long long>(info.st_size);
    return S_ISDIR(info.st_mode);
}
}  // namespace
#endif

namespace platform {

namespace {

// `length`, when given, receives the file's length, or -1 when it is not
// known from the open.
int OpenOrThrow(const std::filesystem::path& path, int flags, long long* length = nullptr) {
    // Opens the file or throws, and hands the descriptor to the caller, who must put it in a
    // BinaryFile to have it closed.
    int fd = OpenNative(path, flags);
    if (fd < 0) {
        // Saved first, because the folder test below makes system calls that may change errno.
        const int error = errno;
        std::error_code ec;
        // A folder is reported as such even where the system gave another reason, such as access
        // denied on Windows. The error_code form keeps the test itself from throwing.
        throw FileError(path, DescribeErrno(std::filesystem::is_directory(path, ec) ? EISDIR : error));
    }
    if (length != nullptr) *length = -1;
    if (IsFolderNative(fd, length)) {
        // No BinaryFile owns the descriptor yet, so it would leak if the throw came first.
        CloseNative(fd);
        throw FileError(path, DescribeErrno(EISDIR));
    }
    return fd;
}

}  // namespace

BinaryFile BinaryFile::OpenRead(const std::filesystem::path& path) {
    return BinaryFile(path, OpenOrThrow(path, O_RDONLY));
}

BinaryFile BinaryFile::OpenRead(const std::filesystem::path& path, std::uint64_t& length) {
    long long known = -1;
    // Built before the length is settled, so that a throw from Length() still closes the
    // descriptor.
    BinaryFile file(path, OpenOrThrow(path, O_RDONLY, &known));
    length = known >= 0 ? static_cast<std::uint64_t>(known) : file.Length();
    return file;
}

BinaryFile BinaryFile::OpenReadWrite(const std::filesystem::path& path) {
    return BinaryFile(path, OpenOrThrow(path, O_RDWR));
}

BinaryFile BinaryFile::Create(const std::filesystem::path& path) {
    // Existing content is gone as soon as this returns; CreateNew refuses an existing name
    // instead.
    return BinaryFile(path, OpenOrThrow(path, O_RDWR | O_CREAT | O_TRUNC));
}

BinaryFile BinaryFile::StandardOutput() {
    // A second handle, so that closing it leaves the stream itself open.
    const std::filesystem::path name = "standard output";
    int fd = DuplicateStandardOutput();
    if (fd < 0) throw FileError(name, DescribeErrno(errno));
    return BinaryFile(name, fd);
}

BinaryFile BinaryFile::StandardInput() {
    const std::filesystem::path name = "standard input";
    bool seekable = false;
    const int fd = DuplicateStandardInput(seekable);
    if (fd < 0) throw FileError(name, DescribeErrno(errno));
    BinaryFile in(name, fd);
    // A redirected file is read where it stands, from its start.
    if (seekable) {
        // The duplicate shares its position with the original handle, so this rewinds the
        // program's standard input too.
        in.Seek(0);
        return in;
    }
    // A pipe: the reader seeks about, so all of it is kept first.
    const std::string keptIn = "cannot be kept in a temporary file: ";
    const int copyFd = MakeNamelessFile();
    if (copyFd < 0) throw FileError(name, keptIn + DescribeErrno(errno));
    BinaryFile copy(std::filesystem::path("temporary file"), copyFd);
    // One block of 1 MiB is reused, so memory use does not grow with the input. ReadOnce returns 0
    // at the end of the pipe, which ends the loop.
    std::vector<unsigned char> block(1 << 20);
    try {
        while (const std::size_t got = in.ReadOnce(block.data(), block.size())) copy.Write(block.data(), got);
        // The copy was left at its end by the writes; the caller expects to read from the start.
        copy.Seek(0);
    } catch (const FileError& e) {
        // The path tells which side failed: an error from reading the input passes unchanged, one
        // from the temporary file is reworded to name the input.
        if (e.path() == name) throw;
        throw FileError(name, keptIn + e.problem());
    }
    // Later errors then speak of standard input. Renaming before the loop would leave the handler
    // above unable to tell the two files apart.
    copy.path_ = name;
    return copy;
}

BinaryFile BinaryFile::CreateNew(const std::filesystem::path& path) {
#ifdef _WIN32
    // CREATE_NEW: a name that exists, link or not, is refused. Shared for
    // deletion, so that an interrupt, on a thread of its own, can remove a
    // file the run is still writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw FileError(path, DescribeSystemError(GetLastError(), path));
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (fd < 0) {
        // The handle has no other owner while no descriptor has taken it over.
        CloseHandle(file);
        throw FileError(path, DescribeErrno(EMFILE));
    }
    return BinaryFile(path, fd);
#else
    // O_CREAT with O_EXCL tests for the name and creates the file in one step, so an existing file
    // is neither opened nor truncated.
    return BinaryFile(path, OpenOrThrow(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW));
#endif
}

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), written_(other.written_) {}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    // Without this test a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        if (fd_ >= 0) CloseNative(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        written_ = other.written_;
    }
    return *this;
}

BinaryFile::~BinaryFile() {
    // The result of closing is dropped, since a destructor must not throw. Call Close first where
    // a late write error matters.
    if (fd_ >= 0) CloseNative(fd_);
}

void BinaryFile::Fail(int error) const { throw FileError(path_, DescribeErrno(error)); }

std::uint64_t BinaryFile::Length() const {
    // Asks for the file's status instead of seeking to the end, so the position does not move.
    const long long length = LengthNative(fd_);
    if (length < 0) Fail(errno);
    return static_cast<std::uint64_t>(length);
}

std::uint64_t BinaryFile::Position() const {
    // Moving by 0 from the current place returns the position unchanged. A pipe has none and fails
    // here.
    long long at = SeekNative(fd_, 0, SEEK_CUR);
    if (at < 0) Fail(errno);
    return static_cast<std::uint64_t>(at);
}

void BinaryFile::Seek(std::uint64_t offset) {
    // The native offset is signed, and a larger value would turn negative in the cast. An offset
    // past the end of the file is accepted; a read there finds no data.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) Fail(EINVAL);
    if (SeekNative(fd_, static_cast<long long>(offset), SEEK_SET) < 0) Fail(errno);
}

// Makes one successful read, which may bring fewer bytes than asked for; 0 means the end of the
// file. Interrupted calls are repeated.
std::size_t BinaryFile::ReadOnce(void* data, std::size_t size) {
    for (;;) {
        const long long got = ReadNative(fd_, data, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) Fail(errno);
    }
}

std::size_t BinaryFile::ReadSome(void* data, std::size_t size) {
    auto* out = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    // A pipe may deliver 10 bytes as 4 and then 6, so a short read is not taken for the end. The
    // result is below size only when the end was reached.
    while (done < size) {
        const std::size_t got = ReadOnce(out + done, size - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

void BinaryFile::ReadExact(void* data, std::size_t size) {
    // The bytes that were there have already been consumed and stored in data when this throws.
    if (ReadSome(data, size) != size) throw FileError(path_, "read past the end of the file");
}

void BinaryFile::Write(const void* data, std::size_t size) {
    const auto* in = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    // Set first: a write that fails half way may have changed the file.
    written_ = written_ || size > 0;
    while (done < size) {
        long long put = WriteNative(fd_, in + done, size - done);
        if (put < 0) {
            // Nothing was written by the interrupted call, so done stays and the same bytes are
            // sent again.
            if (errno == EINTR) continue;
            Fail(errno);
        }
        // A write that takes nothing would keep the loop running forever, so it is reported as a
        // full disk.
        if (put == 0) Fail(ENOSPC);
        done += static_cast<std::size_t>(put);
    }
}

std::uint8_t BinaryFile::ReadU8() {
    std::uint8_t value = 0;
    ReadExact(&value, 1);
    return value;
}

std::uint16_t BinaryFile::ReadU16() { return ReadU16LE(*this); }

std::uint32_t BinaryFile::ReadU32() { return ReadU32LE(*this); }

void BinaryFile::WriteU16(std::uint16_t value) {
    std::uint8_t bytes[2];
    StoreU16LE(bytes, value);
    Write(bytes, sizeof bytes);
}

void BinaryFile::WriteU32(std::uint32_t value) {
    std::uint8_t bytes[4];
    StoreU32LE(bytes, value);
    Write(bytes, sizeof bytes);
}

void BinaryFile::FlushToDisk() {
    // Write hands the data to the system, which may hold it in memory for a while; this waits
    // until it has been passed to the disk.
    if (SyncNative(fd_) != 0) Fail(errno);
}

void BinaryFile::Close() {
    // A second Close, or one on a moved-from object, does nothing.
    if (fd_ < 0) return;
    // Cleared before closing, so that the destructor does not close the number again after a
    // failure; by then it may belong to another file.
    int fd = std::exchange(fd_, -1);
    if (CloseNative(fd) != 0) Fail(errno);
}

}  // namespace platform
