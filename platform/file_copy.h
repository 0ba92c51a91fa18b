#pragma once

#include "platform/binary_file.h"

#include <cstdint>

namespace platform {

// Copies `size` bytes of `from`, starting at `offset` from its start, to the
// current position of `to`, which moves on by `size`. The bytes pass through
// one buffer of a few MiB at most, so the memory used does not follow
// `size`; the copied bytes start going to the disk as they are written.
// Leaves the position of `from` after the copied range. Throws FileError on
// `from` with "read past the end of the file" when it ends first.
void CopyBytes(BinaryFile& from, std::uint64_t offset, std::uint64_t size, BinaryFile& to);

}  // namespace platform
