#include "platform/drive_letters.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

namespace platform {

namespace {

std::optional<std::filesystem::path> WinePrefix() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return std::filesystem::path(prefix);
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".wine";
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> DriveRoot(char letter) {
    if (!std::isalpha(static_cast<unsigned char>(letter))) return std::nullopt;
#ifdef _WIN32
    return std::filesystem::path(std::string{letter, ':', '\\'});
#else
    auto prefix = WinePrefix();
    if (!prefix) return std::nullopt;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    std::error_code ec;
    auto link = *prefix / "dosdevices" / std::string{lower, ':'};
    if (std::filesystem::is_directory(link, ec)) return link;
    if (lower == 'c' && std::filesystem::is_directory(*prefix / "drive_c", ec)) return *prefix / "drive_c";
    return std::nullopt;
#endif
}

}  // namespace platform
