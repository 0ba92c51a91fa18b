#pragma once

// Read-only access to text values under HKEY_LOCAL_MACHINE. Keys are opened,
// never created or written.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The key under which the game records its folder, and the value that holds it.
inline constexpr std::string_view kGameInstallKey = "SOFTWARE\\Infogrames\\Grand Prix 4\\1.00\\Install Dir";
inline constexpr std::string_view kGameInstallValue = "Directory";

struct MachineText {
    bool keyOpened = false;            // false: the key does not open
    std::optional<std::string> value;  // empty: the key opened but has no such text value
    // Why the registry could not be read at all, naming its file (a damaged
    // or far too large registry file), for the caller to show; no key opens
    // then. Empty when it was read.
    std::string problem;
};

// Reads text value `valueName` of `keyPath` ("SOFTWARE\...", a leading "\"
// allowed). The 32-bit view of the registry is looked at first, then the
// 64-bit one (the same on 32-bit Windows); the first view in which the key opens gives the answer. Plain
// and expandable strings are text values, returned unexpanded and cut at the
// first NUL. On Windows this is the registry itself. Elsewhere it is the
// system.reg of the Wine prefix (WINEPREFIX, else ~/.wine), where the 32-bit
// view is the key below "Software\Wow6432Node"; texts come back as UTF-8, as
// native file names are. A missing prefix or file opens no key, and so does a
// damaged file, which the result's problem then names.
MachineText ReadMachineText(std::string_view keyPath, std::string_view valueName);

}  // namespace platform
