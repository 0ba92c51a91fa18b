/*
 * Picks the Wine prefix folder from the environment at each call; a variable set but empty counts
 * as missing.
 */
#include "platform/wine_prefix.h"

#include <cstdlib>

namespace platform {

std::optional<std::filesystem::path> WinePrefixFolder() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return std::filesystem::path(prefix);
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".wine";
    return std::nullopt;
}

}  // namespace platform
