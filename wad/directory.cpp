/*
 * Reads a WAD directory in blocks and hands its entries to a callback. ReadDirectoryRecords reads
 * from the current position, so both walks first seek to the start and read the count, which
 * leaves the file at entry 0. WalkDirectory clips the count to what the file holds and can stop
 * early; ReadCheckedDirectory tests the directory's extent before reading it and each entry before
 * passing it on.
 */
#include "wad/directory.h"

#include "platform/file_error.h"
#include "platform/le_fields.h"
#include "wad/archive_faults.h"

#include <algorithm>
#include <string>
#include <vector>

namespace wad {

namespace {

// Directory entries read per call, so that a long directory costs few reads
// and a short one no more memory than it needs.
constexpr std::uint64_t kEntriesPerRead = 1024;

}  // namespace

void ReadDirectoryRecords(platform::BinaryFile& archive, std::uint32_t count, const RecordVisitor& visit) {
    // Three entries need 3 * 136 = 408 bytes; 5000 still need only 1024 * 136.
    std::vector<std::uint8_t> block(
        static_cast<std::size_t>(std::min<std::uint64_t>(count, kEntriesPerRead) * kDirectoryEntrySize));
    std::uint32_t index = 0;
    while (index < count) {
        const auto inBlock = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - index, kEntriesPerRead));
        archive.ReadExact(block.data(), inBlock * kDirectoryEntrySize);
        for (std::uint32_t i = 0; i < inBlock; ++i, ++index) {
            const std::uint8_t* field = block.data() + i * kDirectoryEntrySize;
            // The name is a view into `block`, which the next read overwrites, so a visitor must
            // copy a name it keeps.
            const DirectoryRecord record{std::span<const char, kNameFieldSize>(reinterpret_cast<const char*>(field),
                                                                               kNameFieldSize),
                                         platform::LoadU32LE(field + kOffsetFieldAt),
                                         platform::LoadU32LE(field + kSizeFieldAt)};
            visit(index, record);
        }
    }
}

std::uint32_t WalkDirectory(platform::BinaryFile& archive,
                            const std::function<bool(std::uint32_t index, const DirectoryRecord& record)>& visit) {
    archive.Seek(0);
    const std::uint32_t count = archive.ReadU32();
    const std::uint64_t length = archive.Length();
    // Counts whole entries only: a 1000-byte file holds (1000 - 4) / 136 = 7. The length test
    // keeps the unsigned subtraction from wrapping.
    const auto inFile = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        count, length < kCountFieldSize ? 0 : (length - kCountFieldSize) / kDirectoryEntrySize));
    // Blocks of the entries the file holds; the walk stops at the first
    // block after the one whose visit said so.
    bool going = true;
    std::uint32_t index = 0;
    while (going && index < inFile) {
        const auto inBlock = static_cast<std::uint32_t>(std::min<std::uint64_t>(inFile - index, kEntriesPerRead));
        ReadDirectoryRecords(archive, inBlock, [&](std::uint32_t i, const DirectoryRecord& record) {
            // `i` restarts at 0 in each block, so `index` is added. Once a visit returns false,
            // the block's remaining entries are skipped.
            if (going) going = visit(index + i, record);
        });
        index += inBlock;
    }
    if (going && inFile < count) throw platform::FileError(archive.path(), "read past the end of the file");
    return count;
}

std::uint32_t ReadCheckedDirectory(platform::BinaryFile& archive, const RecordVisitor& visit) {
    const std::uint64_t length = archive.Length();
    if (length < kCountFieldSize)
        throw DamagedArchive(archive.path(), "is too short for a WAD archive (" + std::to_string(length) + " bytes)");
    archive.Seek(0);
    const std::uint32_t count = archive.ReadU32();
    if (DirectoryEnd(count) > length) throw DamagedArchive(archive.path(), DirectoryPastEnd(count, length));

    ReadDirectoryRecords(archive, count, [&](std::uint32_t index, const DirectoryRecord& record) {
        const std::string_view name = FieldText(record.name);
        if (name.size() == kNameFieldSize) throw DamagedArchive(archive.path(), NameWithoutNul(index));
        // The sum is 64-bit because offset 0xFFFFFFFF plus size 2 would wrap to 1 in 32 bits and
        // pass. Data ending exactly at the file's end is accepted.
        if (std::uint64_t{record.offset} + record.size > length)
            throw DamagedArchive(archive.path(), DataPastEnd(index, name, record.offset, record.size, length));
        // Calling an empty std::function throws, and the default argument is empty.
        if (visit) visit(index, record);
    });
    return count;
}

}  // namespace wad
