#pragma once

// Wildcards as Windows matches names: "*" stands for any run of characters,
// "?" for any one, and letters match apart from ASCII case. The cost stays
// at most mask length times name length.

#include <string_view>

namespace platform {

// Whether the one name `name` ("cars.wad") matches `mask` ("*.wad").
bool MaskMatches(std::string_view mask, std::string_view name);

// Whether `path`, components with "\" or "/" between them as in an
// archive's entry names ("cars\williams.tex"), matches `mask`
// ("cars/*.tex"): a separator stands for either, and "*" and "?" stay
// within one component.
bool PathMaskMatches(std::string_view mask, std::string_view path);

}  // namespace platform
