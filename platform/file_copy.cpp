#include "platform/file_copy.h"

#include "platform/file_error.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr std::uint64_t kBufferSize = 1 << 20;

void CopyThroughBuffer(BinaryFile& from, std::uint64_t offset, std::uint64_t size, BinaryFile& to) {
    if (size == 0) return;
    from.Seek(offset);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min(size, kBufferSize)));
    while (size > 0) {
        auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        from.ReadExact(buffer.data(), piece);
        to.Write(buffer.data(), piece);
        size -= piece;
    }
}

}  // namespace

void CopyBytes(BinaryFile& from, std::uint64_t offset, std::uint64_t size, BinaryFile& to) {
#ifndef _WIN32
    loff_t at = static_cast<loff_t>(offset);
    while (size > 0) {
        auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 30));
        ssize_t copied = ::copy_file_range(from.NativeHandle(), &at, to.NativeHandle(), nullptr, piece, 0);
        if (copied > 0) {
            size -= static_cast<std::uint64_t>(copied);
            continue;
        }
        if (copied == 0) throw FileError(from.path(), "read past the end of the file");
        int error = errno;
        if (error == EINTR) continue;
        if (error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF)
            break;  // not between these two files: go on through the buffer
        bool writing = error == ENOSPC || error == EFBIG || error == EDQUOT;
        throw FileError(writing ? to.path() : from.path(), DescribeErrno(error));
    }
    offset = static_cast<std::uint64_t>(at);
#endif
    CopyThroughBuffer(from, offset, size, to);
}

}  // namespace platform
