/*
 * Checks a UTC text against one fixed pattern, turns its six numbers into seconds since 1970 and
 * prints that instant in the machine's time zone; a step that fails gives an empty result.
 */
#include "platform/local_time.h"

#include <cstdio>
#include <ctime>

namespace platform {

namespace {

// The digits of `text` from `at` on, `count` of them, as a number.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
    // The caller has checked the text's length, so no index runs past its end, and four digits at
    // most cannot overflow.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::string> LocalTimeOfUtc(std::string_view utc) {
    constexpr std::string_view kShape = "0000-00-00T00:00:00Z";
    if (utc.size() != kShape.size()) return std::nullopt;
    // Only separators are compared here: a 0 in the pattern lets any character through, and Digits
    // refuses the non-digits later.
    for (std::size_t i = 0; i < kShape.size(); ++i)
        if (kShape[i] != '0' && utc[i] != kShape[i]) return std::nullopt;
    const auto year = Digits(utc, 0, 4), month = Digits(utc, 5, 2), day = Digits(utc, 8, 2);
    const auto hour = Digits(utc, 11, 2), minute = Digits(utc, 14, 2), second = Digits(utc, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // With no year before 1970 the seconds cannot be negative, so -1 below can only mean failure.
    if (*year < 1970 || *month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
        *second > 60)
        return std::nullopt;

    std::tm fields{};
    fields.tm_year = *year - 1900;
    fields.tm_mon = *month - 1;
    fields.tm_mday = *day;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
#ifdef _WIN32
    const std::time_t when = _mkgmtime(&fields);
    std::tm local{};
    if (when == -1 || localtime_s(&local, &when) != 0) return std::nullopt;
#else
    const std::time_t when = timegm(&fields);
    std::tm local{};
    if (when == -1 || localtime_r(&when, &local) == nullptr) return std::nullopt;
#endif
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return std::string(text);
}

}  // namespace platform
