#include "platform/file_copy.h"

#include <algorithm>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Bounded, so that copying a huge entry needs no more memory than a small
// one. Plain reads and writes beat the kernel's in-place copy here: archive
// data seldom lies on page boundaries, which makes the kernel copy slow.
constexpr std::uint64_t kPieceSize = 1 << 20;

// Starts writing the piece just written to the disk, so that the flush that
// makes the file durable does not have to write all of it at the end. A
// pipe has no position and nothing to write back.
void StartWriteback(BinaryFile& to, std::size_t size) {
#ifdef SYNC_FILE_RANGE_WRITE
    const off_t end = ::lseek(to.NativeHandle(), 0, SEEK_CUR);
    if (end >= static_cast<off_t>(size))
        ::sync_file_range(to.NativeHandle(), end - static_cast<off_t>(size), static_cast<off_t>(size),
                          SYNC_FILE_RANGE_WRITE);
#else
    (void)to, (void)size;
#endif
}

}  // namespace

void CopyBytes(BinaryFile& from, std::uint64_t offset, std::uint64_t size, BinaryFile& to) {
    if (size == 0) return;
    from.Seek(offset);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min(size, kPieceSize)));
    while (size > 0) {
        auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        from.ReadExact(buffer.data(), piece);
        to.Write(buffer.data(), piece);
        size -= piece;
        StartWriteback(to, piece);
    }
}

}  // namespace platform
