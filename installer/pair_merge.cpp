#include "installer/pair_merge.h"

namespace installer {

namespace {

// The first element from the head on whose name equals `name`; the
// sentinel's empty name takes part.
ArchiveEntry* FindEntry(ArchiveEntryList& entries, std::string_view name) {
    for (ArchiveEntry* entry = &entries.head(); entry; entry = entry->next.get())
        if (wad::FieldText(entry->name) == name) return entry;
    return nullptr;
}

}  // namespace

wad::NameField StoredEntryName(const PackageTarget& target, std::uint32_t k) {
    wad::NameField name = wad::MakeNameField(target.EntryName(k));
    wad::LowerCaseName(name);
    return name;
}

void MergePairs(const PackageTarget& target, ArchiveEntryList& entries, std::uint32_t& entryCount,
                const std::function<std::uint32_t(std::uint32_t k)>& sourceSize,
                const std::function<void(std::uint32_t k, const MergedPair& what)>& merged) {
    for (std::uint32_t k = 0; k < target.fileCount; ++k) {
        const wad::NameField name = StoredEntryName(target, k);
        const std::uint32_t size = sourceSize(k);
        MergedPair what{PairChange::Nothing, 0};
        ArchiveEntry* found = FindEntry(entries, wad::FieldText(name));
        if (found == &entries.head()) {
            // The sentinel stands for no entry.
        } else if (found) {
            what = {PairChange::Replaced, found->size};
            found->replace = 1;
            found->size = size;
            found->source = wad::MakeNameField(target.SourceName(k));
        } else {
            auto added = std::make_unique<ArchiveEntry>();
            added->name = name;
            added->source = wad::MakeNameField(target.SourceName(k));
            added->size = size;
            added->replace = 1;
            entries.Append(std::move(added));
            ++entryCount;
            what.change = PairChange::Added;
        }
        merged(k, what);
    }
}

}  // namespace installer
