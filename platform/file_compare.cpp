/*
 * Compares two file ranges piece by piece, stopping at the first piece that differs.
 */
#include "platform/file_compare.h"

#include <algorithm>
#include <vector>

namespace platform {

bool EqualBytes(BinaryFile& a, std::uint64_t aOffset, BinaryFile& b, std::uint64_t bOffset, std::uint64_t size) {
    constexpr std::uint64_t kPiece = 1 << 20;
    std::vector<char> left(static_cast<std::size_t>(std::min(size, kPiece))), right(left.size());
    // One seek per file is enough, as each read goes on where the last ended; so `a` and `b` must
    // be separate objects.
    a.Seek(aOffset);
    b.Seek(bOffset);
    while (size > 0) {
        const auto piece = static_cast<std::size_t>(std::min(size, kPiece));
        a.ReadExact(left.data(), piece);
        b.ReadExact(right.data(), piece);
        if (!std::equal(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(piece), right.begin())) return false;
        size -= piece;
    }
    return true;
}

}  // namespace platform
