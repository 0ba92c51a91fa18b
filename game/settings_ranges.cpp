/*
 * Works from the byte ranges that settings runs recorded to check plain files, lay settings over
 * an archive, and take runs out while the others stay. Ranges in a plain file count from its start
 * and have an empty entry name; those in an archive count from the start of the entry's data,
 * whose place is looked up in the archive at hand. TakeOutSettingsRuns changes no file itself: it
 * adds to `writes` and returns the Record that fits the game once they are carried out, so the two
 * must take effect together.
 */
#include "game/settings_ranges.h"

#include "game/record_run.h"
#include "patcher/save_checksum.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "wad/directory.h"
#include "wad/name_field.h"

#include <algorithm>
#include <map>
#include <optional>

namespace game {

namespace {

namespace fs = std::filesystem;

// Where an entry's data lies in an archive.
struct EntryData {
    // Counted from the start of the archive, so a range's own `at` has to be added to it.
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The entry of `archive` whose lower-cased name is `name`, as installs
// name entries.
std::optional<EntryData> FindEntry(platform::BinaryFile& archive, std::string_view name) {
    std::optional<EntryData> found;
    wad::ReadCheckedDirectory(archive, [&](std::uint32_t, const wad::DirectoryRecord& record) {
        // The walk goes on after a hit, so this keeps the first of several entries with one name.
        if (found) return;
        if (wad::LowerCasedName(wad::FieldText(record.name)) == name) found = EntryData{record.offset, record.size};
    });
    return found;
}

// The same, for an archive that must hold the entry.
EntryData RequireEntry(platform::BinaryFile& archive, std::string_view name) {
    const std::optional<EntryData> found = FindEntry(archive, name);
    if (!found)
        throw platform::FileError(archive.path(), "holds no entry " + platform::AnsiToUtf8Escaped(name) +
                                                      ", which the record's settings runs wrote into");
    return *found;
}

// Names in the record are parted by /, and the last part alone is compared, so a save in a
// subfolder counts too.
bool IsSave(std::string_view file) {
    const std::size_t slash = file.find_last_of('/');
    return platform::EqualIgnoringAsciiCase(slash == std::string_view::npos ? file : file.substr(slash + 1),
                                            kSaveFileName);
}

// The entries of `file` that settings runs of `record` wrote into.
std::vector<std::string> EntriesWritten(const Record& record, std::string_view file) {
    // Each name comes once, in the order the runs first wrote. A change with an empty entry
    // belongs to a plain file and is passed over.
    std::vector<std::string> entries;
    for (const RecordedRun& run : record.runs)
        if (const RecordedChange* change = run.ChangeOf(file); change && !change->ranges.empty() &&
                                                                !change->entry.empty() &&
                                                                std::find(entries.begin(), entries.end(), change->entry) ==
                                                                    entries.end())
            entries.push_back(change->entry);
    return entries;
}

// The settings runs whose ranges in `entry` of `file` are in the game:
// those after the last package that replaced the entry, which `replacer`
// receives (null when none did, and the entry is the starting point's).
std::vector<RunRanges> StandingRanges(const Record& record, std::string_view file, std::string_view entry,
                                      const RecordedRun** replacer) {
    // Say run 1 wrote settings into the entry, run 2 was a package that replaced it, and run 3
    // wrote settings again: run 1's ranges are dropped at run 2, run 3's remain, and `*replacer`
    // points at run 2. That pointer leads into `record.runs`, so it is good only while those are
    // left alone.
    std::vector<RunRanges> standing;
    *replacer = nullptr;
    for (const RecordedRun& run : record.runs) {
        const RecordedChange* change = run.ChangeOf(file);
        if (!change) continue;
        if (run.kind == RunKind::Package) {
            if (std::any_of(change->entries.begin(), change->entries.end(),
                            [&](const RecordedEntry& e) { return e.name == entry; })) {
                *replacer = &run;
                standing.clear();
            }
        } else if (change->entry == entry) {
            standing.push_back({run.number, change->ranges});
        }
    }
    return standing;
}

// The bytes the entry held before any settings run after `replacer` wrote
// into it: the package's stored data, or the starting point's entry.
class EntryBase {
public:
    EntryBase(const GameFolder& folder, const Record& record, std::string_view file, std::string_view entry,
              const RecordedRun* replacer) {
        // A pack holds the entry's data at a recorded offset, while a starting point is a whole
        // archive whose directory has to be searched. `replacer` must come from StandingRanges for
        // the same file and entry, as its change is used without a null check.
        if (replacer) {
            for (const RecordedEntry& e : replacer->ChangeOf(file)->entries)
                if (e.name == entry) {
                    path_ = StoreFile(folder, e.stored.pack);
                    data_ = {e.stored.at, e.stored.print.size};
                }
            file_ = platform::BinaryFile::OpenRead(path_);
            return;
        }
        path_ = StartPath(folder, *record.File(file));
        file_ = platform::BinaryFile::OpenRead(path_);
        data_ = RequireEntry(*file_, entry);
    }

    // The `length` bytes from `at` of the entry's data.
    std::vector<std::uint8_t> Bytes(std::uint64_t at, std::size_t length) {
        // Subtracting keeps a huge `at` from overflowing a sum. With 100 bytes of data, 4 bytes at
        // 96 pass and 8 bytes at 96 do not.
        if (at > data_.size || length > data_.size - at)
            throw platform::FileError(path_, "holds fewer bytes of the entry than the record's settings runs wrote");
        std::vector<std::uint8_t> bytes(length);
        file_->Seek(data_.offset + at);
        file_->ReadExact(bytes.data(), bytes.size());
        return bytes;
    }

private:
    fs::path path_;
    std::optional<platform::BinaryFile> file_;
    EntryData data_;
};

// Sets each remaining run's ranges in `file`'s `entry` to `ranges`.
void SetRanges(Record& record, std::string_view file, std::string_view entry, const std::vector<RunRanges>& ranges) {
    // Runs are matched by number, not by place, and a number that `record` does not hold is passed
    // over.
    for (const RunRanges& run : ranges)
        for (RecordedRun& recorded : record.runs)
            if (recorded.number == run.number)
                if (RecordedChange* change = recorded.ChangeOf(file); change && change->entry == entry)
                    change->ranges = run.ranges;
}

// The pieces of `replay` that hold a byte one of `taken` wrote.
std::vector<PlacedBytes> TouchedBy(const std::vector<PlacedBytes>& replay, const std::vector<RunRanges>& runs,
                                   const std::set<int>& taken) {
    std::vector<PlacedBytes> touched;
    for (const PlacedBytes& piece : replay) {
        // Ends are exclusive: a piece of 4 bytes at 10 ends at 14, so a range starting at 13
        // touches it and one starting at 14 does not.
        const std::uint64_t end = piece.at + piece.bytes.size();
        const bool hit = std::any_of(runs.begin(), runs.end(), [&](const RunRanges& run) {
            return taken.count(run.number) &&
                   std::any_of(run.ranges.begin(), run.ranges.end(), [&](const WrittenRange& r) {
                       return r.at < end && piece.at < r.at + r.after.size();
                   });
        });
        // A piece is taken whole even if a taken run wrote a single byte of it.
        if (hit) touched.push_back(piece);
    }
    return touched;
}

}  // namespace

// Hashes the file as it is and as `writes` would leave it, in one pass and without changing it.
// Blocks are 1,048,576 bytes, so with the first write at 2,500,000 the first two blocks are hashed
// once, and from the third on each goes into both hashes.
PrintsAround FingerprintsAround(const fs::path& path, const platform::InPlaceWrites& writes) {
    auto file = platform::BinaryFile::OpenRead(path);
    // Up to the first block a write lies in the file reads the same before
    // and after, and is hashed once.
    ContentHasher before;
    std::optional<ContentHasher> after;
    std::vector<std::uint8_t> block(1 << 20);
    const std::uint64_t length = file.Length();
    for (std::uint64_t at = 0; at < length;) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(length - at, block.size()));
        file.ReadExact(block.data(), piece);
        std::optional<ContentHasher> upToBlock;
        // The state so far is copied because `before` is about to take in this block unchanged,
        // and those bytes must not enter the second hash.
        if (!after) upToBlock.emplace(before);
        before.Add(block.data(), piece);
        // LayOver puts the new bytes into `block`, so it has to follow before.Add. It stands left
        // of the && to run for each block, also once `after` exists; the other way round, later
        // writes would be missing from the second hash.
        if (writes.LayOver(path, at, std::span(block.data(), piece)) && !after) after.emplace(*upToBlock);
        if (after) after->Add(block.data(), piece);
        at += piece;
    }
    return {before.Result(), after ? after->Result() : before.Result()};
}

// Unlike StandingRanges, this takes no notice of packages that replaced the entry in between. An
// empty `entry` selects a plain file's ranges.
std::vector<RunRanges> SettingsRangesOf(const Record& record, std::string_view file, std::string_view entry) {
    std::vector<RunRanges> ranges;
    for (const RecordedRun& run : record.runs)
        if (const RecordedChange* change = run.ChangeOf(file);
            run.kind == RunKind::Settings && change && change->entry == entry)
            ranges.push_back({run.number, change->ranges});
    return ranges;
}

std::vector<std::string> PlainFilesOf(const Record& record) {
    std::vector<std::string> files;
    for (const RecordedRun& run : record.runs)
        if (run.kind == RunKind::Settings)
            for (const RecordedChange& change : run.changes)
                if (change.entry.empty() && std::find(files.begin(), files.end(), change.file) == files.end())
                    files.push_back(change.file);
    return files;
}

bool IsPlainFile(const Record& record, std::string_view file) {
    const std::vector<std::string> plain = PlainFilesOf(record);
    return std::find(plain.begin(), plain.end(), file) != plain.end();
}

// Compares just the bytes the recorded runs should have left, so a change elsewhere in the file is
// no problem. Read errors come back as text as well.
std::string PlainFileProblem(const GameFolder& folder, const Record& record, std::string_view file) {
    const fs::path path = folder.File(file).path;
    const std::string shown = platform::Utf8FromPath(path);
    if (!platform::FileExists(path)) return shown + " is missing";
    const std::vector<RunRanges> runs = SettingsRangesOf(record, file);
    try {
        auto game = platform::BinaryFile::OpenRead(path);
        const std::uint64_t length = game.Length();
        for (const PlacedBytes& piece : ReplayRanges(runs)) {
            // Checked before reading, so that a short file gets its own message: with 1,000 bytes,
            // a piece of 8 at 992 passes and one at 993 does not.
            if (piece.at > length || piece.bytes.size() > length - piece.at)
                return shown + " is shorter (" + std::to_string(length) + " bytes) than the ranges settings runs wrote";
            std::vector<std::uint8_t> now(piece.bytes.size());
            game.Seek(piece.at);
            game.ReadExact(now.data(), now.size());
            if (now != piece.bytes)
                return shown + " holds other bytes at " + std::to_string(piece.at) +
                       " than the recorded settings runs left there";
        }
    } catch (const platform::FileError& e) {
        return e.what();
    }
    return {};
}

// Entries are looked up in `archive` itself, since their data may lie elsewhere in it than where
// the runs wrote. Ranges go in by run order, so where two overlap, the later run's bytes stay.
// `archive` must be open for writing.
void LaySettingsRanges(const Record& record, std::string_view file, platform::BinaryFile& archive) {
    for (const std::string& entry : EntriesWritten(record, file)) {
        const RecordedRun* replacer = nullptr;
        const std::vector<RunRanges> standing = StandingRanges(record, file, entry, &replacer);
        if (standing.empty()) continue;
        const auto data = FindEntry(archive, entry);
        // A missing entry, or below a range that does not fit its entry, is passed over in
        // silence, whereas TakeOutSettingsRuns throws.
        if (!data) continue;
        for (const RunRanges& run : standing)
            for (const WrittenRange& range : run.ranges) {
                if (range.at > data->size || range.after.size() > data->size - range.at) continue;
                archive.Seek(data->offset + range.at);
                archive.Write(range.after.data(), range.after.size());
            }
    }
}

// Plans plain files first, then archive entries, and last the fingerprints, which need `writes`
// complete. `record` stays unchanged beside `after`, because the replays need the ranges of the
// taken runs as well. Each number in `taken` must be in `record`, for record.Run(n) is used below
// without a null check.
Record TakeOutSettingsRuns(const GameFolder& folder, const Record& record, const std::set<int>& taken,
                           platform::InPlaceWrites& writes) {
    Record after = record;
    std::erase_if(after.runs, [&](const RecordedRun& run) { return taken.count(run.number) > 0; });

    for (const std::string& file : PlainFilesOf(record)) {
        std::vector<RunRanges> runs = SettingsRangesOf(record, file);
        if (std::none_of(runs.begin(), runs.end(), [&](const RunRanges& r) { return taken.count(r.number) > 0; }))
            continue;
        const fs::path path = folder.File(file).path;
        // Pieces that no taken run touched already hold the right bytes and are not written. If
        // run 1 turned a 5 into 6 and run 2 turned it into 7, taking out run 2 writes the 6 back.
        for (const PlacedBytes& piece : TouchedBy(ReplayRanges(runs, taken), runs, taken))
            writes.Write(path, piece.at, piece.bytes);
        if (IsSave(file)) {
            // Follows the writes above because the checksum is planned from the save together with
            // `writes`.
            auto save = platform::BinaryFile::OpenRead(path);
            patcher::PlanSaveChecksum(save, writes);
        }
        // Each removal starts from the result of the one before, so several taken runs in a row
        // are handled too.
        for (int number : taken) runs = WithoutRun(runs, number);
        SetRanges(after, file, {}, runs);
    }

    for (const FileRecord& known : record.files)
        for (const std::string& entry : EntriesWritten(record, known.file)) {
            const RecordedRun* replacer = nullptr;
            const std::vector<RunRanges> recorded = StandingRanges(record, known.file, entry, &replacer);
            if (std::none_of(recorded.begin(), recorded.end(), [&](const RunRanges& r) { return taken.count(r.number) > 0; }))
                continue;
            // What lay beneath them is read where it is kept: what the
            // runs found may since have been replaced by a package taken out.
            EntryBase base(folder, record, known.file, entry, replacer);
            // A working copy: its `before` bytes are swapped for those of the kept copy, for the
            // replay alone. `recorded` keeps what the runs really found, and from that the new
            // record is made further down.
            std::vector<RunRanges> standing = recorded;
            for (RunRanges& run : standing)
                for (WrittenRange& range : run.ranges) range.before = base.Bytes(range.at, range.before.size());
            const GameFile game = folder.File(known.file);
            auto archive = platform::BinaryFile::OpenRead(game.path);
            // Looked up in the game's own archive, as the offset in `base` belongs to another
            // file.
            const EntryData data = RequireEntry(archive, entry);
            for (const PlacedBytes& piece : TouchedBy(ReplayRanges(standing, taken), standing, taken)) {
                // A piece running past the entry would overwrite whatever follows it in the
                // archive, so this throws before the write is planned.
                if (piece.at + piece.bytes.size() > data.size)
                    throw platform::FileError(game.path, "holds fewer bytes of " + platform::AnsiToUtf8Escaped(entry) +
                                                             " than the record's settings runs wrote");
                writes.Write(game.path, data.offset + piece.at, piece.bytes);
            }
            // What a taken run found passes on only to runs that wrote over
            // it in the same entry, since the last package that replaced it.
            std::vector<RunRanges> found = recorded;
            for (int number : taken) found = WithoutRun(found, number);
            SetRanges(after, known.file, entry, found);
        }

    // An archive no run changes any longer holds its starting point again.
    for (const FileRecord& known : record.files) {
        // A file that no taken run changed keeps its FileRecord as it is.
        if (std::none_of(taken.begin(), taken.end(), [&](int n) { return record.Run(n)->ChangeOf(known.file); }))
            continue;
        if (after.RunsChanging(known.file).empty() && !IsKeptStart(known))
            std::erase_if(after.files, [&](const FileRecord& f) { return f.file == known.file; });
        else {
            FileRecord& file = *after.File(known.file);
            // The writes are not on disk yet, so this is the fingerprint the file will have once
            // they are carried out.
            file.now = FingerprintsAround(folder.File(known.file).path, writes).after;
            // A backup that holds a run taken out holds what the record no longer has.
            if (std::any_of(file.backupRuns.begin(), file.backupRuns.end(), [&](int n) { return taken.count(n) > 0; })) {
                file.backup.reset();
                file.backupRuns.clear();
            }
        }
    }
    return after;
}

}  // namespace game
