#include "platform/drive_letters.h"

#include "platform/wine_prefix.h"

#include <cctype>
#include <string>
#include <system_error>

namespace platform {

std::optional<std::filesystem::path> DriveRoot(char letter) {
    if (!std::isalpha(static_cast<unsigned char>(letter))) return std::nullopt;
#ifdef _WIN32
    return std::filesystem::path(std::string{letter, ':', '\\'});
#else
    auto prefix = WinePrefixFolder();
    if (!prefix) return std::nullopt;
    // Wine names its drive links in lower case.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    std::error_code ec;
    auto link = *prefix / "dosdevices" / std::string{lower, ':'};
    if (std::filesystem::is_directory(link, ec)) return link;
    if (lower == 'c' && std::filesystem::is_directory(*prefix / "drive_c", ec)) return *prefix / "drive_c";
    return std::nullopt;
#endif
}

}  // namespace platform
