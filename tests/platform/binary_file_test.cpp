/*
 * Checks that binary files are read and written as little-endian fields at a moving position, and
 * that failures carry the file's path and a plain reason. Each test lays a file in a temporary
 * folder of its own, opens it through BinaryFile or BufferedReader and compares fields, lengths or
 * the bytes found on disk afterwards. Files that were written are closed or destroyed before they
 * are read back. Both readers go through one helper for a read past the end, so they must report
 * it in the same words.
 */
#include "platform/binary_file.h"
#include "platform/buffered_reader.h"
#include "platform/file_error.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using platform::BinaryFile;
using platform::FileError;
using test_support::Bytes;
using test_support::ReadAll;
using test_support::TempFolder;

namespace {

// A read of two bytes more than `file` has left fails, naming `path`.
template <typename File>
void ExpectReadPastTheEnd(File& file, const std::filesystem::path& path) {
    try {
        file.ReadU16();
        // FAIL returns from this helper only; the calling test goes on.
        FAIL() << "read past the end went unnoticed";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.problem(), "read past the end of the file");
    }
}

}  // namespace

TEST(BinaryFile, ReadsFieldsLittleEndianAndStopsAtTheEnd) {
    TempFolder folder;
    auto path = folder.Write("f.bin", Bytes{0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB});
    auto file = BinaryFile::OpenRead(path);
    EXPECT_EQ(file.Length(), 7u);
    EXPECT_EQ(file.ReadU16(), 0x1234);
    EXPECT_EQ(file.ReadU32(), 0x12345678u);
    EXPECT_EQ(file.Position(), 6u);
    // One byte, 0xAB, is left at position 6 of 7: a two-byte read must fail rather than give half
    // a value.
    ExpectReadPastTheEnd(file, path);
}

TEST(BinaryFile, LengthsPast2And4GiBAreWhole) {
    TempFolder folder;
    // 3 GiB is negative in a signed 32-bit integer, and 4 GiB + 1 cut to 32 bits would be 1.
    for (const std::uint64_t length : {std::uint64_t{3} << 30, (std::uint64_t{1} << 32) + 1}) {
        SCOPED_TRACE(length);
        const auto path = folder.Write("big.bin", Bytes{});
        // Sparse: no data is written.
        std::filesystem::resize_file(path, length);
        EXPECT_EQ(BinaryFile::OpenRead(path).Length(), length);
    }
}

TEST(BinaryFile, ReadWriteKeepsTheRestOfTheFile) {
    TempFolder folder;
    auto path = folder.Write("f.bin", Bytes{1, 2, 3, 4, 5, 6});
    {
        auto file = BinaryFile::OpenReadWrite(path);
        file.Seek(2);
        // The low byte goes first: 0xAA lands at offset 2 and 0xBB at offset 3.
        file.WriteU16(0xBBAA);
        file.Close();
    }
    EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 0xAA, 0xBB, 5, 6}));
}

TEST(BinaryFile, CreateEmptiesAnExistingFile) {
    TempFolder folder;
    auto path = folder.Write("f.bin", Bytes{1, 2, 3});
    {
        auto file = BinaryFile::Create(path);
        file.WriteU32(7);
        file.FlushToDisk();
    }
    EXPECT_EQ(ReadAll(path), (Bytes{7, 0, 0, 0}));
}

TEST(BinaryFile, OpeningFailuresNameTheFileAndTheReason) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::filesystem::path path;
        bool readWrite;
        const char* problem;
    } cases[] = {
        {"missing file", folder / "none.bin", false, "file not found"},
        {"missing file for writing", folder / "none.bin", true, "file not found"},
        {"missing folder", folder / "none" / "x.bin", false, "file not found"},
        {"a folder", folder.path(), false, "is a folder, not a file"},
        {"no name at all", "", true, "file not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.readWrite ? BinaryFile::OpenReadWrite(c.path) : BinaryFile::OpenRead(c.path);
            FAIL() << "opened";
        } catch (const FileError& e) {
            EXPECT_EQ(e.problem(), c.problem);
            // An empty path has no text to show, so the message puts a phrase in its place.
            const std::string shown = c.path.empty() ? "(no file name given)" : c.path.string();
            EXPECT_EQ(std::string(e.what()), shown + ": " + c.problem);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "none.bin")) << "an open for writing created the file";
}

TEST(BufferedReader, FieldsAcrossBlocksAndSeeksReadAsTheFileHoldsThem) {
    TempFolder folder;
    // Longer than a block, so that fields straddle one's end.
    Bytes bytes(10000);
    // i * 7 alone repeats every 256 bytes; adding i / 256 makes byte 256 a 1 where byte 0 is 0, so
    // data taken from the wrong block shows.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const auto path = folder.Write("f.bin", bytes);
    auto u16At = [&](std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); };
    auto file = platform::BufferedReader::OpenRead(path);
    EXPECT_EQ(file.Length(), bytes.size());
    file.Seek(4095);
    EXPECT_EQ(file.ReadU16(), u16At(4095));
    file.Seek(2);  // back inside the block read
    EXPECT_EQ(file.ReadU16(), u16At(2));
    file.Seek(9000);
    EXPECT_EQ(file.ReadU16(), u16At(9000));
    // The 1000 bytes run from 8190 to 9189, across 8192 and over the field just read at 9000.
    file.Seek(8190);  // before the block read last
    Bytes middle(1000);
    file.ReadExact(middle.data(), middle.size());
    EXPECT_EQ(middle, Bytes(bytes.begin() + 8190, bytes.begin() + 9190));
}

TEST(BufferedReader, AReadPastTheEndNamesTheFile) {
    TempFolder folder;
    const auto path = folder.Write("f.bin", Bytes{1, 2, 3});
    // One byte left, none left, and a position beyond the end. Seek stands outside the helper's
    // try, so it must accept all three and leave the error to the read.
    for (const std::uint64_t seek : {std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{50}}) {
        SCOPED_TRACE(seek);
        auto file = platform::BufferedReader::OpenRead(path);
        file.Seek(seek);
        ExpectReadPastTheEnd(file, path);
    }
}
