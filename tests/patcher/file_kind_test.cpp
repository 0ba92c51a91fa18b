/*
 * Checks how a file's bytes and name decide its kind. A table of byte images goes through a
 * temporary file, and the executable and archive questions are both put to the same open file, so
 * a wrong yes from either one shows. Plain text is judged from bytes in memory, and kept copies
 * from the name alone. Several images start from a valid one and spoil a single property, which
 * ties the refusal to that property.
 */
#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "fixtures/wad_file.h"
#include "patcher/file_kind.h"
#include "platform/binary_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

using fixtures::Bytes;
using fixtures::Pattern;
using test_support::TempFolder;

// Only what no game file can be is told apart: anything near a kind but
// not plainly of it stays what a run may write into.
TEST(FileKind, TellsOnlyWhatAFilePlainlyIs) {
    const auto wad = [] { return fixtures::MakeWad({{"a.tex", Pattern(50, 1)}, {"b.tex", Pattern(30, 2)}}); };
    struct Case {
        const char* what;
        Bytes bytes;
        bool executable;
        // Empty when the file is not taken for an archive. An archive without entries gets this
        // too, not a count of 0.
        std::optional<std::uint32_t> wadEntries;
    };
    const std::vector<Case> cases = {
        {"an executable", fixtures::FakeExecutable(102, 4096), true, std::nullopt},
        {"MZ with the PE signature at the file's last four bytes",
         [] {
             Bytes b = Pattern(200, 3);
             fixtures::Put(b, 0, {'M', 'Z'});
             // 196 + 4 is 200, the length of the file, so the signature just fits; a bounds check
             // one byte too strict would refuse it.
             fixtures::PutU32(b, 0x3C, 196);
             fixtures::Put(b, 196, {'P', 'E', 0, 0});
             return b;
         }(),
         true, std::nullopt},
        {"MZ pointing past the end",
         [] {
             Bytes b = fixtures::FakeExecutable(102, 4096);
             // From 4093 only three of the 4096 bytes are left, one fewer than the signature
             // needs.
             fixtures::PutU32(b, 0x3C, 4093);
             return b;
         }(),
         false, std::nullopt},
        {"MZ without a PE signature",
         [] {
             Bytes b = fixtures::FakeExecutable(102, 4096);
             fixtures::Put(b, fixtures::kFakePeHeaderOffset, {'P', 'F', 0, 0});
             return b;
         }(),
         false, std::nullopt},
        {"too short for the PE offset", {'M', 'Z', 0, 0}, false, std::nullopt},
        {"an archive", wad(), false, 2u},
        {"an archive without entries", fixtures::MakeWad({}), false, std::nullopt},
        {"an archive with bytes after its last entry",
         [&] {
             Bytes b = wad();
             b.push_back(0);
             return b;
         }(),
         false, std::nullopt},
        {"an archive whose first data is not right after the directory",
         [&] {
             Bytes b = wad();
             // Offset up by one and size down from 50 to 49 leave the entry's end where it was, so
             // the one-byte gap is the only thing wrong.
             fixtures::PutU32(b, fixtures::WadOffsetAt(0), fixtures::GetU32(b, fixtures::WadOffsetAt(0)) + 1);
             fixtures::PutU32(b, fixtures::WadOffsetAt(0) + 4, 49);
             return b;
         }(),
         false, std::nullopt},
        {"a name field without its NUL",
         [&] {
             Bytes b = wad();
             fixtures::Put(b, 4, Bytes(128, 'n'));
             return b;
         }(),
         false, std::nullopt},
        // A save beginning with a small number: its "directory" fits, its data does not.
        {"a save that begins with 1", [] {
             Bytes b = fixtures::FakeSave();
             fixtures::PutU32(b, 0, 1);
             return b;
         }(),
         false, std::nullopt},
        {"a save", fixtures::FakeSave(), false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        auto file = platform::BinaryFile::OpenRead(folder.Write("file", c.bytes));
        EXPECT_EQ(patcher::IsWindowsExecutable(file), c.executable);
        EXPECT_EQ(patcher::WadArchiveEntries(file), c.wadEntries);
    }

    // The accepted text holds a lone 0xE9 as well as the pair 0xC3 0xA9, so text need not be valid
    // UTF-8. The explicit length 18 keeps the closing NUL in the string.
    struct Text {
        Bytes bytes;
        bool text;
    } texts[] = {
        {test_support::ToBytes("Liveries\r\n\tby me, \xE9t\xE9 2002 \xC3\xA9\n"), true},
        {test_support::ToBytes(std::string("text with one NUL\0", 18)), false},
        {test_support::ToBytes("a bell \a"), false},
        {test_support::ToBytes("a delete \x7F"), false},
        {{}, true},
    };
    for (const auto& t : texts) EXPECT_EQ(patcher::IsPlainText(t.bytes), t.text);

    for (const char* name : {"f1gstate.sav.bak", "GP4.EXE.ORIG", "cars.wad.new"})
        EXPECT_FALSE(patcher::KeptCopyEnding(name).empty()) << name;
    // An ending needs a name before it and must match whole: ".bak" has no name, and "my.bakery"
    // only starts like one.
    for (const char* name : {"f1gstate.sav", "GP4.exe", "backup.sav", ".bak", "my.bakery"})
        EXPECT_TRUE(patcher::KeptCopyEnding(name).empty()) << name;
}
