/*
 * Finds the folder behind a drive letter, unchecked on Windows and elsewhere only if it exists.
 */
#include "platform/drive_letters.h"

#include "platform/ascii_case.h"
#include "platform/wine_prefix.h"

#include <string>
#include <system_error>

namespace platform {

std::optional<std::filesystem::path> DriveRoot(char letter) {
    if (!IsAsciiLetter(letter)) return std::nullopt;
#ifdef _WIN32
    // The backslash matters: "C:" alone would mean the current folder of that drive.
    return std::filesystem::path(std::string{letter, ':', '\\'});
#else
    auto prefix = WinePrefixFolder();
    if (!prefix) return std::nullopt;
    // Wine names its drive links in lower case.
    const char lower = LowerAscii(letter);
    std::error_code ec;
    auto link = *prefix / "dosdevices" / std::string{lower, ':'};
    // A dangling link counts as missing.
    if (std::filesystem::is_directory(link, ec)) return link;
    if (lower == 'c' && std::filesystem::is_directory(*prefix / "drive_c", ec)) return *prefix / "drive_c";
    return std::nullopt;
#endif
}

}  // namespace platform
