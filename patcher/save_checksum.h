#pragma once

// The teams' tyre types reach the game as save codes in f1gstate.sav, whose
// checksum is then renewed, and as the tyre brand field of GP4.exe.

#include "patcher/team_settings.h"
#include "platform/message_sink.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class BinaryFile;
class InPlaceWrites;
}

namespace patcher {

inline constexpr std::uint32_t kSaveCodeOffset = 96932;
// The save code block and the checksum after it, apart: a shorter file
// cannot be a game save.
inline constexpr std::uint64_t kMinimumSaveLength = 96980;

// What is wrong with a save of `length` bytes, shorter than kMinimumSaveLength:
// "is too short for a GP4 save (...)".
std::string ShortSaveProblem(std::uint64_t length);
inline constexpr std::uint32_t kBridgestoneSaveCode = 0x03350335;  // tyre type 0
inline constexpr std::uint32_t kOtherSaveCode = 0x03340334;        // any other tyre type
inline constexpr std::size_t kBrandFieldSize = 16;

inline constexpr std::string_view kSaveNotFoundMessage =
    "F1gstate.sav file havn't been found. Tyre brands won't be updated\r\n\r\n"
    "You have to run GP4 once to be able to update tyre brands.";
inline constexpr std::string_view kUnknownVersionMessage = "Sorry but you are using an unknown version of GP4";

// The save code of one tyre type.
std::uint32_t SaveCode(std::int32_t tyreType);

// "bridgestone", "michelin" or "mclaren" for tyre types 0, 1 and 2.
std::optional<std::string_view> TyreBrand(std::int32_t tyreType);

// Offset of the brand field for version bytes 0, 70 and 102.
std::optional<std::uint32_t> BrandFieldOffset(std::uint8_t gameExeVersion);

// A save ends in its checksum, which does not cover itself.
inline constexpr std::uint64_t kSaveChecksumSize = 4;

// The last four bytes of a save: the sum, then the rotating value.
struct SaveChecksumValue {
    std::uint16_t sum = 0;
    std::uint16_t rotating = 0;

    // As one 32-bit little-endian number.
    std::uint32_t Packed() const { return sum | (std::uint32_t{rotating} << 16); }
    bool operator==(const SaveChecksumValue&) const = default;
};

// Throws platform::FileError when the open file is shorter than 5 bytes:
// its last four could not hold a checksum apart from what it covers.
void RequireChecksumRoom(const platform::BinaryFile& save);

// The checksum of everything but the last four bytes of the open file,
// read from its start in blocks of 2048 bytes, with the writes `planned` for
// it laid over what it holds; a file too short for one is refused as by
// RequireChecksumRoom. Nothing is written.
SaveChecksumValue ComputeSaveChecksum(platform::BinaryFile& save, const platform::InPlaceWrites* planned = nullptr);

// Plans in `writes` the checksum of the open save as the writes already
// planned for it leave it, in its last four bytes; refused as by
// RequireChecksumRoom.
void PlanSaveChecksum(platform::BinaryFile& save, platform::InPlaceWrites& writes);

// Writes the checksum of the open file into its last four bytes and
// returns it; refused as by RequireChecksumRoom.
SaveChecksumValue WriteSaveChecksum(platform::BinaryFile& save);

// Renews the checksum in the last four bytes of the file at `path`, flushes
// the file to the disk and returns the checksum as one 32-bit value. A file
// shorter than 5 bytes holds no checksum: platform::FileError, nothing
// written.
std::uint32_t SaveChecksum(const std::filesystem::path& path);

// Adds to `writes` the 11 save codes for gameFolder + "\f1gstate.sav", the
// checksum they give the save, and team 2's tyre brand for
// gameFolder + "\GP4.exe". Without a save nothing is planned (and only a
// whole write says so); a save too short gives a message and nothing more.
// A save that is plainly no save, or a brand executable that cannot be
// opened for writing, is no Windows executable or is too short for the
// brand field, throws platform::FileError.
void PatchSaveAndBrand(const std::string& gameFolder, const TeamSettings& settings, std::uint8_t gameExeVersion,
                       bool wholeWrite, platform::MessageSink& messages, platform::InPlaceWrites& writes);

}  // namespace patcher
