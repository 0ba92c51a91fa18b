#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using platform::BinaryFile;
using platform::FileError;
using test_support::Bytes;
using test_support::ReadAll;
using test_support::TempFolder;

TEST(BinaryFile, ReadsFieldsLittleEndianAndStopsAtTheEnd) {
    TempFolder folder;
    auto path = folder.Write("f.bin", Bytes{0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB});
    auto file = BinaryFile::OpenRead(path);
    EXPECT_EQ(file.Length(), 7u);
    EXPECT_EQ(file.ReadU16(), 0x1234);
    EXPECT_EQ(file.ReadU32(), 0x12345678u);
    EXPECT_EQ(file.Position(), 6u);
    try {
        file.ReadU16();
        FAIL() << "read past the end went unnoticed";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.problem(), "read past the end of the file");
    }
}

TEST(BinaryFile, LengthsPast2And4GiBAreWhole) {
    TempFolder folder;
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
            const std::string shown = c.path.empty() ? "(no file name given)" : c.path.string();
            EXPECT_EQ(std::string(e.what()), shown + ": " + c.problem);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "none.bin")) << "an open for writing created the file";
}
