#pragma once

#include "platform/binary_file.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace platform {

// Copies `size` bytes of `from`, starting at `offset` from its start, to the
// current position of `to`, which moves on by `size`. The bytes pass through
// one buffer of a few MiB at most, so the memory used does not follow
// `size`. Leaves the position of `from` after the copied range. Throws
// FileError on `from` with "read past the end of the file" when it ends
// first.
void CopyBytes(BinaryFile& from, std::uint64_t offset, std::uint64_t size, BinaryFile& to);

// Starts sending what has been written to `file` on to the disk, so that a
// flush later, of the file or of the whole file system, has less left to
// do; the disk works while the program goes on, though the call may wait
// while the disk's queue is full. Does nothing where the system has no such
// call (Windows).
void StartWriteback(const BinaryFile& file);

// While it lives, what has been written to `file`, which is written front
// to back, is sent on to the disk by a thread of its own, so that the flush
// that makes the file durable finds little left to write. On the writer's
// own thread that would stall each write until the disk took the one before;
// on its own thread the disk works while the next data is copied. Does
// nothing where the system has no such call (Windows).
class BackgroundWriteback {
public:
    explicit BackgroundWriteback(const BinaryFile& file);
    ~BackgroundWriteback();
    BackgroundWriteback(const BackgroundWriteback&) = delete;
    BackgroundWriteback& operator=(const BackgroundWriteback&) = delete;

private:
    void Run();

    int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace platform
