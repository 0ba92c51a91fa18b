#include "installer/wad_archive.h"

#include "installer/archive_faults.h"
#include "platform/le_fields.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace installer {

namespace {

// Directory entries read per call, so that a long directory costs few reads
// and a short one no more memory than it needs.
constexpr std::uint64_t kEntriesPerRead = 1024;

}  // namespace

void ReadDirectoryRecords(platform::BinaryFile& archive, std::uint32_t count,
                          const std::function<void(std::uint32_t index, const DirectoryRecord& record)>& visit) {
    std::vector<std::uint8_t> block(
        static_cast<std::size_t>(std::min<std::uint64_t>(count, kEntriesPerRead) * kDirectoryEntrySize));
    std::uint32_t index = 0;
    while (index < count) {
        const auto inBlock = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - index, kEntriesPerRead));
        archive.ReadExact(block.data(), inBlock * kDirectoryEntrySize);
        for (std::uint32_t i = 0; i < inBlock; ++i, ++index) {
            const std::uint8_t* field = block.data() + i * kDirectoryEntrySize;
            const DirectoryRecord record{std::span<const char, kNameFieldSize>(reinterpret_cast<const char*>(field),
                                                                               kNameFieldSize),
                                         platform::LoadU32LE(field + kNameFieldSize),
                                         platform::LoadU32LE(field + kNameFieldSize + 4)};
            visit(index, record);
        }
    }
}

std::uint32_t ReadCheckedDirectory(
    platform::BinaryFile& archive,
    const std::function<void(std::uint32_t index, const DirectoryRecord& record)>& visit) {
    const std::uint64_t length = archive.Length();
    if (length < kCountFieldSize)
        throw DamagedArchive(archive.path(), "is too short for a WAD archive (" + std::to_string(length) + " bytes)");
    archive.Seek(0);
    const std::uint32_t count = archive.ReadU32();
    if (kCountFieldSize + kDirectoryEntrySize * count > length)
        throw DamagedArchive(archive.path(), DirectoryPastEnd(count, length));

    ReadDirectoryRecords(archive, count, [&](std::uint32_t index, const DirectoryRecord& record) {
        const std::string_view name = FieldText(record.name);
        if (name.size() == kNameFieldSize) throw DamagedArchive(archive.path(), NameWithoutNul(index));
        if (std::uint64_t{record.offset} + record.size > length)
            throw DamagedArchive(archive.path(), DataPastEnd(index, name, record.offset, record.size, length));
        if (visit) visit(index, record);
    });
    return count;
}

std::uint32_t ReadDirectory(platform::BinaryFile& archive, ArchiveEntryList& entries) {
    return ReadCheckedDirectory(archive, [&](std::uint32_t, const DirectoryRecord& record) {
        auto entry = std::make_unique<ArchiveEntry>();
        // Only the name is kept: the bytes after its NUL are zero.
        entry->name = MakeNameField(FieldText(record.name));
        LowerCaseName(entry->name);
        entry->source = entry->name;
        entry->offset = record.offset;
        entry->size = record.size;
        entries.Append(std::move(entry));
    });
}

void CheckArchiveFits(const std::filesystem::path& path, const ArchiveEntryList& entries, std::uint32_t count) {
    std::uint64_t length = kCountFieldSize + kDirectoryEntrySize * count;
    for (const ArchiveEntry& entry : entries) length += entry.size;
    // An offset past 4 GiB would wrap and point into other entries' data.
    if (length > UINT32_MAX)
        throw platform::FileError(path, "the archive would pass 4 GiB, more than its offsets can address");
}

void WriteDirectory(platform::BinaryFile& out, const ArchiveEntryList& entries, std::uint32_t count) {
    std::uint64_t listed = 0;
    for ([[maybe_unused]] const ArchiveEntry& entry : entries) ++listed;
    if (listed != count) throw std::logic_error("WriteDirectory: the list does not hold as many entries as its count");
    CheckArchiveFits(out.path(), entries, count);

    std::vector<std::uint8_t> directory(static_cast<std::size_t>(kCountFieldSize + kDirectoryEntrySize * count));
    platform::StoreU32LE(directory.data(), count);
    std::uint64_t runningOffset = kCountFieldSize + kDirectoryEntrySize * count;
    std::uint8_t* field = directory.data() + kCountFieldSize;
    for (const ArchiveEntry& entry : entries) {
        std::memcpy(field, entry.name.data(), kNameFieldSize);
        platform::StoreU32LE(field + kNameFieldSize, static_cast<std::uint32_t>(runningOffset));
        platform::StoreU32LE(field + kNameFieldSize + 4, entry.size);
        field += kDirectoryEntrySize;
        runningOffset += entry.size;
    }
    out.Write(directory.data(), directory.size());
}

}  // namespace installer
