#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// An input/output failure on one file. The text is what the user sees: the
// file's path and what went wrong ("file not found", "access denied",
// "read past the end of the file", ...).
class FileError : public std::runtime_error {
public:
    FileError(const std::filesystem::path& path, std::string_view problem);

    const std::filesystem::path& path() const { return path_; }
    const std::string& problem() const { return problem_; }

private:
    std::filesystem::path path_;
    std::string problem_;
};

// True when the system refused `error`'s file for lack of rights.
bool IsAccessDenied(const FileError& error);

// What a user can do about a change the system refused for lack of rights,
// in the terms of this system (a file open in another program is refused
// in the same words, so it is said as a condition).
std::string AccessDeniedAdvice();

// Text for an errno value in the words the tools use ("file not found", ...).
std::string DescribeErrno(int error);

// Text for an error of the standard library's file functions, in the same words.
std::string DescribeError(const std::error_code& error);

#ifdef _WIN32
// Text for a Windows error code (GetLastError) in the same words, else the
// system's own. An "access denied" for `path` says when it is a folder.
std::string DescribeSystemError(unsigned long error, const std::filesystem::path& path);
#endif

}  // namespace platform
