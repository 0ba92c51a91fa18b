/*
 * Turns an archive's directory into a list of entries, and such a list back into a directory.
 * Reading keeps the stored order, offsets and sizes; writing ignores the stored offsets and counts
 * new ones from the sizes alone. CheckArchiveFits runs before the first byte goes out, so a layout
 * that is too large leaves the output untouched.
 */
#include "installer/wad_archive.h"

#include "platform/file_error.h"
#include "platform/le_fields.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace installer {

std::uint32_t ReadDirectory(platform::BinaryFile& archive, ArchiveEntryList& entries) {
    return wad::ReadCheckedDirectory(archive, [&](std::uint32_t, const wad::DirectoryRecord& record) {
        auto entry = std::make_unique<ArchiveEntry>();
        // Only the name is kept: the bytes after its NUL are zero.
        entry->name = wad::MakeNameField(wad::FieldText(record.name));
        // Lower-casing comes before the copy into `source`, so both fields start out as the same
        // lower-cased name.
        wad::LowerCaseName(entry->name);
        entry->source = entry->name;
        entry->offset = record.offset;
        entry->size = record.size;
        entries.Append(std::move(entry));
    });
}

void CheckArchiveFits(const std::filesystem::path& path, const ArchiveEntryList& entries, std::uint32_t count) {
    // Summed in 64 bits, so that a total past 4 GiB is seen instead of wrapping to a small one.
    std::uint64_t length = wad::DirectoryEnd(count);
    for (const ArchiveEntry& entry : entries) length += entry.size;
    // An offset past 4 GiB would wrap and point into other entries' data.
    if (length > UINT32_MAX)
        throw platform::FileError(path, "the archive would pass 4 GiB, more than its offsets can address");
}

void WriteDirectory(platform::BinaryFile& out, const ArchiveEntryList& entries, std::uint32_t count) {
    // The buffer below is sized from `count` but filled from the list, so a longer list would
    // write past its end.
    std::uint64_t listed = 0;
    for ([[maybe_unused]] const ArchiveEntry& entry : entries) ++listed;
    if (listed != count) throw std::logic_error("WriteDirectory: the list does not hold as many entries as its count");
    CheckArchiveFits(out.path(), entries, count);

    std::vector<std::uint8_t> directory(static_cast<std::size_t>(wad::DirectoryEnd(count)));
    platform::StoreU32LE(directory.data(), count);
    std::uint64_t runningOffset = wad::DirectoryEnd(count);
    std::uint8_t* field = directory.data() + wad::kCountFieldSize;
    for (const ArchiveEntry& entry : entries) {
        std::memcpy(field, entry.name.data(), wad::kNameFieldSize);
        // With sizes 100 and 50, the first entry gets the directory's end and the second that plus
        // 100. The cast loses nothing, since CheckArchiveFits has bounded the whole sum.
        platform::StoreU32LE(field + wad::kOffsetFieldAt, static_cast<std::uint32_t>(runningOffset));
        platform::StoreU32LE(field + wad::kSizeFieldAt, entry.size);
        field += wad::kDirectoryEntrySize;
        runningOffset += entry.size;
    }
    out.Write(directory.data(), directory.size());
}

}  // namespace installer
