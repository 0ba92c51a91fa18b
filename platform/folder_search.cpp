#include "platform/folder_search.h"

#include "platform/file_system.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

bool MaskMatches(std::string_view mask, std::string_view name) {
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    if (mask.empty()) return name.empty();
    if (mask[0] == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (MaskMatches(mask.substr(1), name.substr(skip))) return true;
        return false;
    }
    if (name.empty()) return false;
    if (mask[0] != '?' && lower(mask[0]) != lower(name[0])) return false;
    return MaskMatches(mask.substr(1), name.substr(1));
}

}  // namespace

// First cut: matching and sorting; the platform issue refines it.
std::vector<FoundEntry> FindEntries(std::string_view pattern) {
    auto cut = pattern.find_last_of("\\/");
    std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    std::filesystem::path folder = cut == std::string_view::npos ? std::filesystem::path(".")
                                                                 : ResolveWindowsPath(pattern.substr(0, cut + 1));
    std::vector<FoundEntry> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = it->path().filename().string();
        if (MaskMatches(mask, name)) found.push_back({name, it->is_directory(ec)});
    }
    return found;
}

}  // namespace platform
