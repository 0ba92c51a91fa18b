/*
 * Judges names by their components, split at either separator. LeavesFolder refuses a rooted name,
 * a drive letter or a ".." component; NameComponents keeps the parts that can build a path.
 */
#include "installer/contained_name.h"

#include "platform/file_system.h"

namespace installer {

namespace {

// Every component between separators, empty ones included.
std::vector<std::string_view> SplitAtSeparators(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    // With <=, a trailing separator still yields its last, empty part: "a\" gives "a" and "", and
    // an empty name gives one empty part.
    while (at <= name.size()) {
        std::size_t end = name.find_first_of("\\/", at);
        if (end == std::string_view::npos) end = name.size();
        parts.push_back(name.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

}  // namespace

bool LeavesFolder(std::string_view name) {
    if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return true;
    if (platform::StartsWithDriveLetter(name)) return true;
    for (std::string_view part : SplitAtSeparators(name))
        if (part == "..") return true;
    return false;
}

std::vector<std::string> NameComponents(std::string_view name) {
    std::vector<std::string> components;
    for (std::string_view part : SplitAtSeparators(name))
        if (!part.empty() && part != ".") components.emplace_back(part);
    return components;
}

}  // namespace installer
