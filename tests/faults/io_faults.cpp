// A library laid in front of the C library of a program (LD_PRELOAD), which
// sees the program's input/output calls on its main thread. It can write
// each of them to a log, in order, with the file it concerns, and it can
// make one of them fail or kill the program just before it:
//   GP4_IO_LOG=FILE      appends one line per call: "N NAME PATH [PATH]"
//   GP4_IO_FAULT=N:fail  call N fails with EIO instead of being made
//   GP4_IO_FAULT=N:kill  the program dies (SIGKILL) just before call N
// Calls are counted from 1 on the main thread only: the thread that writes
// a file back to the disk while it is written runs at its own pace, and
// would make the count differ from run to run.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

struct Faults {
    long failAt = 0;
    long killAt = 0;
    int log = -1;
    long count = 0;
    // The path each open descriptor was opened with, for the log.
    std::string paths[4096];

    Faults() {
        if (const char* fault = std::getenv("GP4_IO_FAULT")) {
            char kind[8] = {};
            long at = 0;
            if (std::sscanf(fault, "%ld:%7s", &at, kind) == 2) {
                if (std::strcmp(kind, "fail") == 0) failAt = at;
                if (std::strcmp(kind, "kill") == 0) killAt = at;
            }
        }
        if (const char* path = std::getenv("GP4_IO_LOG"))
            log = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    }
};

Faults& State() {
    static Faults faults;
    return faults;
}

bool OnMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

// Counts the call, logs it, and tells whether it is to fail; kills the
// program when it is to die before it.
bool Fault(const char* name, const std::string& path, const std::string& to = {}) {
    if (!OnMainThread()) return false;
    Faults& f = State();
    const long n = ++f.count;
    if (f.log >= 0) {
        std::string line = std::to_string(n) + " " + name + " " + path + (to.empty() ? "" : " " + to) + "\n";
        (void)::syscall(SYS_write, f.log, line.data(), line.size());
    }
    if (n == f.killAt) ::kill(::getpid(), SIGKILL);
    if (n == f.failAt) {
        errno = EIO;
        return true;
    }
    return false;
}

std::string PathOf(int fd) {
    if (fd < 0 || fd >= 4096) return "fd" + std::to_string(fd);
    const std::string& path = State().paths[fd];
    return path.empty() ? "fd" + std::to_string(fd) : path;
}

void Opened(int fd, const char* path) {
    if (fd >= 0 && fd < 4096 && OnMainThread()) State().paths[fd] = path;
}

template <class F>
F Real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (Fault("open", path)) return -1;
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    const int fd = real(path, flags, mode);
    Opened(fd, path);
    return fd;
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (Fault("open", path)) return -1;
    static const auto real = Real<int (*)(const char*, int, ...)>("open64");
    const int fd = real(path, flags, mode);
    Opened(fd, path);
    return fd;
}

int openat(int dir, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (Fault("open", path)) return -1;
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    const int fd = real(dir, path, flags, mode);
    Opened(fd, path);
    return fd;
}

int close(int fd) {
    if (Fault("close", PathOf(fd))) return -1;
    static const auto real = Real<int (*)(int)>("close");
    return real(fd);
}

ssize_t read(int fd, void* data, size_t size) {
    if (Fault("read", PathOf(fd))) return -1;
    static const auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
    return real(fd, data, size);
}

ssize_t pread64(int fd, void* data, size_t size, off_t at) {
    if (Fault("read", PathOf(fd))) return -1;
    static const auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
    return real(fd, data, size, at);
}

ssize_t write(int fd, const void* data, size_t size) {
    // Writes to the terminal and to the pipes a test reads are no file's.
    if (fd > 2 && Fault("write", PathOf(fd))) return -1;
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, data, size);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) {
    if (Fault("write", PathOf(fd))) return -1;
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return real(fd, data, size, at);
}

int ftruncate(int fd, off_t length) {
    if (Fault("ftruncate", PathOf(fd))) return -1;
    static const auto real = Real<int (*)(int, off_t)>("ftruncate");
    return real(fd, length);
}

int fsync(int fd) {
    if (Fault("fsync", PathOf(fd))) return -1;
    static const auto real = Real<int (*)(int)>("fsync");
    return real(fd);
}

int fdatasync(int fd) {
    if (Fault("fsync", PathOf(fd))) return -1;
    static const auto real = Real<int (*)(int)>("fdatasync");
    return real(fd);
}

int syncfs(int fd) {
    if (Fault("syncfs", PathOf(fd))) return -1;
    static const auto real = Real<int (*)(int)>("syncfs");
    return real(fd);
}

int rename(const char* from, const char* to) {
    if (Fault("rename", from, to)) return -1;
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    if (Fault("rename", from, to)) return -1;
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromDir, from, toDir, to);
}

int link(const char* from, const char* to) {
    if (Fault("link", from, to)) return -1;
    static const auto real = Real<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

int unlink(const char* path) {
    if (Fault("unlink", path)) return -1;
    static const auto real = Real<int (*)(const char*)>("unlink");
    return real(path);
}

int rmdir(const char* path) {
    if (Fault("rmdir", path)) return -1;
    static const auto real = Real<int (*)(const char*)>("rmdir");
    return real(path);
}

int remove(const char* path) {
    if (Fault("unlink", path)) return -1;
    static const auto real = Real<int (*)(const char*)>("remove");
    return real(path);
}

int stat(const char* path, struct stat* info) {
    if (Fault("stat", path)) return -1;
    static const auto real = Real<int (*)(const char*, struct stat*)>("stat");
    return real(path, info);
}

int lstat(const char* path, struct stat* info) {
    if (Fault("stat", path)) return -1;
    static const auto real = Real<int (*)(const char*, struct stat*)>("lstat");
    return real(path, info);
}

int fstat(int fd, struct stat* info) {
    if (Fault("stat", PathOf(fd))) return -1;
    static const auto real = Real<int (*)(int, struct stat*)>("fstat");
    return real(fd, info);
}

DIR* opendir(const char* path) {
    if (Fault("opendir", path)) return nullptr;
    static const auto real = Real<DIR* (*)(const char*)>("opendir");
    return real(path);
}

struct dirent* readdir(DIR* dir) {
    if (Fault("readdir", "")) return nullptr;
    static const auto real = Real<struct dirent* (*)(DIR*)>("readdir");
    return real(dir);
}

struct dirent64* readdir64(DIR* dir) {
    if (Fault("readdir", "")) return nullptr;
    static const auto real = Real<struct dirent64* (*)(DIR*)>("readdir64");
    return real(dir);
}

}  // extern "C"
