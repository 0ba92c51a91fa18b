#include "platform/desktop_open.h"

#include "platform/code_page.h"
#include "platform/file_system.h"

#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include "platform/code_page.h"
#include "platform/file_error.h"

#include <windows.h>
#include <shellapi.h>
#else
#include "platform/ascii_case.h"
#include "platform/file_error.h"
#include "platform/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>
#endif

namespace platform {

namespace {

[[noreturn]] void Fail(std::string_view command, std::string_view problem) {
    throw CannotOpenThroughDesktop("Cannot open \"" + std::string(command) + "\" through the desktop: " +
                                   std::string(problem));
}

}  // namespace

std::string DesktopTarget(std::string_view command, const std::filesystem::path& base) {
    if (command.empty() || command.find("://") != std::string_view::npos) return std::string(command);
    const auto resolved = ResolveWindowsPath(command, base);
    std::error_code ec;
    if (!std::filesystem::exists(resolved, ec)) return std::string(command);
    return Utf8FromPath(ExpandPath(resolved));
}

#ifdef _WIN32

void OpenThroughDesktop(std::string_view command, void* owner) {
    if (command.empty()) Fail(command, "there is nothing to open");
    const std::wstring file = WideFromUtf8(command);
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    // No box of the shell's own: the caller tells the failure, as on Linux.
    open.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    open.hwnd = static_cast<HWND>(owner);
    open.lpVerb = L"open";
    open.lpFile = file.c_str();
    open.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&open)) Fail(command, DescribeSystemError(GetLastError(), {}));
}

#else

namespace {

bool IsWindowsProgram(std::string_view command) {
    return EndsWithIgnoringAsciiCase(command, ".exe") || EndsWithIgnoringAsciiCase(command, ".bat") ||
           EndsWithIgnoringAsciiCase(command, ".com");
}

// The full path of `program` in the first PATH folder that holds it as an
// executable file; an empty PATH entry is the working folder.
std::optional<std::string> FindOnPath(std::string_view program) {
    const char* variable = std::getenv("PATH");
    const std::string_view path = variable ? variable : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find(':', at);
        if (end == std::string_view::npos) end = path.size();
        const std::string folder(end > at ? path.substr(at, end - at) : std::string_view("."));
        const std::string candidate = folder + "/" + std::string(program);
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return std::nullopt;
}

// What the program is handed: a URL as it is; a path of an existing file as
// the native path it resolves to; anything else as it is. A relative path
// that starts with "-" gets "./" so that it is never read as an option.
std::string TargetFor(std::string_view command) {
    std::string target(command);
    if (command.find("://") == std::string_view::npos) {
        const std::filesystem::path resolved = ResolveWindowsPath(command);
        std::error_code ec;
        if (!resolved.empty() && std::filesystem::exists(resolved, ec)) target = resolved.string();
    }
    if (!target.empty() && target[0] == '-') target = "./" + target;
    return target;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(size);
}

// Starts `program` with the one argument `argument` in a process of its own
// session whose parent has already ended, so it is nobody's zombie and
// nobody waits for it. Returns the errno of a failed start, 0 on success.
// Between fork and exec only async-signal-safe calls are made.
int StartDetached(const std::string& program, const std::string& argument) {
    std::string name = std::filesystem::path(program).filename().string();
    std::string argumentCopy = argument;
    char* const argv[] = {name.data(), argumentCopy.data(), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (middle == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t child = ::fork();
        if (child == 0) {
            ::execv(program.c_str(), argv);
            const int error = errno;
            WriteAll(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (child < 0) {
            const int error = errno;
            WriteAll(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }

    ::close(report[1]);
    // The pipe closes at the exec (close-on-exec) or carries the errno of the failure.
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

void OpenThroughDesktop(std::string_view command, void*) {
    if (command.empty()) Fail(command, "there is nothing to open");
    std::optional<std::string> program;
    if (IsWindowsProgram(command)) program = FindOnPath("wine");
    if (!program) program = FindOnPath("xdg-open");
    if (!program)
        Fail(command, IsWindowsProgram(command) ? "neither wine nor xdg-open is found on PATH"
                                                : "xdg-open is not found on PATH");
    if (const int error = StartDetached(*program, TargetFor(command)))
        Fail(command, *program + " cannot be started: " + DescribeErrno(error));
}

#endif

}  // namespace platform
