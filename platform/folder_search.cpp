#include "platform/folder_search.h"

#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/wildcard.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace platform {

namespace {

// Without regard to case first; names that differ only in case then stand in
// byte order, so "A.car" comes before "a.car" and the order never varies.
bool ComesBefore(const FoundEntry& a, const FoundEntry& b) {
    if (LessIgnoringAsciiCase(a.name, b.name)) return true;
    if (LessIgnoringAsciiCase(b.name, a.name)) return false;
    return a.name < b.name;
}

}  // namespace

std::vector<FoundEntry> FindEntries(std::string_view pattern) {
    const auto cut = pattern.find_last_of("\\/");
    const std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    std::filesystem::path folder =
        cut == std::string_view::npos ? std::filesystem::path(".") : ResolveWindowsPath(pattern.substr(0, cut + 1));
    if (folder.empty()) folder = ".";

    std::vector<FoundEntry> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = Utf8FromPath(it->path().filename());
        if (!MaskMatches(mask, name)) continue;
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        // In the working folder, named as a user names it there.
        found.push_back({std::move(name), isFolder, cut == std::string_view::npos ? it->path().filename() : it->path()});
    }
    std::sort(found.begin(), found.end(), ComesBefore);
    return found;
}

FolderFiles::FolderFiles(std::string folder) : folder_(std::move(folder)) {
#ifndef _WIN32
    const std::filesystem::path native = folder_.empty() ? std::filesystem::path(".") : ResolveWindowsPath(folder_);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec))
        foldedNames_.insert(LowerAsciiText(it->path().filename().native()));
#endif
}

bool FolderFiles::HoldsFile(std::string_view name) const {
#ifndef _WIN32
    // What ResolveWindowsPath could match: the name as UTF-8, or as the
    // Windows-1252 bytes a folder unpacked byte for byte holds.
    const std::optional<std::string> ansi = TryUtf8ToAnsi(name);
    if (!foldedNames_.contains(LowerAsciiText(name)) && !(ansi && foldedNames_.contains(LowerAsciiText(*ansi))))
        return false;
#endif
    return FileExists(ResolveWindowsPath(folder_ + std::string(name)));
}

}  // namespace platform
