// The replacement on Windows, where a file another program holds open
// cannot be renamed over or deleted: what the game does to its own files
// while it runs.

#include "platform/file_commit.h"
#include "platform/folder_lock.h"
#include "platform/replace_file.h"

#include "platform/file_error.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#undef ReplaceFile

using platform::FileError;
using test_support::ListFolder;
using test_support::ReadAll;
using test_support::TempFolder;
using test_support::ToBytes;

namespace {

// The file open as another program opens it: others may read and write it,
// but not rename or delete it.
class HeldOpen {
public:
    explicit HeldOpen(const std::filesystem::path& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() { CloseHandle(handle_); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

platform::ContentWriter Writes(const std::string& text) {
    return [text](platform::BinaryFile& out) { out.Write(text.data(), text.size()); };
}

}  // namespace

// Held open, the archive or its backup is refused before anything is made
// beside it (a second name of it could not be removed again).
TEST(FileCommit, AFileHeldOpenElsewhereStopsTheRunAndNothingChanges) {
    struct Case {
        const char* held;
        std::string problem;
    } cases[] = {
        {"cars.wad", "the file is in use by another program; it and its backup are as they were"},
        {"cars.wad.bak", "the file is in use by another program; cars.wad and its backup are as they were"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        TempFolder folder;
        folder.Write("cars.wad", "old");
        folder.Write("cars.wad.bak", "older");
        try {
            const HeldOpen open(folder / c.held);
            ASSERT_TRUE(open.Open());
            const auto locks = platform::FolderLocks::Take({folder.path()}, "testing");
            platform::FileCommit commit(locks);
            commit.Stage({folder / "cars.wad", folder / "cars.wad.bak"}, Writes("new"));
            commit.Commit();
            ADD_FAILURE() << "replaced";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), folder / c.held);
            EXPECT_EQ(e.problem(), c.problem);
        }
        EXPECT_EQ(ReadAll(folder / "cars.wad"), ToBytes("old"));
        EXPECT_EQ(ReadAll(folder / "cars.wad.bak"), ToBytes("older"));
        EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"cars.wad", "cars.wad.bak"}));
    }
}

TEST(ReplaceFile, AFileHeldOpenElsewhereStaysAsItWas) {
    TempFolder folder;
    folder.Write("f1gstate.sav", "old");
    try {
        const HeldOpen open(folder / "f1gstate.sav");
        ASSERT_TRUE(open.Open());
        platform::ReplaceFile(folder / "f1gstate.sav", Writes("new"));
        ADD_FAILURE() << "replaced";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), folder / "f1gstate.sav");
        EXPECT_EQ(e.problem(), "the file is in use by another program; it is as it was");
    }
    EXPECT_EQ(ReadAll(folder / "f1gstate.sav"), ToBytes("old"));
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"f1gstate.sav"}));
}
