#include "platform/wildcard.h"

#include "platform/ascii_case.h"

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// With `components`, separators match each other only, and a "*" never
// takes one: it is tried again only within the component it stands in.
bool Matches(std::string_view mask, std::string_view name, bool components) {
    const auto separator = [components](char c) { return components && IsSeparator(c); };
    std::size_t m = 0, n = 0;
    // Where the last "*" stood, and the name position it is tried from next.
    std::size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starAt = m++;
            resumeAt = n;
        } else if (m < mask.size() && separator(mask[m]) && separator(name[n])) {
            ++m;
            ++n;
            starAt = std::string_view::npos;
        } else if (m < mask.size() && !separator(mask[m]) && !separator(name[n]) &&
                   (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starAt != std::string_view::npos && !separator(name[resumeAt])) {
            m = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

bool MaskMatches(std::string_view mask, std::string_view name) { return Matches(mask, name, false); }

bool PathMaskMatches(std::string_view mask, std::string_view path) { return Matches(mask, path, true); }

}  // namespace platform
