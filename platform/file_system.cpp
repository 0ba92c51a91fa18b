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
    const bool regular = std::filesystem::is_regular_file(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory &&
        ec != std::errc::permission_denied && ec != std::errc::too_many_symbolic_link_levels &&
        ec != std::errc::filename_too_long)
        throw FileError(path, "cannot be looked at: " + DescribeError(ec));
    return regular;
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

// The names of `folder`'s entries; none for a folder that cannot be opened.
// One that fails part way throws FileError: a name it did not tell would be
// taken for one that is not there.
std::vector<std::string> ReadNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    if (ec) return names;
    for (; it != end; it.increment(ec)) {
#ifdef _WIN32
        names.push_back(Utf8FromPath(it->path().filename()));
#else
        names.push_back(it->path().filename().native());
#endif
    }
    if (ec) throw FileError(folder, "cannot be read: " + DescribeError(ec));
    return names;
}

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

// The entry of `names`, those of a folder, that equals `name` without
// regard to case: the exact name wins, then the first match in name order,
// so the choice is stable.
std::optional<std::string> FindName(const std::vector<std::string>& names, const std::string& name) {
    std::optional<std::string> found;
    for (const std::string& candidate : names) {
        if (candidate == name) return candidate;
        if (EqualIgnoringAsciiCase(candidate, name) && (!found || candidate < *found)) found = candidate;
    }
    return found;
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

std::filesystem::path NearestExistingFolder(std::string_view text) {
    if (text.empty()) return {};
    std::filesystem::path folder = ExpandPath(ResolveWindowsPath(text));
    for (;;) {
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec)) return folder;
        if (!folder.has_relative_path()) return {};
        folder = folder.parent_path();
    }
}

bool StartsWithDriveLetter(std::string_view text) {
    return text.size() >= 2 && text[1] == ':' && IsAsciiLetter(text[0]);
}

std::filesystem::path ResolveWindowsPath(std::string_view text, const std::filesystem::path& base) {
    return PathResolver().Resolve(text, base);
}

std::filesystem::path PathResolver::Match(const std::filesystem::path& folder, const std::string& name,
                                          [[maybe_unused]] bool listed) {
#ifdef _WIN32
    return MatchComponent(folder, name);
#else
    auto exact = folder / name;
    if (name == "." || name == "..") return exact;
    auto known = names_.find(folder);
    if (known == names_.end()) {
        // A name that is there as written needs no look at its folder's names.
        std::error_code ec;
        if (!listed && std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
        known = names_.emplace(folder, ReadNames(folder)).first;
    }
    if (auto found = FindName(known->second, name)) return folder / *found;
    // A folder unpacked byte for byte holds the Windows-1252 bytes of a name.
    if (const auto ansi = TryUtf8ToAnsi(name); ansi && *ansi != name)
        if (auto found = FindName(known->second, *ansi)) return folder / *found;
    return exact;
#endif
}

namespace {

// The components of `text` between separators, from `at` on; doubled
// separators give no empty component.
std::vector<std::string> ComponentsOf(std::string_view text, std::size_t at) {
    std::vector<std::string> components;
    while (at <= text.size()) {
        std::size_t end = text.find_first_of("\\/", at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) components.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return components;
}

}  // namespace

std::filesystem::path PathResolver::MatchComponents(std::filesystem::path result,
                                                    const std::vector<std::string>& components, bool listed) {
    bool matching = true;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (matching) {
            result = Match(result, components[i], listed);
            // Only a folder has entries to match the next component against.
            std::error_code ec;
            matching = i + 1 < components.size() && std::filesystem::is_directory(result, ec);
        } else {
            result /= PathFromUtf8(components[i]);
        }
    }
    return result;
}

std::filesystem::path PathResolver::Resolve(std::string_view text, const std::filesystem::path& base) {
    auto [root, at] = RootOf(text);
    if (root.empty()) root = base;
    return MatchComponents(root, ComponentsOf(text, at), false);
}

std::filesystem::path PathResolver::ResolveBelow(const std::filesystem::path& folder, std::string_view text) {
    return MatchComponents(folder, ComponentsOf(text, 0), true);
}

const std::vector<std::string>& PathResolver::NamesIn(const std::filesystem::path& folder) {
    auto known = names_.find(folder);
    if (known == names_.end()) known = names_.emplace(folder, ReadNames(folder)).first;
    return known->second;
}

std::filesystem::path PathResolver::Beside(const std::filesystem::path& file, std::string_view suffix) {
#ifdef _WIN32
    return Match(file.parent_path(), Utf8FromPath(file.filename()) + std::string(suffix), true);
#else
    // The name's own bytes, which need not be UTF-8.
    return Match(file.parent_path(), file.filename().native() + std::string(suffix), true);
#endif
}

}  // namespace platform
