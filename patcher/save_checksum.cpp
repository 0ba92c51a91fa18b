/*
 * Plans what the teams' tyre types change: the save codes in f1gstate.sav, the checksum that must
 * match them, and the brand name in GP4.exe. PatchSaveAndBrand plans the codes first and the
 * checksum after them, because ComputeSaveChecksum reads the save with the planned writes laid
 * over it. WriteSaveChecksum and SaveChecksum use the same computation but write to the file
 * directly, with no plan.
 */
#include "patcher/save_checksum.h"

#include "patcher/file_kind.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/le_fields.h"
#include "platform/rollback_journal.h"

#include <algorithm>
#include <array>

namespace patcher {

namespace {

// Sets only how much is read at a time; the checksum is the same for any size.
constexpr std::size_t kChecksumBlockSize = 2048;
constexpr std::uint16_t kSumAddend = 0x8065;
constexpr std::uint16_t kRotatingAddend = 0x8465;

// Needed besides the offset set's own length check, as the brand field is no part of ExeOffsets.
// For version 102 the file must hold 2374416 + 16 = 2374432 bytes.
void RequireBrandField(const std::filesystem::path& exePath, std::uint64_t length, std::uint32_t offset) {
    const std::uint64_t needed = std::uint64_t{offset} + kBrandFieldSize;
    if (length < needed)
        throw platform::FileError(exePath, "is too short for a GP4 executable (" + std::to_string(length) +
                                               " bytes, the tyre brand field needs " + std::to_string(needed) +
                                               "); nothing was written");
}

std::filesystem::path BrandExecutablePath(const std::string& gameFolder) {
    return platform::ResolveWindowsPath(gameFolder + "\\GP4.exe");
}

}  // namespace

std::string ShortSaveProblem(std::uint64_t length) {
    return "is too short for a GP4 save (" + std::to_string(length) + " bytes, at least " +
           std::to_string(kMinimumSaveLength) + " needed)";
}

// Every type has a code, even a number for which TyreBrand gives nothing.
std::uint32_t SaveCode(std::int32_t tyreType) { return tyreType == 0 ? kBridgestoneSaveCode : kOtherSaveCode; }

std::optional<std::string_view> TyreBrand(std::int32_t tyreType) {
    switch (tyreType) {
    case 0: return "bridgestone";
    case 1: return "michelin";
    case 2: return "mclaren";
    default: return std::nullopt;
    }
}

// Has no fallback, unlike ExeOffsetsFor: an unknown version still gets the base set's blocks but
// no brand.
std::optional<std::uint32_t> BrandFieldOffset(std::uint8_t gameExeVersion) {
    switch (gameExeVersion) {
    case 0: return 2352536;
    case 70: return 2353176;
    case 102: return 2374416;
    default: return std::nullopt;
    }
}

// With 4 bytes or fewer, nothing would be left to cover, and the subtraction of the checksum size
// could wrap. Five bytes leave one.
void RequireChecksumRoom(const platform::BinaryFile& save) {
    const std::uint64_t length = save.Length();
    if (length <= kSaveChecksumSize)
        throw platform::FileError(save.path(), "is too short to hold a checksum (" + std::to_string(length) +
                                                   " bytes, at least 5 needed)");
}

// The first byte starts both values; each later byte is added to the sum, and to the rotating
// value after that is turned left by 3 bits. For a 6-byte file starting 01 02, the sum is 3 and
// the rotating value 8 + 2 = 10, which the final addends make 0x8068 and 0x846F.
SaveChecksumValue ComputeSaveChecksum(platform::BinaryFile& save, const platform::InPlaceWrites* planned) {
    RequireChecksumRoom(save);
    // What the save will hold once the planned writes are made.
    const auto read = [&](std::uint64_t at, std::uint8_t* data, std::size_t size) {
        // Reads from the current position; `at` only tells LayOver where these bytes lie, so it
        // must advance in step with the reads.
        save.ReadExact(data, size);
        if (planned != nullptr) planned->LayOver(save.path(), at, std::span(data, size));
    };
    save.Seek(0);
    std::uint8_t first = 0;
    read(0, &first, 1);
    SaveChecksumValue value{first, first};
    // Bytes 1 to length - 5: all but the first and the checksum itself.
    std::uint64_t at = 1;
    const std::uint64_t end = save.Length() - kSaveChecksumSize;
    std::array<std::uint8_t, kChecksumBlockSize> block;
    while (at < end) {
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, block.size()));
        read(at, block.data(), take);
        for (std::size_t i = 0; i < take; ++i) {
            value.sum = static_cast<std::uint16_t>(value.sum + block[i]);
            // A 16-bit rotation: the cast drops the bits shifted out at the top, which the right
            // shift brings back at the bottom. 0x8000 becomes 0x0004 before the byte is added.
            value.rotating =
                static_cast<std::uint16_t>(((value.rotating << 3) | (value.rotating >> 13)) + block[i]);
        }
        at += take;
    }
    value.sum = static_cast<std::uint16_t>(value.sum + kSumAddend);
    value.rotating = static_cast<std::uint16_t>(value.rotating + kRotatingAddend);
    return value;
}

// Must be the last write planned for the save; a later one inside the covered bytes would leave
// this checksum out of date.
void PlanSaveChecksum(platform::BinaryFile& save, platform::InPlaceWrites& writes) {
    const SaveChecksumValue value = ComputeSaveChecksum(save, &writes);
    std::array<std::uint8_t, kSaveChecksumSize> checksum{};
    platform::StoreU16LE(&checksum[0], value.sum);
    platform::StoreU16LE(&checksum[2], value.rotating);
    writes.Write(save.path(), save.Length() - kSaveChecksumSize, checksum);
}

SaveChecksumValue WriteSaveChecksum(platform::BinaryFile& save) {
    const SaveChecksumValue value = ComputeSaveChecksum(save);
    save.Seek(save.Length() - kSaveChecksumSize);
    save.WriteU16(value.sum);
    save.WriteU16(value.rotating);
    return value;
}

// The two halves come back as one number, the sum in the low half: 0x8068 and 0x846F give
// 0x846F8068.
std::uint32_t SaveChecksum(const std::filesystem::path& path) {
    auto file = platform::BinaryFile::OpenReadWrite(path);
    const SaveChecksumValue value = WriteSaveChecksum(file);
    file.FlushToDisk();
    file.Close();
    return value.Packed();
}

void PatchSaveAndBrand(const std::string& gameFolder, const TeamSettings& settings, std::uint8_t gameExeVersion,
                       bool wholeWrite, platform::MessageSink& messages, platform::InPlaceWrites& writes) {
    const auto savePath = platform::ResolveWindowsPath(gameFolder + "\\f1gstate.sav");
    if (!platform::FileExists(savePath)) {
        if (wholeWrite) messages.Show(std::string(kSaveNotFoundMessage));
        return;
    }
    {
        auto save = platform::BinaryFile::OpenRead(savePath);
        RequireGameSave(save);
        const std::uint64_t length = save.Length();
        // Checked before anything is planned. The codes end at 96932 + 44 = 96976 and the checksum
        // takes 4 more, so at the minimum of 96980 they just do not overlap.
        if (length < kMinimumSaveLength) {
            messages.Show(platform::Utf8FromPath(savePath) + " " + ShortSaveProblem(length) +
                          ". Tyre brands won't be updated");
            return;
        }
        std::array<std::uint8_t, 4 * kTeamCount> codes{};
        for (std::size_t team = 0; team < kTeamCount; ++team)
            platform::StoreU32LE(&codes[4 * team], SaveCode(settings.TyreTypes[team]));
        // Has to precede PlanSaveChecksum, or the checksum would cover the old codes.
        writes.Write(savePath, kSaveCodeOffset, codes);
        PlanSaveChecksum(save, writes);
    }

    const auto exePath = BrandExecutablePath(gameFolder);
    // Opened as it is to be written, so that a brand executable that cannot
    // be ends the run whatever follows.
    auto exe = platform::BinaryFile::OpenReadWrite(exePath);
    // The save's writes are already in the plan. The two returns below keep them and skip only the
    // brand, while an exception drops the whole plan in PlanSettingsRun.
    const auto offset = BrandFieldOffset(gameExeVersion);
    if (!offset) {
        messages.Show(std::string(kUnknownVersionMessage));
        return;
    }
    // Index 1 is team 2, the only team whose type decides the brand.
    const std::int32_t team2Type = settings.TyreTypes[1];
    const auto brand = TyreBrand(team2Type);
    if (!brand) {
        // No brand to write: the field keeps the brand it has.
        messages.Show("Team 2's tyre type is " + std::to_string(team2Type) +
                      ", which names no tyre brand (0 bridgestone, 1 michelin, 2 mclaren). The tyre brand won't be "
                      "updated");
        return;
    }
    // Reached only when there is a brand to write, so the returns above skip these checks on the
    // file.
    RequireGameExecutable(exe);
    RequireBrandField(exePath, exe.Length(), *offset);
    // The full 16 bytes are written: "mclaren" is followed by nine zeros, which clear the rest of
    // a longer "bridgestone".
    std::array<std::uint8_t, kBrandFieldSize> field{};
    std::copy(brand->begin(), brand->end(), field.begin());
    writes.Write(exePath, *offset, field);
}

}  // namespace patcher
