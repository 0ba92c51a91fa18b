#pragma once

// Checked binary file access. Every failure throws platform::FileError with
// the file's path and the reason; nothing here returns an error code.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform {

class BinaryFile {
public:
    // Read-only; other programs may go on reading and writing the file.
    static BinaryFile OpenRead(const std::filesystem::path& path);
    // The same, with the file's length at the open, taken from the look at
    // the file that tells it is no folder rather than from a second one.
    static BinaryFile OpenRead(const std::filesystem::path& path, std::uint64_t& length);
    // Reading and writing; the file must exist and is not truncated.
    static BinaryFile OpenReadWrite(const std::filesystem::path& path);
    // Reading and writing; created, or emptied when it exists. Only for
    // files the caller owns outright (samples, fixtures): a run that changes
    // game files makes its files with CreateNew.
    static BinaryFile Create(const std::filesystem::path& path);
    // The process's standard output, for bytes (no text translation); its
    // path reads "standard output". It may be a pipe, which cannot seek.
    static BinaryFile StandardOutput();
    // The process's standard input as a file that can seek, its path
    // "standard input": the file itself when it is one, else a copy of all
    // it brings in a temporary file without a name, which goes with the
    // process however it ends.
    static BinaryFile StandardInput();
    // Reading and writing; a new file, never one that exists already, and
    // never through a link planted at `path` ("the file already exists").
    static BinaryFile CreateNew(const std::filesystem::path& path);

    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    ~BinaryFile();

    const std::filesystem::path& path() const { return path_; }

    std::uint64_t Length() const;
    std::uint64_t Position() const;
    void Seek(std::uint64_t offset);  // from the start of the file

    // Reads exactly `size` bytes or throws "read past the end of the file".
    void ReadExact(void* data, std::size_t size);
    // Reads up to `size` bytes; returns how many were read (0 at the end).
    std::size_t ReadSome(void* data, std::size_t size);
    // As ReadSome, but with one read of the system, which may return fewer
    // bytes than are left; 0 only at the end.
    std::size_t ReadOnce(void* data, std::size_t size);
    void Write(const void* data, std::size_t size);

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);

    // Pushes written data to the disk (fsync), so that a rename after it
    // never exposes a half-written file.
    void FlushToDisk();
    // Closes the file; a failure of the close is reported. The destructor
    // closes silently.
    void Close();

    // True once anything was written through this file.
    bool HasWritten() const { return written_; }

    int NativeHandle() const { return fd_; }

private:
    BinaryFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    [[noreturn]] void Fail(int error) const;

    std::filesystem::path path_;
    int fd_ = -1;
    bool written_ = false;
};

}  // namespace platform
