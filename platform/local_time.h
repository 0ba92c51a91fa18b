#pragma once

// The times the tools keep in UTC, shown as this machine's clock shows
// them.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A time kept as "2024-05-01T17:03:12Z", in the machine's time zone to the
// minute: "2024-05-01 19:03" two hours east of Greenwich. None for a text
// that is not such a time.
std::optional<std::string> LocalTimeOfUtc(std::string_view utc);

}  // namespace platform
