/*
 * Checks the checksum that closes a save, and the step that puts tyre codes into the save and a
 * brand name into the executable. The checksum is compared with worked endings and with a slow
 * byte-by-byte calculation. The patching step only plans its changes into a list of writes, which
 * the tests then carry out and compare with the bytes on disk. Expected saves are built with the
 * checksum function itself, so the patching tests rely on the checksum tests for its correctness.
 */
#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "patcher/save_checksum.h"
#include "platform/file_error.h"
#include "platform/le_fields.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::string_literals;
using fixtures::ByteWriter;
using patcher::PatchSaveAndBrand;
using patcher::SaveChecksum;
using patcher::TeamSettings;
using test_support::Bytes;
using test_support::ReadAll;
using test_support::RecordingSink;
using test_support::SameBytes;
using test_support::TempFolder;

// The last four bytes hold the result: first the plain sum, then the rotating one, each with its
// own constant added. For "abc" the sum is 97 + 98 + 99 = 0x126, and 0x126 + 0x8065 = 0x818B,
// stored as 8B 81. The rotating value goes 97, 776 + 98 = 874, 6992 + 99 = 0x1BB3, and 0x1BB3 +
// 0x8465 = 0xA018, stored as 18 A0.
TEST(SaveChecksum, WorkedExamplesAndBlockBoundaries) {
    // The two running values over a whole file, byte by byte, to check the
    // reads in blocks of 2048 against.
    auto byteByByte = [](const Bytes& file) {
        // The first byte seeds both values, so a file needs at least one byte ahead of its ending.
        std::uint16_t sum = file[0], rotating = file[0];
        // Stops before the last four bytes, whatever they hold. With five bytes the loop does not
        // run and the seed alone counts.
        for (std::size_t i = 1; i + 4 < file.size(); ++i) {
            sum = static_cast<std::uint16_t>(sum + file[i]);
            // Rotates left by three within 16 bits: the top three bits come back at the bottom,
            // and the cast drops what the shift pushed above bit 15.
            rotating = static_cast<std::uint16_t>(((rotating << 3) | (rotating >> 13)) + file[i]);
        }
        return ByteWriter().U16(static_cast<std::uint16_t>(sum + 0x8065)).U16(static_cast<std::uint16_t>(rotating + 0x8465)).bytes();
    };
    struct Case {
        const char* what;
        Bytes file;
        // Empty where the ending is taken from the byte-by-byte calculation. The block case has
        // 4102 bytes, 4098 of them covered: two blocks of 2048 and two bytes more, so values lost
        // between blocks would show.
        std::optional<Bytes> ending;
    } cases[] = {
        {"abc", {'a', 'b', 'c', 9, 9, 9, 9}, Bytes{0x8B, 0x81, 0x18, 0xA0}},
        {"ten zeros", Bytes(10, 0), Bytes{0x65, 0x80, 0x65, 0x84}},
        {"1 2 3 4, length 8", {1, 2, 3, 4, 0xAA, 0xBB, 0xCC, 0xDD}, Bytes{0x6F, 0x80, 0x01, 0x87}},
        {"five bytes", {7, 1, 1, 1, 1}, Bytes{0x6C, 0x80, 0x6C, 0x84}},
        {"block boundaries", fixtures::Pattern(2049 + 2048 + 5, 8), std::nullopt},
        {"a save", fixtures::FakeSave(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto path = folder.Write("f1gstate.sav", c.file);
        const Bytes ending = c.ending ? *c.ending : byteByByte(c.file);
        const std::uint32_t returned = SaveChecksum(path);
        // The returned number is the four stored bytes read as one little-endian value: 0xA018818B
        // for "abc", with the plain sum in the low half.
        EXPECT_EQ(returned, platform::LoadU32LE(ending.data()));
        Bytes expected = c.file;
        fixtures::Put(expected, expected.size() - 4, ending);
        EXPECT_TRUE(SameBytes(expected, ReadAll(path)));
        // The checksum does not cover itself: a second run gives the same bytes.
        EXPECT_EQ(SaveChecksum(path), returned);
        EXPECT_TRUE(SameBytes(expected, ReadAll(path)));
    }
}

TEST(SaveChecksum, FileTooShortForAChecksumIsRefusedUntouched) {
    // Four bytes would be all ending and nothing to sum; five is the shortest length the worked
    // examples accept.
    for (std::size_t length : {0u, 1u, 4u}) {
        TempFolder folder;
        const auto path = folder.Write("f1gstate.sav", Bytes(length, 1));
        EXPECT_THROW(SaveChecksum(path), platform::FileError) << length;
        EXPECT_EQ(ReadAll(path), Bytes(length, 1));
    }
}

namespace {

// Pads with zeros to the 16 bytes of the field, so nothing of a longer earlier brand remains. The
// brand must not exceed 16 characters, or the unsigned subtraction wraps round.
Bytes BrandField(const std::string& brand) {
    return ByteWriter().Raw(test_support::ToBytes(brand)).Repeat(16 - brand.size(), 0).bytes();
}

// Eleven codes of four bytes, 44 in all. Only type 0 gets the first code; 1, 2 and also 3 or 5
// share the second.
Bytes SaveCodes(const std::array<std::int32_t, 11>& types) {
    ByteWriter w;
    for (auto t : types) w.U32(t == 0 ? 0x03350335 : 0x03340334);
    return w.bytes();
}

// The save with its codes and a renewed checksum.
Bytes SaveAfter(const Bytes& before, const std::array<std::int32_t, 11>& types) {
    // The codes end at 96932 + 44 = 96976, and the four checksum bytes after them give 96980, the
    // shortest save accepted. The codes must go in first, since the checksum covers them.
    Bytes expected = before;
    fixtures::Put(expected, 96932, SaveCodes(types));
    TempFolder scratch;
    const auto path = scratch.Write("sum.sav", expected);
    SaveChecksum(path);
    return ReadAll(path);
}

}  // namespace

// The save codes, the renewed checksum and team 2's brand; without a save
// nothing is written and only a whole write says so; a save too short to
// hold its codes apart from its checksum is left alone with the brand.
TEST(PatchSaveAndBrand, WritesWhatTheSaveAndTheVersionAllow) {
    const std::string unknownTypeMessage =
        "Team 2's tyre type is 3, which names no tyre brand (0 bridgestone, 1 michelin, 2 mclaren). The tyre brand "
        "won't be updated";
    const std::string notFound =
        "F1gstate.sav file havn't been found. Tyre brands won't be updated\r\n\r\nYou have to run GP4 once to be able "
        "to update tyre brands.";
    // Stands for the save's path in a message.
    const std::string save = "{save}";
    using Brand = std::optional<std::pair<std::uint32_t, std::string>>;
    // The codes and the brand are decided separately: an unknown version or an unknown type for
    // team 2 drops the brand and shows a message, while the codes are still written. A missing or
    // short save drops both.
    struct Case {
        const char* what;
        std::uint8_t gameExeVersion;
        std::array<std::int32_t, 11> types;
        std::optional<std::size_t> saveLength;  // none: no save
        bool wholeWrite;
        bool codesWritten;
        Brand brand;
        std::vector<std::string> shown;
    };
    const std::size_t sample = fixtures::kSampleSaveLength;
    // The version picks the brand's offset in the executable and the second type picks its name;
    // the row with 2 in fourth place still expects michelin. A short save is reported after a
    // selective write as well, unlike a missing one.
    const std::vector<Case> cases = {
        {"all zeros, 102", 102, {}, sample, true, true, std::pair{2374416u, "bridgestone"s}, {}},
        {"all zeros, 0", 0, {}, sample, true, true, std::pair{2352536u, "bridgestone"s}, {}},
        {"team 2 michelin, 70", 70, {0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 5}, sample, true, true,
         std::pair{2353176u, "michelin"s}, {}},
        {"team 2 mclaren, 102", 102, {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}, sample, true, true,
         std::pair{2374416u, "mclaren"s}, {}},
        {"after a selective write too", 102, {0, 1}, sample, false, true, std::pair{2374416u, "michelin"s}, {}},
        {"unknown version", 5, {}, sample, true, true, std::nullopt,
         {"Sorry but you are using an unknown version of GP4"}},
        {"team 2 without a brand", 102, {0, 3}, sample, true, true, std::nullopt, {unknownTypeMessage}},
        {"the shortest save", 102, {}, 96980, true, true, std::pair{2374416u, "bridgestone"s}, {}},
        {"missing after a whole write", 102, {}, std::nullopt, true, false, std::nullopt, {notFound}},
        {"missing after a selective write", 102, {}, std::nullopt, false, false, std::nullopt, {}},
        {"one byte too short", 102, {}, 96979, true, false, std::nullopt,
         {save + " is too short for a GP4 save (96979 bytes, at least 96980 needed). Tyre brands won't be updated"}},
        {"empty", 102, {}, 0, false, false, std::nullopt,
         {save + " is too short for a GP4 save (0 bytes, at least 96980 needed). Tyre brands won't be updated"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const Bytes exeBefore = fixtures::FakeExecutable(c.gameExeVersion);
        const auto exe = folder.Write("GP4.exe", exeBefore);
        // Another case than the run asks for: the name is matched without regard to case.
        const auto savePath = folder / "F1gstate.sav";
        std::optional<Bytes> saveBefore;
        if (c.saveLength) {
            saveBefore = fixtures::FakeSave(*c.saveLength);
            folder.Write("F1gstate.sav", *saveBefore);
        }
        TeamSettings s;
        s.TyreTypes = c.types;
        RecordingSink messages;
        // Planning and writing are separate steps; the files change only when the collected writes
        // are carried out.
        platform::InPlaceWrites writes;
        PatchSaveAndBrand(folder.path().string() + "\\", s, c.gameExeVersion, c.wholeWrite, messages, writes);
        test_support::WriteAll(folder.path(), writes);
        std::vector<std::filesystem::path> written;
        // The lists are compared in order, so the save has to come before the executable.
        if (c.codesWritten) written.push_back(savePath);
        if (c.brand) written.push_back(exe);
        EXPECT_EQ(test_support::PlannedFiles(writes), written);
        if (saveBefore) {
            EXPECT_TRUE(SameBytes(c.codesWritten ? SaveAfter(*saveBefore, c.types) : *saveBefore, ReadAll(savePath)));
        } else {
            // A missing save must not be created by the attempt to patch it.
            EXPECT_FALSE(std::filesystem::exists(savePath));
        }
        Bytes exeExpected = exeBefore;
        if (c.brand) fixtures::Put(exeExpected, c.brand->first, BrandField(c.brand->second));
        EXPECT_TRUE(SameBytes(exeExpected, ReadAll(exe)));
        std::vector<std::string> shown = c.shown;
        // The temporary path is known only now. It is spelled as on disk, so the message has to
        // name the file found and not the spelling searched for.
        for (auto& text : shown)
            if (text.starts_with(save)) text.replace(0, save.size(), savePath.string());
        EXPECT_EQ(messages.shown, shown);
    }
}

// The brand field takes 16 bytes from 2374416, so it ends at 2374432; the second file stops one
// byte short of that.
TEST(PatchSaveAndBrand, BrandExecutableFailuresAreInputOutputErrors) {
    struct Case {
        const char* what;
        std::optional<std::size_t> exeLength;
        const char* problem;
    } cases[] = {
        {"missing GP4.exe", std::nullopt, "file not found"},
        {"GP4.exe ending inside the brand field", 2374431,
         "is too short for a GP4 executable (2374431 bytes, the tyre brand field needs 2374432); nothing was "
         "written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::optional<Bytes> exeBefore;
        if (c.exeLength) {
            exeBefore = fixtures::FakeExecutable(102, *c.exeLength);
            folder.Write("GP4.exe", *exeBefore);
        }
        // A complete save, whose codes could be written by themselves. Finding it unchanged shows
        // that the executable's failure holds back the save too.
        const Bytes saveBefore = fixtures::FakeSave();
        const auto save = folder.Write("f1gstate.sav", saveBefore);
        RecordingSink messages;
        try {
            platform::InPlaceWrites writes;
            PatchSaveAndBrand(folder.path().string() + "\\", TeamSettings{}, 102, true, messages, writes);
            test_support::WriteAll(folder.path(), writes);
            // Records the failure without leaving the test, so the files are still compared and
            // the next case still runs.
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            EXPECT_EQ(e.problem(), c.problem);
        }
        // Planned, and refused before anything was written.
        EXPECT_TRUE(SameBytes(saveBefore, ReadAll(save)));
        if (exeBefore) {
            EXPECT_TRUE(SameBytes(*exeBefore, ReadAll(folder / "GP4.exe")));
        }
    }
}
