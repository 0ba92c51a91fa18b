#include "tests/cli/gp4mod_runner.h"

#include "tests/support/temp_folder.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include <stdexcept>
#else
#include <cstdlib>
#include <sys/wait.h>
#endif

namespace test_support {

namespace {

// What a stream held, with the "\r\n" that the C runtime writes on Windows
// for each line end read back as "\n".
std::string ReadText(const std::filesystem::path& path) {
    Bytes bytes = ReadAll(path);
    std::string text(bytes.begin(), bytes.end());
#ifdef _WIN32
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
#endif
    return text;
}

#ifdef _WIN32

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

// One word of a command line as the C runtime splits it again: in quotes,
// with the backslashes before a quote, and before the closing one, doubled.
std::wstring Quoted(const std::wstring& word) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

HANDLE Inherited(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
    return handle;
}

int Run(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
        const std::filesystem::path& out, const std::filesystem::path& err) {
    const std::wstring program = Wide(GP4MOD);
    std::wstring commandLine = Quoted(program);
    for (const auto& argument : arguments) commandLine += L" " + Quoted(Wide(argument));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inherited("NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = Inherited(out, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = Inherited(err, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.c_str(), &startup, &process);
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    const BOOL exited = GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exited ? static_cast<int>(status) : -1;
}

#else

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int Run(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
        const std::filesystem::path& out, const std::filesystem::path& err) {
    std::string command = "cd " + Quoted(folder.string()) + " && " + Quoted(GP4MOD);
    for (const auto& argument : arguments) command += " " + Quoted(argument);
    command += " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) + " </dev/null";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

#endif

}  // namespace

void PrintTo(const Gp4modRun& run, std::ostream* out) {
    *out << "status " << run.status << "\n--- out:\n" << run.out << "--- err:\n" << run.err;
}

Gp4modRun RunGp4mod(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    TempFolder streams;
    const int status = Run(folder, arguments, streams / "out", streams / "err");
    return {status, ReadText(streams / "out"), ReadText(streams / "err")};
}

namespace {

// Each "@" and the path after it, up to a space, colon, quote, bracket or
// line end, as the system spells it, with each "\\" doubled for JSON.
std::string SpelledAtFolder(std::string text, const std::filesystem::path& folder, bool json) {
    for (auto at = text.find('@'); at != std::string::npos;) {
        const auto end = std::min(text.find_first_of(" :\"()\n", at + 1), text.size());
        std::string spelled;
        for (char c : folder.string() + text.substr(at + 1, end - at - 1)) {
            if (c == '/') c = static_cast<char>(std::filesystem::path::preferred_separator);
            spelled += json && c == '\\' ? std::string("\\\\") : std::string(1, c);
        }
        text.replace(at, end - at, spelled);
        at = text.find('@', at + spelled.size());
    }
    return text;
}

}  // namespace

std::string AtFolder(const std::string& text, const std::filesystem::path& folder) {
    return SpelledAtFolder(text, folder, false);
}

std::string AtFolderInJson(const std::string& text, const std::filesystem::path& folder) {
    return SpelledAtFolder(text, folder, true);
}

}  // namespace test_support
