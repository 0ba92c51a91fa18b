#pragma once

// Reads a text value out of a registry hive file as Wine writes it (the
// "system.reg" of a prefix, which holds HKEY_LOCAL_MACHINE).

#include "platform/registry.h"

#include <string>
#include <string_view>

namespace platform {

struct HiveLookup {
    MachineText found;
    std::string damage;  // empty for a sound hive; else "line N: what is wrong", and no key opens
};

// Looks up text value `valueName` ("" for the default value) of the key
// `keyPath` ("Software\...", relative to the hive's root) in `hiveText`.
// Key paths and value names match without regard to ASCII case. Plain and
// expandable strings are text values, in quotes or as hex bytes; their text
// is UTF-8, cut at the first NUL, and "%...%" is not expanded. Every line of
// the hive is checked, so a damaged file opens no key at all.
HiveLookup LookUpWineHive(std::string_view hiveText, std::string_view keyPath, std::string_view valueName);

}  // namespace platform
