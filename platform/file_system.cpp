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
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void RenamePath(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw FileError(to, "cannot be replaced (Windows error " + std::to_string(GetLastError()) + ")");
#else
    if (std::rename(from.c_str(), to.c_str()) != 0) throw FileError(to, "cannot be replaced: " + DescribeErrno(errno));
#endif
}

void RemoveFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) throw FileError(path, "cannot be deleted: " + DescribeErrno(ec.value()));
}

std::filesystem::path ExpandPath(const std::filesystem::path& path) {
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    if (ec) throw FileError(path, "cannot be expanded to a full path");
    return full;
}

namespace {

#ifndef _WIN32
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

}  // namespace

bool StartsWithDriveLetter(std::string_view text) {
    return text.size() >= 2 && text[1] == ':' && IsAsciiLetter(text[0]);
}

std::filesystem::path ResolveWindowsPath(std::string_view text) {
#ifdef _WIN32
    return PathFromUtf8(text);
#else
    std::filesystem::path result;
    std::size_t at = 0;
    if (StartsWithDriveLetter(text)) {
        if (auto root = DriveRoot(text[0])) {
            result = *root;
            at = 2;
        }
    }
    if (at == 0 && !text.empty() && (text[0] == '\\' || text[0] == '/')) result = "/";

    std::vector<std::string> components;
    while (at <= text.size()) {
        std::size_t end = text.find_first_of("\\/", at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) components.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }

    bool matching = true;
    for (const auto& name : components) {
        if (matching) {
            result = MatchComponent(result, name);
            std::error_code ec;
            matching = std::filesystem::is_directory(result, ec);
        } else {
            result /= name;
        }
    }
    return result;
#endif
}

}  // namespace platform
