/*
 * Starts a program with chosen arguments and input, and returns its exit status and both output
 * streams as text. RunProgram sends the streams to files in a temporary folder and leaves the
 * start to Run, which has one body for Windows and one for the shell. RunOnTerminal shares the
 * shell's command line but reads standard error from a pseudo-terminal while the program runs.
 */
#include "tests/support/program_run.h"

#include "tests/support/program_streams.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include "platform/code_page.h"

#include <windows.h>

#include <stdexcept>
#else
#include <cerrno>
#include <cstdlib>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace test_support {

namespace {

#ifdef _WIN32

int Run(const std::filesystem::path& folder, const std::string& programPath, const std::vector<std::string>& arguments,
        const StandardInput& input, const std::filesystem::path& out, const std::filesystem::path& err) {
    const std::wstring program = platform::WideFromUtf8(programPath);
    // Kept in a string of its own because CreateProcessW may write into the command line it is
    // given.
    std::wstring commandLine = CommandLineOf(program, arguments);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE pipeIn = nullptr;
    if (input.piped) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!CreatePipe(&startup.hStdInput, &pipeIn, &inherit, 0)) throw std::runtime_error("cannot make a pipe");
        // The child must not inherit the writing end: while it held a copy, its standard input
        // would never end.
        SetHandleInformation(pipeIn, HANDLE_FLAG_INHERIT, 0);
    } else {
        startup.hStdInput = InheritedHandle(input.file.empty() ? "NUL" : input.file, GENERIC_READ, OPEN_EXISTING);
    }
    startup.hStdOutput = InheritedHandle(out, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = InheritedHandle(err, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.c_str(), &startup, &process);
    // The child has its own copies by now. Were the pipe's reading end kept open here, a write to
    // a child that has quit could block instead of failing.
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (pipeIn) {
        // Output goes to files, so the child cannot stall on a full output pipe while its input is
        // still being written. A failed write means that it has stopped reading, and the rest is
        // dropped.
        if (started) {
            const Bytes bytes = ReadAll(input.file);
            DWORD put = 0;
            for (std::size_t at = 0; at < bytes.size(); at += put)
                if (!WriteFile(pipeIn, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &put, nullptr)) break;
        }
        CloseHandle(pipeIn);
    }
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    const BOOL exited = GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exited ? static_cast<int>(status) : -1;
}

#else

// Inside single quotes the shell takes everything literally except the quote itself, which has to
// be closed, escaped and opened again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string CommandLine(const std::filesystem::path& folder, const std::string& program,
                        const std::vector<std::string>& arguments) {
    std::string command = "cd " + Quoted(folder.string()) + " && " + Quoted(program);
    for (const auto& argument : arguments) command += " " + Quoted(argument);
    return command;
}

int Run(const std::filesystem::path& folder, const std::string& program, const std::vector<std::string>& arguments,
        const StandardInput& input, const std::filesystem::path& out, const std::filesystem::path& err) {
    std::string command = CommandLine(folder, program, arguments);
    command += " >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
    // The brackets keep `cd` and the program together on the right of the pipe, and the shell
    // reports the status of that side, not of `cat`.
    if (input.piped)
        command = "cat " + Quoted(input.file.string()) + " | (" + command + ")";
    else
        command += " <" + Quoted(input.file.empty() ? std::string("/dev/null") : input.file.string());
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

#endif

}  // namespace

void PrintTo(const ProgramRun& run, std::ostream* out) {
    *out << "status " << run.status << "\n--- out:\n" << run.out << "--- err:\n" << run.err;
}

ProgramRun RunProgram(const std::filesystem::path& folder, const std::string& program,
                      const std::vector<std::string>& arguments, const StandardInput& input) {
    TempFolder streams;
    const int status = Run(folder, program, arguments, input, streams / "out", streams / "err");
    return {status, ReadStreamText(streams / "out"), ReadStreamText(streams / "err")};
}

#ifndef _WIN32

// Standard output and input are redirected in the command, so the shell's descriptor 2, put on the
// terminal after the fork, is the one stream that shows there.
ProgramRun RunOnTerminal(const std::filesystem::path& folder, const std::string& program,
                         const std::vector<std::string>& arguments) {
    TempFolder streams;
    int terminal = -1, side = -1;
    if (::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("no terminal");
    const std::string command =
        CommandLine(folder, program, arguments) + " >" + Quoted((streams / "out").string()) + " </dev/null";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(terminal);
        ::dup2(side, 2);
        ::close(side);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(side);
    // Reading goes on to the end before the wait below, as a program facing a full terminal would
    // block and never exit. The end can come because this process has closed its own copy of
    // `side`.
    std::string shown;
    char block[4096];
    // The terminal reads as ended (EIO) once the program has closed it.
    for (ssize_t got; (got = ::read(terminal, block, sizeof block)) > 0 || (got < 0 && errno == EINTR);)
        if (got > 0) shown.append(block, static_cast<std::size_t>(got));
    ::close(terminal);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    // The terminal turns each line end into "\r\n".
    for (auto at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at)) shown.erase(at, 1);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadStreamText(streams / "out"), shown};
}

#endif

}  // namespace test_support
