#pragma once

#include "platform/binary_file.h"

#include <cstdint>

namespace platform {

// True when `size` bytes of `a` from `aOffset` equal those of `b` from
// `bOffset`. The bytes pass through a bounded buffer, so large ranges need
// no more memory than small ones. Throws FileError "read past the end of
// the file" when a range passes its file's end.
bool EqualBytes(BinaryFile& a, std::uint64_t aOffset, BinaryFile& b, std::uint64_t bOffset, std::uint64_t size);

}  // namespace platform
