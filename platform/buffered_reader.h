#pragma once

// Reading a file of many small fields: the file is read a block at a time
// and the fields are taken from the block, so that a field costs no call to
// the system of its own. The checks and errors are BinaryFile's.

#include "platform/binary_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

class BufferedReader {
public:
    static BufferedReader OpenRead(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return file_.path(); }
    // The file's length when it was opened.
    std::uint64_t Length() const { return length_; }
    void Seek(std::uint64_t offset);  // from the start of the file

    // Reads exactly `size` bytes or throws "read past the end of the file".
    void ReadExact(void* data, std::size_t size);
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();

    // Closes the file; a failure of the close is reported.
    void Close() { file_.Close(); }

private:
    BufferedReader(BinaryFile file, std::uint64_t length) : file_(std::move(file)), length_(length) {}

    BinaryFile file_;
    std::uint64_t length_;
    std::vector<std::uint8_t> block_;
    std::uint64_t blockStart_ = 0;  // where in the file block_ begins
    std::size_t at_ = 0;            // the next byte of block_ to read
};

}  // namespace platform
