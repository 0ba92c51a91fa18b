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
};

// Reads text value `valueName` of `keyPath` ("SOFTWARE\...", a leading "\"
// allowed). On Windows the registry itself; elsewhere the machine hive of the
// Wine prefix.
MachineText ReadMachineText(std::string_view keyPath, std::string_view valueName);

}  // namespace platform
