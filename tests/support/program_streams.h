#pragma once

// What the tests that start programs share: how a caught stream reads back,
// and on Windows how a program's command line and its standard handles are
// made.

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace test_support {

// What a stream held, with the "\r\n" that the C runtime writes on Windows
// for each line end read back as "\n".
std::string ReadStreamText(const std::filesystem::path& path);

// A program's standard error without what AddressSanitizer says of its own
// accord when an interrupt ends the program from its signal handler
// ("==123==WARNING: ASan is ignoring requested __asan_handle_no_return: ..."
// and its two lines of advice), which no build but the sanitizers' writes.
std::string WithoutSanitizerNotes(std::string text);

#ifdef _WIN32
// The program and its arguments as one command line that the C runtime
// splits again into the same words.
std::wstring CommandLineOf(const std::wstring& program, const std::vector<std::string>& arguments);

// `path` opened as a handle the started program inherits.
HANDLE InheritedHandle(const std::filesystem::path& path, DWORD access, DWORD disposition);
#endif

}  // namespace test_support
