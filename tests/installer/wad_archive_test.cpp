/*
 * Tests the WAD directory reader, the directory writer and the linked list of entries that both
 * work on. The reading tests take an archive built by MakeWad, alter fields in it, write it to a
 * temporary folder and compare the listing or the exception text that ReadDirectory gives. The
 * writing tests go the other way: they fill a list, call WriteDirectory, append the data
 * themselves and expect the bytes MakeWad would build. An archive is a 4-byte count, 136 bytes per
 * entry and then the data, so the data of two entries starts at 276.
 */
#include "fixtures/bytes.h"
#include "fixtures/wad_file.h"
#include "installer/archive_entry.h"
#include "wad/archive_faults.h"
#include "wad/name_field.h"
#include "installer/wad_archive.h"
#include "platform/file_error.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixtures::MakeWad;
using fixtures::Pattern;
using fixtures::PutU32;
using fixtures::WadEntryAt;
using fixtures::WadOffsetAt;
using fixtures::WadSizeAt;
using installer::ArchiveEntry;
using installer::ArchiveEntryList;
using wad::DamagedArchive;
using wad::FieldText;
using wad::MakeNameField;
using installer::ReadDirectory;
using installer::WriteDirectory;
using platform::BinaryFile;
using test_support::Bytes;
using test_support::ReadAll;
using test_support::TempFolder;

namespace {

struct ReadEntry {
    std::string name;
    std::uint32_t offset;
    std::uint32_t size;
    bool operator==(const ReadEntry&) const = default;
};

// FieldText gives the name without its padding, so stray bytes behind the NUL don't show here; the
// reading test compares the whole field separately.
std::vector<ReadEntry> Listed(const ArchiveEntryList& entries) {
    std::vector<ReadEntry> out;
    for (const ArchiveEntry& e : entries) out.push_back({std::string(wad::FieldText(e.name)), e.offset, e.size});
    return out;
}

}  // namespace

TEST(ReadDirectory, TakesEachEntryAsWrittenAndLowersItsName) {
    TempFolder folder;
    struct Case {
        std::string label;
        Bytes archive;
        std::vector<ReadEntry> expected;
    };
    Bytes unordered = MakeWad({{"A", Pattern(10, 1)}, {"B", Pattern(20, 2)}, {"Bb", {}}});
    // Entries in reverse order of their data, one overlapping another, and
    // bytes no entry covers: a reader relies on offset and size alone.
    PutU32(unordered, WadOffsetAt(0), static_cast<std::uint32_t>(WadEntryAt(3)) + 20);
    // With three entries the data starts at 412: A has just moved to 432, B goes to 412 and Bb to
    // 417, where its 3 bytes lie inside B.
    PutU32(unordered, WadOffsetAt(1), static_cast<std::uint32_t>(WadEntryAt(3)));
    PutU32(unordered, WadOffsetAt(2), static_cast<std::uint32_t>(WadEntryAt(3)) + 5);
    PutU32(unordered, WadSizeAt(2), 3);
    Bytes junkAfterNul = MakeWad({{"Car.CT", Pattern(4, 3)}});
    // "Car.CT" takes bytes 0 to 5 and its NUL byte 6, so byte 7 is the first one the reader has to
    // drop.
    junkAfterNul[WadEntryAt(0) + 7] = 'X';
    // The slot after the last entry is where the data begins: 140 for one entry, 412 for three.
    const auto dataAt = [](std::size_t count) { return static_cast<std::uint32_t>(WadEntryAt(count)); };
    // In the packed case 300 bytes from 412 put both the empty entry and z.tex at 712. Names that
    // become equal once lowered stay two entries. 127 bytes is the longest name that leaves room
    // for a NUL in the 128-byte field.
    Case cases[] = {
        {"empty archive", MakeWad({}), {}},
        {"packed entries",
         MakeWad({{"Cars\\Car_Collision_Mesh.CT", Pattern(300, 1)}, {"empty", {}}, {"Z.TEX", Pattern(1, 2)}}),
         {{"cars\\car_collision_mesh.ct", dataAt(3), 300}, {"empty", dataAt(3) + 300, 0}, {"z.tex", dataAt(3) + 300, 1}}},
        {"unordered and overlapping", unordered,
         {{"a", dataAt(3) + 20, 10}, {"b", dataAt(3), 20}, {"bb", dataAt(3) + 5, 3}}},
        {"names differing in case only", MakeWad({{"Tex", {}}, {"TEX", {}}}), {{"tex", dataAt(2), 0}, {"tex", dataAt(2), 0}}},
        {"bytes after the NUL", junkAfterNul, {{"car.ct", dataAt(1), 4}}},
        {"127-byte name", MakeWad({{std::string(127, 'N'), {}}}), {{std::string(127, 'n'), dataAt(1), 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto path = folder.Write("case.wad", c.archive);
        auto file = BinaryFile::OpenRead(path);
        ArchiveEntryList entries;
        EXPECT_EQ(ReadDirectory(file, entries), c.expected.size());
        EXPECT_EQ(Listed(entries), c.expected);
        for (const ArchiveEntry& e : entries) {
            EXPECT_EQ(e.source, e.name);
            EXPECT_EQ(e.replace, 0);
            // The name field is the name and zeros, whatever followed its NUL.
            EXPECT_EQ(e.name, wad::MakeNameField(wad::FieldText(e.name)));
        }
    }
}

TEST(ReadDirectory, RefusesADamagedArchiveNamingTheFileAndTheEntry) {
    TempFolder folder;
    const Bytes good = MakeWad({{"first.bin", Pattern(8, 1)}, {"second.bin", Pattern(8, 2)}});
    struct Case {
        std::string label;
        Bytes archive;
        std::string problem;
    };
    // Changes a copy, so these cases start from the same sound archive of 276 + 2 * 8 = 292 bytes.
    auto with = [&](auto change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    // Entry 1 starts at 284, so size 9 ends at 293, one byte too far. In the last case 276 +
    // 4294967295 would wrap to 275 in 32 bits and seem to fit, so the sum needs a wider type. An
    // entry without a NUL can only be reported by its index.
    Case cases[] = {
        {"empty file", {}, "is too short for a WAD archive (0 bytes)"},
        {"three bytes", {1, 0, 0}, "is too short for a WAD archive (3 bytes)"},
        {"count past the end", with([](Bytes& b) { PutU32(b, 0, 3); }),
         "its directory of 3 entries runs past the end of the file (292 bytes)"},
        {"huge count", with([](Bytes& b) { PutU32(b, 0, 0xFFFFFFFF); }),
         "its directory of 4294967295 entries runs past the end of the file (292 bytes)"},
        {"name without NUL", with([](Bytes& b) { std::fill_n(b.begin() + WadEntryAt(1), 128, 'x'); }),
         "entry 1: its name field holds no NUL"},
        {"data past the end", with([](Bytes& b) { PutU32(b, WadSizeAt(1), 9); }),
         "entry 1 \"second.bin\": its data (offset 284, size 9) passes the end of the file (292 bytes)"},
        {"offset past the end", with([](Bytes& b) { PutU32(b, WadOffsetAt(0), 0xFFFFFFF0); }),
         "entry 0 \"first.bin\": its data (offset 4294967280, size 8) passes the end of the file (292 bytes)"},
        {"size wraps 32 bits", with([](Bytes& b) { PutU32(b, WadSizeAt(0), 0xFFFFFFFF); }),
         "entry 0 \"first.bin\": its data (offset 276, size 4294967295) passes the end of the file (292 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto path = folder.Write("Damaged.wad", c.archive);
        auto file = BinaryFile::OpenRead(path);
        ArchiveEntryList entries;
        try {
            ReadDirectory(file, entries);
            ADD_FAILURE() << "no error";
        } catch (const wad::DamagedArchive& e) {
            EXPECT_EQ(e.what(), path.string() + ": " + c.problem);
        }
    }
}

TEST(WriteDirectory, PacksTheDataInListOrderWithZeroPaddedNames) {
    TempFolder folder;
    // Data of four entries starts at 548, so a and b share that offset, and c and d share 553,
    // behind b's 5 bytes.
    struct Case {
        std::string label;
        std::vector<fixtures::WadEntry> entries;
    } cases[] = {
        {"no entries", {}},
        {"entries of size 0 share the next offset", {{"a", {}}, {"b", Pattern(5, 1)}, {"c", {}}, {"d", {}}}},
        {"several",
         {{"cars\\car.ct", Pattern(300, 1)}, {"x", Pattern(1, 2)}, {std::string(127, 'n'), Pattern(70, 3)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ArchiveEntryList entries;
        for (const auto& e : c.entries) {
            auto entry = std::make_unique<ArchiveEntry>();
            entry->name = wad::MakeNameField(e.name);
            // Source and offset hold values that must not reach the file: the writer has to work
            // out offsets from the sizes and the list order.
            entry->source = wad::MakeNameField("junk that is never written");
            entry->size = static_cast<std::uint32_t>(e.data.size());
            entry->offset = 12345;
            entries.Append(std::move(entry));
        }
        auto path = folder / "out.wad";
        {
            // WriteDirectory leaves the data to its caller, who must write it right behind the
            // directory in list order. The block ends the file's life before it is read back.
            auto out = BinaryFile::Create(path);
            WriteDirectory(out, entries, static_cast<std::uint32_t>(c.entries.size()));
            for (const auto& e : c.entries) out.Write(e.data.data(), e.data.size());
        }
        EXPECT_EQ(ReadAll(path), MakeWad(c.entries));
    }
}

TEST(WriteDirectory, RefusesDataPast4GiBBeforeWritingAnything) {
    TempFolder folder;
    ArchiveEntryList entries;
    // The sizes add up to 0xFFFFFFFF, which still fits in 32 bits, and so does the second offset.
    // Only with the 276 bytes in front does the data end past 4 GiB.
    for (std::uint32_t size : {0x80000000u, 0x7FFFFFFFu}) {
        auto entry = std::make_unique<ArchiveEntry>();
        entry->name = wad::MakeNameField("big");
        entry->size = size;
        entries.Append(std::move(entry));
    }
    auto path = folder / "out.wad";
    auto out = BinaryFile::Create(path);
    EXPECT_THROW(WriteDirectory(out, entries, 2), platform::FileError);
    // The check has to come before the first byte, so a refusal leaves no half-written directory.
    EXPECT_EQ(out.Length(), 0u);
}

// A sentinel without an entry starts the list, so last() of an empty list is the head itself.
// Append takes ownership of the entry and links it at the tail.
TEST(SentinelList, LinksAtTheTailAndFreesBackToTheSentinel) {
    ArchiveEntryList entries;
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(&entries.last(), &entries.head());
    for (const char* name : {"a", "b", "c"}) {
        auto entry = std::make_unique<ArchiveEntry>();
        entry->name = wad::MakeNameField(name);
        entries.Append(std::move(entry));
    }
    std::string forward, backward;
    for (const ArchiveEntry& e : entries) forward += wad::FieldText(e.name);
    // Going back, the head is the end mark; going forward, a null next is.
    for (ArchiveEntry* e = &entries.last(); e != &entries.head(); e = e->prev) backward += wad::FieldText(e->name);
    EXPECT_EQ(forward, "abc");
    EXPECT_EQ(backward, "cba");
    EXPECT_EQ(entries.head().prev, nullptr);
    EXPECT_EQ(wad::FieldText(entries.head().name), "");

    ArchiveEntryList more;
    // AppendAll has to move the nodes and empty the source, so that each node keeps a single
    // owner.
    for (int i = 0; i < 200000; ++i) more.Append(std::make_unique<ArchiveEntry>());
    entries.AppendAll(more);
    EXPECT_TRUE(more.empty());
    EXPECT_EQ(entries.last().next, nullptr);
    entries.Clear();  // a long list must not exhaust the stack
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(&entries.last(), &entries.head());
}
