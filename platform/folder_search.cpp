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

std::vector<FoundEntry> FindEntries(std::string_view pattern, const std::filesystem::path& base) {
    const auto cut = pattern.find_last_of("\\/");
    const std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    std::filesystem::path folder = cut == std::string_view::npos ? base : ResolveWindowsPath(pattern.substr(0, cut + 1), base);
    // The working folder itself: its entries are named as a user names them there.
    const bool workingFolder = folder.empty();
    if (workingFolder) folder = ".";

    std::vector<FoundEntry> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = Utf8FromPath(it->path().filename());
        if (!MaskMatches(mask, name)) continue;
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        found.push_back({std::move(name), isFolder, workingFolder ? it->path().filename() : it->path()});
    }
    std::sort(found.begin(), found.end(), ComesBefore);
    return found;
}

#ifdef _WIN32
namespace {

// A name the folder's list can answer for: ASCII, no short-name tilde, no
// stream, wildcard or end that the system reads otherwise.
bool ListCanAnswer(std::string_view name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 || c == '~' || c == ':' || c == '*' || c == '?';
    });
}

// Whether the system may take the ASCII name `name` for `entry`, a name
// with letters beyond ASCII, whose case it folds as well.
bool MayMatch(std::string_view name, const std::wstring& entry) {
    if (entry.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (entry[i] < 0x80 && LowerAscii(static_cast<char>(entry[i])) != LowerAscii(name[i])) return false;
    return true;
}

}  // namespace
#endif

FolderFiles::FolderFiles(std::string folder, std::filesystem::path base)
    : folder_(std::move(folder)), base_(std::move(base)) {
    std::filesystem::path native = ResolveWindowsPath(folder_, base_);
    if (native.empty()) native = ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
#ifdef _WIN32
        // Wine looks a missing name up by reading the whole folder, so each
        // miss costs as much as this one read.
        std::wstring name = it->path().filename().native();
        if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; }))
            foldedNames_.insert(LowerAsciiText(std::string(name.begin(), name.end())));
        else
            wideNames_.push_back(std::move(name));
#else
        foldedNames_.insert(LowerAsciiText(it->path().filename().native()));
#endif
    }
#ifdef _WIN32
    listed_ = !ec;
#endif
}

bool FolderFiles::HoldsFile(std::string_view name) const {
#ifdef _WIN32
    if (listed_ && ListCanAnswer(name) && !foldedNames_.contains(LowerAsciiText(name)) &&
        std::none_of(wideNames_.begin(), wideNames_.end(),
                     [name](const std::wstring& entry) { return MayMatch(name, entry); }))
        return false;
#else
    // What ResolveWindowsPath could match: the name as UTF-8, or as the
    // Windows-1252 bytes a folder unpacked byte for byte holds.
    const std::optional<std::string> ansi = TryUtf8ToAnsi(name);
    if (!foldedNames_.contains(LowerAsciiText(name)) && !(ansi && foldedNames_.contains(LowerAsciiText(*ansi))))
        return false;
#endif
    return FileExists(ResolveWindowsPath(folder_ + std::string(name), base_));
}

}  // namespace platform
