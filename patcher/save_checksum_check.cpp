/*
 * Reads, computes and renews the checksum at the end of a save. FixSaveChecksum does its checks,
 * the copying and the new checksum inside the callback of platform::ReplaceFile, so a throw on the
 * way leaves the function before a value is returned. The other functions open the save for
 * reading only.
 */
#include "patcher/save_checksum_check.h"

#include "patcher/file_kind.h"
#include "patcher/save_checksum.h"
#include "platform/binary_file.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/replace_file.h"

namespace patcher {

namespace {

platform::BinaryFile OpenSave(const std::filesystem::path& save) {
    auto file = platform::BinaryFile::OpenRead(save);
    RequireChecksumRoom(file);
    return file;
}

}  // namespace

SaveChecksumValue StoredSaveChecksum(const std::filesystem::path& save) {
    auto file = OpenSave(save);
    // Length() is unsigned, so the size check in OpenSave has to come before this subtraction. A
    // save of 1000 bytes is read from offset 996.
    file.Seek(file.Length() - kSaveChecksumSize);
    const std::uint16_t sum = file.ReadU16();
    return {sum, file.ReadU16()};
}

SaveChecksumValue ComputeSaveChecksum(const std::filesystem::path& save) {
    auto file = platform::BinaryFile::OpenRead(save);
    return ComputeSaveChecksum(file);
}

void RequireSaveToFix(const std::filesystem::path& save) {
    auto original = OpenSave(save);
    RequireGameSave(original);
    if (original.Length() < kMinimumSaveLength)
        throw platform::FileError(save, ShortSaveProblem(original.Length()) + "; nothing was written");
}

SaveChecksumValue FixSaveChecksum(const std::filesystem::path& save) {
    SaveChecksumValue value;
    platform::ReplaceFile(save, [&](platform::BinaryFile& out) {
        // Runs before the first byte is copied, so a refused save costs no copy.
        RequireSaveToFix(save);
        auto original = platform::BinaryFile::OpenRead(save);
        platform::CopyBytes(original, 0, original.Length(), out);
        original.Close();
        // The copy gets the patch run's own checksum before it takes the name.
        value = WriteSaveChecksum(out);
    });
    return value;
}

}  // namespace patcher
