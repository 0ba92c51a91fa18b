#include "patcher/save_checksum_check.h"

#include "patcher/save_checksum.h"
#include "platform/binary_file.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/replace_file.h"

#include <algorithm>
#include <array>
#include <string>

namespace patcher {

namespace {

constexpr std::uint64_t kChecksumSize = 4;
constexpr std::size_t kBlockSize = 2048;

platform::BinaryFile OpenSave(const std::filesystem::path& save) {
    auto file = platform::BinaryFile::OpenRead(save);
    const std::uint64_t length = file.Length();
    if (length <= kChecksumSize)
        throw platform::FileError(save, "is too short to hold a checksum (" + std::to_string(length) +
                                            " bytes, at least 5 needed)");
    return file;
}

SaveChecksumValue FromPacked(std::uint32_t packed) {
    return {static_cast<std::uint16_t>(packed), static_cast<std::uint16_t>(packed >> 16)};
}

}  // namespace

SaveChecksumValue StoredSaveChecksum(const std::filesystem::path& save) {
    auto file = OpenSave(save);
    file.Seek(file.Length() - kChecksumSize);
    return FromPacked(file.ReadU32());
}

SaveChecksumValue ComputeSaveChecksum(const std::filesystem::path& save) {
    auto file = OpenSave(save);
    const std::uint8_t first = file.ReadU8();
    SaveChecksumValue value{first, first};
    std::uint64_t remaining = file.Length() - kChecksumSize - 1;
    std::array<std::uint8_t, kBlockSize> block;
    while (remaining > 0) {
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, block.size()));
        file.ReadExact(block.data(), take);
        for (std::size_t i = 0; i < take; ++i) {
            value.sum = static_cast<std::uint16_t>(value.sum + block[i]);
            value.rotating =
                static_cast<std::uint16_t>(((value.rotating << 3) | (value.rotating >> 13)) + block[i]);
        }
        remaining -= take;
    }
    value.sum = static_cast<std::uint16_t>(value.sum + 0x8065);
    value.rotating = static_cast<std::uint16_t>(value.rotating + 0x8465);
    return value;
}

SaveChecksumValue FixSaveChecksum(const std::filesystem::path& save) {
    auto original = OpenSave(save);
    platform::ReplacementFile replacement(save);
    platform::CopyBytes(original, 0, original.Length(), replacement.file());
    original.Close();
    replacement.file().Flush();
    // The copy gets the patch run's own checksum before it takes the name.
    const SaveChecksumValue value = FromPacked(SaveChecksum(replacement.temporary()));
    replacement.Commit();
    return value;
}

}  // namespace patcher
