#pragma once

// Whether a standard stream is a terminal, so that progress is drawn only
// where somebody watches it.

#include <cstdio>

namespace platform {

bool IsTerminal(std::FILE* stream);

}  // namespace platform
