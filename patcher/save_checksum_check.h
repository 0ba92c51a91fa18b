#pragma once

// Checking and renewing the checksum of a save (f1gstate.sav) on its own,
// for modders who edit saves by hand.

#include <cstdint>
#include <filesystem>

namespace patcher {

// The last four bytes of a save: the sum, then the rotating value.
struct SaveChecksumValue {
    std::uint16_t sum = 0;
    std::uint16_t rotating = 0;

    // As one 32-bit little-endian number.
    std::uint32_t Packed() const { return sum | (std::uint32_t{rotating} << 16); }
    bool operator==(const SaveChecksumValue&) const = default;
};

// The checksum the save holds in its last four bytes.
SaveChecksumValue StoredSaveChecksum(const std::filesystem::path& save);

// The checksum of everything but the last four bytes. Nothing is written.
SaveChecksumValue ComputeSaveChecksum(const std::filesystem::path& save);

// Renews the checksum the way the patch run does, but through a copy
// beside the save that is complete and flushed before it takes the save's
// name. Returns the new checksum.
SaveChecksumValue FixSaveChecksum(const std::filesystem::path& save);

}  // namespace patcher
