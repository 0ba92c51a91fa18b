/*
 * Prepares pairs of source file and entry name and lays them over an archive's entry list. PairOf
 * makes a pair from a target's slots; MergePairs looks each one up with FindEntry, changes or
 * appends an entry, and reports the outcome. No file data is copied here: the entries just record
 * their new source and size.
 */
#include "installer/pair_merge.h"

#include "platform/file_system.h"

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

EntryPair PairOf(const PackageTarget& target, std::uint32_t k, const std::filesystem::path& sourceFolder) {
    EntryPair pair;
    pair.entryName = wad::MakeNameField(target.EntryName(k));
    // FindEntry compares names exactly, so case has to be settled here for the pair to meet its
    // entry.
    wad::LowerCaseName(pair.entryName);
    pair.sourceText = std::string(target.SourceName(k));
    pair.source = platform::ExpandPath(SourcePath(pair.sourceText, sourceFolder));
    return pair;
}

void MergePairs(const std::vector<EntryPair>& pairs, ArchiveEntryList& entries, std::uint32_t& entryCount,
                const std::function<std::uint32_t(std::size_t k)>& sourceSize,
                const std::function<void(std::size_t k, const MergedPair& what)>& merged) {
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const EntryPair& pair = pairs[k];
        // Measured before the list is touched: if this throws, the pair leaves no trace, though
        // earlier pairs stay merged.
        const std::uint32_t size = sourceSize(k);
        MergedPair what{PairChange::Nothing, 0};
        ArchiveEntry* found = FindEntry(entries, wad::FieldText(pair.entryName));
        if (found == &entries.head()) {
            // The sentinel stands for no entry.
        } else if (found) {
            // Takes the old size before it is overwritten below. If pair 0 adds a name with 100
            // bytes and pair 1 brings the same name with 250, pair 1 reports Replaced with 100 and
            // entryCount grows once.
            what = {PairChange::Replaced, found->size};
            found->replace = 1;
            found->size = size;
            found->source = wad::MakeNameField(pair.sourceText);
            found->pair = k;
        } else {
            auto added = std::make_unique<ArchiveEntry>();
            added->name = pair.entryName;
            added->source = wad::MakeNameField(pair.sourceText);
            added->size = size;
            added->replace = 1;
            added->pair = k;
            entries.Append(std::move(added));
            ++entryCount;
            what.change = PairChange::Added;
        }
        merged(k, what);
    }
}

}  // namespace installer
