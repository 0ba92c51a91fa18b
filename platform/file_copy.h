#pragma once

#include "platform/binary_file.h"

#include <cstdint>

namespace platform {

// Copies `size` bytes of `from`, starting at `offset` from its start, to the
// current position of `to`, which moves on by `size`. The bytes pass through
// the kernel, or through one small buffer where the kernel cannot copy
// between the two files, so the memory used does not follow `size`. Leaves
// the position of `from` undefined. Throws FileError on `from` with "read
// past the end of the file" when it ends before `size` bytes.
void CopyBytes(BinaryFile& from, std::uint64_t offset, std::uint64_t size, BinaryFile& to);

}  // namespace platform
