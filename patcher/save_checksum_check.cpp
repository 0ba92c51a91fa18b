#include "patcher/save_checksum_check.h"

#include "patcher/save_checksum.h"
#include "platform/binary_file.h"
#include "platform/file_copy.h"
#include "platform/replace_file.h"

namespace patcher {

namespace {

platform::BinaryFile OpenSave(const std::filesystem::path& save) {
    auto file = platform::BinaryFile::OpenRead(save);
    RequireChecksumRoom(file);
    return file;
}

SaveChecksumValue FromPacked(std::uint32_t packed) {
    return {static_cast<std::uint16_t>(packed), static_cast<std::uint16_t>(packed >> 16)};
}

}  // namespace

SaveChecksumValue StoredSaveChecksum(const std::filesystem::path& save) {
    auto file = OpenSave(save);
    file.Seek(file.Length() - kSaveChecksumSize);
    return FromPacked(file.ReadU32());
}

SaveChecksumValue ComputeSaveChecksum(const std::filesystem::path& save) {
    auto file = platform::BinaryFile::OpenRead(save);
    return ComputeSaveChecksum(file);
}

SaveChecksumValue FixSaveChecksum(const std::filesystem::path& save) {
    auto original = OpenSave(save);
    platform::ReplacementFile replacement(save);
    platform::CopyBytes(original, 0, original.Length(), replacement.file());
    original.Close();
    replacement.file().FlushToDisk();
    // The copy gets the patch run's own checksum before it takes the name.
    const SaveChecksumValue value = FromPacked(SaveChecksum(replacement.temporary()));
    replacement.Commit();
    return value;
}

}  // namespace patcher
