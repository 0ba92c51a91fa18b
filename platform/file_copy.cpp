#include "platform/file_copy.h"

#include <algorithm>
#include <chrono>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Bounded, so that copying a huge entry needs no more memory than a small
// one. Plain reads and writes beat the kernel's in-place copy here: archive
// data seldom lies on page boundaries, which makes the kernel copy slow.
constexpr std::uint64_t kPieceSize = 1 << 20;

// How often the writeback looks for more written data when it found none.
constexpr auto kWritebackPause = std::chrono::milliseconds(2);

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
    }
}

#ifdef SYNC_FILE_RANGE_WRITE

void StartWriteback(const BinaryFile& file) {
    // A pipe, such as standard output, has nothing to write back.
    (void)::sync_file_range(file.NativeHandle(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

BackgroundWriteback::BackgroundWriteback(const BinaryFile& file)
    : fd_(file.NativeHandle()), thread_([this] { Run(); }) {}

BackgroundWriteback::~BackgroundWriteback() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundWriteback::Run() {
    off_t sent = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        lock.unlock();
        // The file's length is how far it has been written. A failure here
        // only leaves more for the flush, which reports it.
        struct stat info {};
        const bool grown = ::fstat(fd_, &info) == 0 && info.st_size > sent;
        if (grown) {
            ::sync_file_range(fd_, sent, info.st_size - sent, SYNC_FILE_RANGE_WRITE);
            sent = info.st_size;
        }
        lock.lock();
        if (!grown) wake_.wait_for(lock, kWritebackPause, [this] { return stop_; });
    }
}

#else

void StartWriteback(const BinaryFile&) {}

BackgroundWriteback::BackgroundWriteback(const BinaryFile& file) : fd_(file.NativeHandle()) {}

BackgroundWriteback::~BackgroundWriteback() = default;

void BackgroundWriteback::Run() {}

#endif

}  // namespace platform
