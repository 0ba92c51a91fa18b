/*
 * Prepares what goes into a test program and cleans up what comes out of it. Captured streams
 * become text with plain line ends, and sanitizer notes can be cut out of it; on Windows the
 * command line and the inheritable handles for a new process are made here too.
 */
#include "tests/support/program_streams.h"

#include "tests/support/temp_folder.h"

#include <string_view>

#ifdef _WIN32
#include "platform/code_page.h"

#include <stdexcept>
#endif

namespace test_support {

std::string ReadStreamText(const std::filesystem::path& path) {
    const Bytes bytes = ReadAll(path);
    std::string text(bytes.begin(), bytes.end());
#ifdef _WIN32
    // Just the "\r" of a "\r\n" pair goes; one standing alone stays in the text.
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
#endif
    return text;
}

std::string WithoutSanitizerNotes(std::string text) {
    static const std::string kNote = "WARNING: ASan is ignoring requested __asan_handle_no_return";
    static const std::string kAdvice[] = {"False positive error reports may follow\n",
                                          "For details see https://github.com/google/sanitizers/issues/189\n"};
    for (std::size_t line = 0; line < text.size();) {
        std::size_t end = text.find('\n', line);
        // `end` is the start of the next line, or the end of the text when the last line has no
        // "\n".
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view shown(text.data() + line, end - line);
        // "==PID==" first.
        const std::size_t afterPid = shown.starts_with("==") ? shown.find("==", 2) : std::string_view::npos;
        if (afterPid == std::string_view::npos || shown.substr(afterPid + 2, kNote.size()) != kNote) {
            line = end;
            continue;
        }
        // Each advice line goes only if it follows directly, in this order; a note without them is
        // removed alone.
        for (const std::string& advice : kAdvice)
            if (text.compare(end, advice.size(), advice) == 0) end += advice.size();
        // `line` stays where it is, because the text after the note has moved up to it.
        text.erase(line, end - line);
    }
    return text;
}

#ifdef _WIN32

namespace {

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
        // Backslashes count as escapes only before a quote: a\"b has one there, so 2 * 1 + 1 = 3
        // are written before the quote, while a\b keeps its single one.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

}  // namespace

std::wstring CommandLineOf(const std::wstring& program, const std::vector<std::string>& arguments) {
    std::wstring commandLine = Quoted(program);
    for (const auto& argument : arguments) commandLine += L" " + Quoted(platform::WideFromUtf8(argument));
    return commandLine;
}

HANDLE InheritedHandle(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
    return handle;
}

#endif

}  // namespace test_support
