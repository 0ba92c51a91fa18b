/*
 * Serves small reads from a block of up to 4096 bytes in memory. ReadExact refills the block
 * through ReadOnce once it is used up, and Seek drops it only for a target outside it. The file's
 * own position stays at the end of the block, so a refill needs no seek.
 */
#include "platform/buffered_reader.h"

#include "platform/file_error.h"
#include "platform/le_fields.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
constexpr std::size_t kBlockSize = 4096;
}  // namespace

BufferedReader BufferedReader::OpenRead(const std::filesystem::path& path) {
    std::uint64_t length = 0;
    BinaryFile file = BinaryFile::OpenRead(path, length);
    return BufferedReader(std::move(file), length);
}

void BufferedReader::Seek(std::uint64_t offset) {
    // The block's end counts as inside: with 4096 bytes held from 0, offset 4096 sets at_ to 4096
    // and the next read refills.
    if (offset >= blockStart_ && offset <= blockStart_ + block_.size()) {
        at_ = static_cast<std::size_t>(offset - blockStart_);
        return;
    }
    file_.Seek(offset);
    block_.clear();
    blockStart_ = offset;
    at_ = 0;
}

void BufferedReader::ReadExact(void* data, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        if (at_ == block_.size()) {
            // Must come before the resize, which loses the old block's size.
            blockStart_ += block_.size();
            block_.resize(kBlockSize);
            block_.resize(file_.ReadOnce(block_.data(), block_.size()));
            at_ = 0;
            if (block_.empty()) throw FileError(file_.path(), "read past the end of the file");
        }
        const std::size_t n = std::min(size, block_.size() - at_);
        std::memcpy(out, block_.data() + at_, n);
        at_ += n;
        out += n;
        size -= n;
    }
}

std::uint16_t BufferedReader::ReadU16() { return ReadU16LE(*this); }

std::uint32_t BufferedReader::ReadU32() { return ReadU32LE(*this); }

}  // namespace platform
