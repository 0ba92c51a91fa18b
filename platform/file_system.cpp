#include "platform/file_system.h"

#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/drive_letters.h"
#include "platform/file_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void RenamePath(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // A folder in the way is refused as "access denied"; say what is there.
        throw FileError(to, "cannot be replaced: " + DescribeSystemError(GetLastError(), to));
    }
#else
    if (std::rename(from.c_str(), to.c_str()) != 0) throw FileError(to, "cannot be replaced: " + DescribeErrno(errno));
#endif
}

void RemoveFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) throw FileError(path, "cannot be deleted: " + DescribeError(ec));
}

void SyncFolder([[maybe_unused]] const std::filesystem::path& folder) noexcept {
#ifndef _WIN32
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
#endif
}

void SyncFileSystem([[maybe_unused]] const std::filesystem::path& folder) {
#ifndef _WIN32
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::syncfs(fd);
    ::close(fd);
#endif
}

std::filesystem::path ExpandPath(const std::filesystem::path& path) {
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    if (ec) throw FileError(path, "cannot be expanded to a full path");
    return full;
}

namespace {

#ifdef _WIN32

// The entry of `folder` named `name`, spelled as the file system keeps it.
// The file system matches without regard to case itself, and gives the long
// name for a short one.
std::filesystem::path MatchComponent(const std::filesystem::path& folder, const std::string& name) {
    auto exact = folder / PathFromUtf8(name);
    if (name == "." || name == ".." || name.find_first_of("*?") != std::string::npos) return exact;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(exact.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return exact;
    FindClose(search);
    return folder / found.cFileName;
}

#else

// The entry of `folder` whose name equals `name` without regard to case; the
// exact name wins, then the first match in name order, so the choice is stable.
std::optional<std::filesystem::path> FindComponent(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    auto exact = folder / name;
    if (name == "." || name == ".." || std::filesystem::exists(std::filesystem::symlink_status(exact, ec)))
        return exact;
    std::vector<std::string> matches;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        auto candidate = it->path().filename().native();
        if (EqualIgnoringAsciiCase(candidate, name)) matches.push_back(candidate);
    }
    if (matches.empty()) return std::nullopt;
    return folder / *std::min_element(matches.begin(), matches.end());
}

// As FindComponent; a name that matches nothing as UTF-8 is also looked for
// as its Windows-1252 bytes, the way a folder unpacked byte for byte holds it.
std::filesystem::path MatchComponent(const std::filesystem::path& folder, const std::string& name) {
    if (auto found = FindComponent(folder, name)) return *found;
    if (const auto ansi = TryUtf8ToAnsi(name); ansi && *ansi != name)
        if (auto found = FindComponent(folder, *ansi)) return *found;
    return folder / name;
}

#endif

bool IsSeparator(std::string_view text, std::size_t at) {
    return at < text.size() && (text[at] == '\\' || text[at] == '/');
}

// The folder a path text starts from, and where its first component begins:
// a drive letter's folder (on Linux in the Wine prefix; a drive the prefix
// lacks stays a component, as written), a Windows share ("\\\\server\\share\\"),
// the root, or nothing for a relative text.
std::pair<std::filesystem::path, std::size_t> RootOf(std::string_view text) {
    if (StartsWithDriveLetter(text))
        if (auto root = DriveRoot(text[0])) return {*root, 2};
#ifdef _WIN32
    if (IsSeparator(text, 0) && IsSeparator(text, 1)) {
        std::string share = "\\\\";
        std::size_t at = 2;
        for (int part = 0; part < 2 && at < text.size(); ++part) {
            const std::size_t end = std::min(text.find_first_of("\\/", at), text.size());
            share.append(text.substr(at, end - at)).append("\\");
            at = end + 1;
        }
        return {PathFromUtf8(share), at};
    }
#endif
    if (IsSeparator(text, 0)) return {std::filesystem::path("/").make_preferred(), 1};
    return {{}, 0};
}

}  // namespace

bool IsRelativePathText(std::string_view text) { return RootOf(text).first.empty(); }

bool StartsWithDriveLetter(std::string_view text) {
    return text.size() >= 2 && text[1] == ':' && IsAsciiLetter(text[0]);
}

std::filesystem::path ResolveWindowsPath(std::string_view text, const std::filesystem::path& base) {
    auto [result, at] = RootOf(text);
    if (result.empty()) result = base;

    std::vector<std::string> components;
    while (at <= text.size()) {
        std::size_t end = text.find_first_of("\\/", at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) components.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }

    bool matching = true;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (matching) {
            result = MatchComponent(result, components[i]);
            // Only a folder has entries to match the next component against.
            std::error_code ec;
            matching = i + 1 < components.size() && std::filesystem::is_directory(result, ec);
        } else {
            result /= PathFromUtf8(components[i]);
        }
    }
    return result;
}

}  // namespace platform
