/*
 * Lists an archive's directory as stored, and checks a directory for faults. ReadStoredDirectory
 * leaves the refusal of damage to ReadCheckedDirectory, while CheckArchive reads the raw records
 * itself so that it can go on after a fault. It works in passes over one vector of entries: names
 * first, then each entry's own range, then overlaps between the ranges that lie inside the file.
 * The passes keep pointers into that vector, so it must not grow once it has been read.
 */
#include "installer/wad_check.h"

#include "platform/ascii_case.h"
#include "wad/archive_faults.h"
#include "wad/directory.h"

#include <algorithm>
#include <unordered_map>

namespace installer {

namespace {

std::string Span(std::uint32_t offset, std::uint32_t size) {
    return "offset " + std::to_string(offset) + ", size " + std::to_string(size);
}

struct RawEntry {
    std::uint32_t index;
    std::string name;
    bool hasNul;
    std::uint32_t offset;
    std::uint32_t size;
};

// The first `count` directory entries from the current position; the caller
// has checked that they lie inside the file.
std::vector<RawEntry> ReadRawEntries(platform::BinaryFile& archive, std::uint32_t count) {
    std::vector<RawEntry> entries;
    entries.reserve(count);
    wad::ReadDirectoryRecords(archive, count, [&](std::uint32_t index, const wad::DirectoryRecord& record) {
        const std::string_view name = wad::FieldText(record.name);
        // FieldText stops at the first NUL, so a text as long as the whole field means that the
        // field has none.
        entries.push_back({index, std::string(name), name.size() < wad::kNameFieldSize, record.offset, record.size});
    });
    return entries;
}

}  // namespace

std::vector<StoredEntry> ReadStoredDirectory(platform::BinaryFile& archive) {
    std::vector<StoredEntry> entries;
    wad::ReadCheckedDirectory(archive, [&](std::uint32_t, const wad::DirectoryRecord& record) {
        entries.push_back({std::string(wad::FieldText(record.name)), record.offset, record.size});
    });
    return entries;
}

ArchiveFindings CheckArchive(platform::BinaryFile& archive) {
    ArchiveFindings findings;
    findings.length = archive.Length();
    const std::uint64_t length = findings.length;
    if (length < wad::kCountFieldSize) {
        findings.problems.push_back("the file is too short for a WAD archive (" + std::to_string(length) +
                                    " bytes)");
        return findings;
    }
    // Reading the count leaves the position at the first directory record, where ReadRawEntries
    // goes on.
    archive.Seek(0);
    findings.count = archive.ReadU32();
    const std::uint64_t directoryEnd = wad::DirectoryEnd(findings.count);
    // Only whole records that lie inside the file are read, so a count far too large neither reads
    // past the end nor reserves memory for entries that are not there.
    const auto inFile = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(findings.count, (length - wad::kCountFieldSize) / wad::kDirectoryEntrySize));
    if (inFile < findings.count)
        findings.problems.push_back(wad::DirectoryPastEnd(findings.count, length) + "; only the first " +
                                    std::to_string(inFile) + " lie inside it");

    std::vector<RawEntry> entries = ReadRawEntries(archive, inFile);
    // The game looks names up apart from ASCII case: of two such entries it
    // finds only one.
    std::unordered_map<std::string, const RawEntry*> names;
    for (const RawEntry& entry : entries) {
        // emplace keeps the first entry of a name, so a third one is also reported against the
        // first, not against the second.
        const auto [first, fresh] = names.emplace(platform::LowerAsciiText(entry.name), &entry);
        if (!fresh)
            findings.problems.push_back(wad::EntryLabel(entry.index, entry.name) + " has the name of " +
                                        wad::EntryLabel(first->second->index, first->second->name) +
                                        (first->second->name == entry.name ? "" : " apart from case") +
                                        ", and the game finds only one of the two");
    }
    std::vector<const RawEntry*> withData;
    for (const RawEntry& entry : entries) {
        if (!entry.hasNul) findings.problems.push_back(wad::NameWithoutNul(entry.index));
        // The sum is taken in 64 bits, since offset and size together can pass 32. Data that runs
        // past the end is left out of the overlap pass, and so are empty entries, which take up no
        // bytes.
        if (std::uint64_t{entry.offset} + entry.size > length) {
            findings.problems.push_back(wad::DataPastEnd(entry.index, entry.name, entry.offset, entry.size, length));
        } else if (entry.size > 0) {
            if (entry.offset < directoryEnd)
                findings.problems.push_back(wad::EntryLabel(entry.index, entry.name) + ": its data (" +
                                            Span(entry.offset, entry.size) +
                                            ") overlaps the header and directory, which end at byte " +
                                            std::to_string(directoryEnd));
            withData.push_back(&entry);
        }
    }

    // Sorted by offset, an entry overlaps an earlier one exactly when it
    // starts before the furthest end seen so far.
    std::stable_sort(withData.begin(), withData.end(),
                     [](const RawEntry* a, const RawEntry* b) { return a->offset < b->offset; });
    const RawEntry* furthest = nullptr;
    for (const RawEntry* entry : withData) {
        if (furthest) {
            // Take A at 100 with size 100, B at 120 with size 10 and C at 150 with size 100. B
            // overlaps A but ends at 130, before A's end at 200, so A stays the furthest. C is
            // therefore compared with A, not with B, is reported too, and becomes the furthest
            // with its end at 250.
            const std::uint64_t furthestEnd = std::uint64_t{furthest->offset} + furthest->size;
            if (entry->offset < furthestEnd)
                findings.problems.push_back(wad::EntryLabel(entry->index, entry->name) + " (" +
                                            Span(entry->offset, entry->size) + ") overlaps " +
                                            wad::EntryLabel(furthest->index, furthest->name) + " (" +
                                            Span(furthest->offset, furthest->size) + ")");
            if (std::uint64_t{entry->offset} + entry->size <= furthestEnd) continue;
        }
        furthest = entry;
    }
    return findings;
}

}  // namespace installer
