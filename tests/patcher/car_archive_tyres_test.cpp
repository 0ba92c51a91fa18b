/*
 * Tests that PatchTyrePositions finds the mesh entry in the car archive of a folder and puts four
 * 12-byte tyre records into its data. The function collects its changes in an InPlaceWrites, which
 * WriteAll then carries out, so a test can look at the plan, the messages and the file on disk.
 * There are three outcomes: the entry is patched in silence, it is absent or unusable and one
 * message says so, or the archive itself can't be read and a FileError reaches the caller.
 */
#include "fixtures/bytes.h"
#include "fixtures/wad_file.h"
#include "patcher/car_archive_tyres.h"
#include "platform/file_error.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::string_literals;
using fixtures::MakeWad;
using fixtures::Pattern;
using patcher::PatchTyrePositions;
using patcher::TeamSettings;
using test_support::Bytes;
using test_support::ReadAll;
using test_support::RecordingSink;
using test_support::SameBytes;
using test_support::TempFolder;

namespace {

// Cuts one 48-byte pattern into four records, record k being bytes 12k to 12k + 11, so a swapped
// or shifted record shows up when files are compared.
TeamSettings WithTyres() {
    TeamSettings s;
    const Bytes p = Pattern(48, 4);
    for (std::size_t k = 0; k < 4; ++k) std::copy_n(p.begin() + 12 * k, 12, s.TyrePositions[k].begin());
    return s;
}

// The 4-byte count and 136 bytes per entry come before the data: 140 for one entry, 276 for two.
std::size_t DataStart(std::size_t entries) { return 4 + 136 * entries; }

}  // namespace

TEST(PatchTyrePositions, PatchesTheFirstEntryEndingInDotCt) {
    // 204 bytes is the least the patch accepts, as the last record takes bytes 192 to 203.
    const Bytes mesh = Pattern(204, 1);
    struct Case {
        const char* what;
        Bytes wad;
        std::optional<std::size_t> meshAt;  // where the patched entry's data begins
    };
    // The two names with a NUL inside show that the ending is sought at the end of the field's
    // used bytes, not before the first NUL: "d.ct" behind a NUL matches, and "xy" behind the real
    // ending spoils the match. The s suffix keeps these NULs, where a plain literal would be cut
    // at the first. 125 + 3 characters fill the 128-byte field, and case counts. A pad of 724
    // bytes puts the mesh at 1000.
    const std::vector<Case> cases = {
        {"mesh as the last entry", MakeWad({{"a.tex", Pattern(10, 2)}, {"car_collision_mesh.ct", mesh}}),
         DataStart(2) + 10},
        {"only the first of two", MakeWad({{"first.ct", mesh}, {"second.ct", mesh}}), DataStart(2)},
        {"data at 1000", MakeWad({{"pad", Pattern(1000 - DataStart(2), 3)}, {"car_collision_mesh.ct", mesh}}), 1000},
        {"bytes after a NUL count", MakeWad({{"abc\0d.ct"s, mesh}}), DataStart(1)},
        {"the bare ending", MakeWad({{".ct", mesh}}), DataStart(1)},
        {"a full field without NUL", MakeWad({{std::string(125, 'm') + ".ct", mesh}}), DataStart(1)},
        {"upper-case ending", MakeWad({{"mesh.CT", mesh}}), std::nullopt},
        {"bytes after the ending", MakeWad({{"car_collision_mesh.ct\0xy"s, mesh}}), std::nullopt},
        {"name shorter than the ending", MakeWad({{"ct", mesh}}), std::nullopt},
        {"no entries", MakeWad({}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto wad = folder.Write("cars.wad", c.wad);
        const TeamSettings s = WithTyres();
        RecordingSink messages;
        platform::InPlaceWrites writes;
        PatchTyrePositions(folder.path().string() + "\\", s, messages, writes);
        // Carries out the plan; the comparison with the disk below needs this to come first.
        test_support::WriteAll(folder.path(), writes);
        const Bytes expected = c.meshAt ? test_support::WithTyreRecords(c.wad, *c.meshAt, s) : c.wad;
        EXPECT_EQ(test_support::PlannedFiles(writes),
                  c.meshAt ? std::vector<std::filesystem::path>{wad} : std::vector<std::filesystem::path>{});
        if (c.meshAt) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            EXPECT_EQ(messages.shown, std::vector<std::string>{
                                          "Impossible to find car_collision_mesh.ct in the wad.\r\n\r\nTyre Positions "
                                          "won't be updated."});
        }
        EXPECT_TRUE(SameBytes(expected, ReadAll(wad)));
    }
}

TEST(PatchTyrePositions, RecordsLandAtTheirOffsetsInTheEntry) {
    TempFolder folder;
    const Bytes before = MakeWad({{"pad", Pattern(1000 - DataStart(2), 3)}, {"car_collision_mesh.ct", Pattern(300, 5)}});
    // The archive must be found under this spelling too, even where file names are case-sensitive.
    const auto wad = folder.Write("Cars.WAD", before);
    RecordingSink messages;
    platform::InPlaceWrites writes;
    PatchTyrePositions(folder.path().string() + "\\", WithTyres(), messages, writes);
    test_support::WriteAll(folder.path(), writes);
    const Bytes after = ReadAll(wad);
    const Bytes tyres = Pattern(48, 4);
    // Offsets 84, 108, 168 and 192 within the entry, whose data starts at 1000. They are spelled
    // out here without WithTyreRecords, so a mistake in that helper can't hide one in the patch.
    const std::size_t landsAt[] = {1084, 1108, 1168, 1192};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t at = landsAt[k];
        EXPECT_EQ(Bytes(after.begin() + at, after.begin() + at + 12), Bytes(tyres.begin() + 12 * k, tyres.begin() + 12 * (k + 1)));
    }
    // The records overwrite bytes in place, so the archive keeps its length.
    EXPECT_EQ(after.size(), before.size());
}

// An entry that cannot take all four records is left alone with a message;
// the run goes on.
TEST(PatchTyrePositions, EntryTooShortOrPastTheEndIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<Bytes()> wad;
        const char* problem;
    };
    // The cut archive has 343 bytes where the entry needs 140 + 204 = 344. An offset of 275 is
    // refused although the first record would land at 359, behind the directory: what counts is
    // where the data starts. From 0xFFFFFF00, 300 bytes more would wrap to 44 in 32 bits and look
    // harmless.
    const std::vector<Case> cases = {
        {"203 bytes of data", [] { return MakeWad({{"car_collision_mesh.ct", Pattern(203, 1)}}); },
         "its data holds 203 bytes, fewer than the 204 that the tyre positions need"},
        {"data past the end",
         [] {
             Bytes w = MakeWad({{"car_collision_mesh.ct", Pattern(204, 1)}});
             w.resize(w.size() - 1);
             return w;
         },
         "its data (204 bytes at offset 140) runs past the end of "},
        // Records written there would land on the names of the directory.
        {"data starting in the directory",
         [] {
             Bytes w = MakeWad({{"car_collision_mesh.ct", Pattern(300, 1)}, {"b.tex", Pattern(300, 2)}});
             fixtures::PutU32(w, fixtures::WadOffsetAt(0), 0);
             return w;
         },
         "its data (at offset 0) starts inside the archive's header and directory, which end at offset 276"},
        {"data starting at the last byte of the directory",
         [] {
             Bytes w = MakeWad({{"car_collision_mesh.ct", Pattern(300, 1)}, {"b.tex", Pattern(300, 2)}});
             fixtures::PutU32(w, fixtures::WadOffsetAt(0), 275);
             return w;
         },
         "its data (at offset 275) starts inside the archive's header and directory, which end at offset 276"},
        {"offset far past the end",
         [] {
             Bytes w = MakeWad({{"car_collision_mesh.ct", Pattern(300, 1)}});
             fixtures::PutU32(w, fixtures::WadOffsetAt(0), 0xFFFFFF00u);
             return w;
         },
         "its data (300 bytes at offset 4294967040) runs past the end of "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const Bytes before = c.wad();
        const auto wad = folder.Write("cars.wad", before);
        RecordingSink messages;
        platform::InPlaceWrites writes;
        PatchTyrePositions(folder.path().string() + "\\", WithTyres(), messages, writes);
        test_support::WriteAll(folder.path(), writes);
        EXPECT_TRUE(writes.empty());
        // Stops the test on a wrong count, because the lines below index the first message.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].rfind("Impossible to update car_collision_mesh.ct in the wad: ", 0), 0u) << messages.shown[0];
        // Two of the problem texts break off after "the end of", so the middle is only searched
        // for, while the start and the end of the message are exact.
        EXPECT_NE(messages.shown[0].find(c.problem), std::string::npos) << messages.shown[0];
        EXPECT_TRUE(messages.shown[0].ends_with(".\r\n\r\nTyre Positions won't be updated."));
        EXPECT_TRUE(SameBytes(before, ReadAll(wad)));
    }
}

TEST(PatchTyrePositions, MissingArchiveOrShortDirectoryIsAnInputOutputError) {
    struct Case {
        const char* what;
        std::optional<Bytes> wad;
        const char* problem;
    };
    Bytes cut = MakeWad({{"a.tex", Pattern(10, 1)}});
    fixtures::PutU32(cut, 0, 3);
    // The cut archive has 150 bytes, but its count of 3 asks for a directory of 412. Its one entry
    // doesn't match, so the search goes on to the second and runs out of file.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "file not found"},
        {"count beyond the directory", cut, "read past the end of the file"},
        {"no count", Bytes{1, 0}, "read past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        if (c.wad) folder.Write("cars.wad", *c.wad);
        RecordingSink messages;
        try {
            platform::InPlaceWrites writes;
            PatchTyrePositions(folder.path().string() + "\\", WithTyres(), messages, writes);
            test_support::WriteAll(folder.path(), writes);
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            EXPECT_EQ(e.problem(), c.problem);
        }
        // An error of this kind travels as an exception alone: no message may come with it, and an
        // archive that exists must stay unchanged.
        EXPECT_TRUE(messages.shown.empty());
        if (c.wad) {
            EXPECT_TRUE(SameBytes(*c.wad, ReadAll(folder / "cars.wad")));
        }
    }
}
