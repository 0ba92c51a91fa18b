#pragma once

// The record of what is installed in a game folder, as the runs keep it in
// gp4tools.record.json: every run in its order with what it changed, the
// copies of the sources it installed (in the store beside the record), and
// for each file the record knows its starting point, its fingerprint after
// the last recorded change and what its backup holds. The record is JSON,
// so that it reads with ordinary tools; texts of the game's files (titles,
// entry names) are their bytes read as Windows-1252 on both systems, so
// that a record either system wrote gives the other the same bytes.
//
// A record is never trusted blindly: every field is checked as it is read,
// and every name it gives for a file of the store or a file of the game is
// checked to lie where the record may put it, so that a hand-edited record
// makes no run read or write anywhere else.

#include "game/content_hash.h"
#include "game/game_folder.h"
#include "game/installed.h"
#include "game/range_replay.h"
#include "platform/file_error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// A source's bytes as the store keeps them: `print.size` bytes at `at` of a
// pack file of the store.
struct StoredContent {
    std::string pack;  // the pack's name in the store, "3.pack"
    std::uint64_t at = 0;
    Fingerprint print;
    bool operator==(const StoredContent&) const = default;
};

// An entry a package replaced or added, with the bytes it got.
struct RecordedEntry {
    std::string name;    // lower-cased, as the archive stores it (bytes)
    bool added = false;  // false: it replaced an entry of that name
    std::string source;  // the source as the package named it (bytes)
    StoredContent stored;
};

// What a run changed in one file. For a package: its entries in an
// archive, each name once, in the order its pairs first named them, each
// with the data of the last pair that named it; laid over the archive in
// this order they leave what the package's pairs left. A change without
// entries still rebuilt its archive. For a settings run: the ranges it
// wrote in place, by offset, none touching another, each with what it
// found there and what it put there; in an archive they count from the
// start of one entry's data (cars.wad's collision mesh), so that a package
// that replaces the entry is seen to write over them.
struct RecordedChange {
    std::string file;  // below the game folder, "/" between folders, as the disk spells it
    std::vector<RecordedEntry> entries;
    std::string entry;  // a settings run's entry, lower-cased (bytes); "" for a plain file
    std::vector<WrittenRange> ranges;
};

struct RecordedRun {
    int number = 0;
    RunKind kind = RunKind::Package;
    std::string when;    // UTC, "2024-05-01T17:03:12Z"
    // A package's title as it holds it (bytes); a settings run's is the
    // names of the settings files applied, "classic.car, season.car"
    // (UTF-8), which is its `file` too.
    std::string title;
    std::string author;  // bytes; "" for a settings run
    std::string file;    // the package file's name, UTF-8
    ContentHash fingerprint;  // of the package file; none for a settings run
    std::vector<RecordedChange> changes;

    const RecordedChange* ChangeOf(std::string_view file) const;
    RecordedChange* ChangeOf(std::string_view file);
};

// A file the record knows.
struct FileRecord {
    std::string file;  // as in RecordedChange
    // Its starting point, below the game folder: the archive as shipped
    // (NAME.orig beside it) or, once the player made the archive as it was
    // then the new starting point, a copy in the store ("gp4tools.store/4.start").
    std::string start;
    Fingerprint startPrint;
    std::int64_t startModified = 0;  // when the starting point was last written, as FileLook gives it
    // The file after the last recorded change.
    Fingerprint now;
    // Its backup NAME.bak as the last recorded change left it, and the runs
    // whose changes of the file it holds, in order; none when the record
    // cannot say (the backup holds a run taken out since, or a change made
    // outside the record).
    std::optional<Fingerprint> backup;
    std::vector<int> backupRuns;
    // Set once a run found the file changed outside the record: the last
    // recorded run that had changed it then (0: it differed from its
    // starting point before any run). Cleared only when the player makes
    // the file as it is the new starting point, or goes back to a state the
    // record knows.
    std::optional<int> changedAfter;
};

// True for a starting point kept in the store, which the player chose:
// the file stays known to the record with no run changing it.
bool IsKeptStart(const FileRecord& file);

struct Record {
    int nextNumber = 1;  // the number the next run gets
    int nextStored = 1;  // the number the next file of the store gets
    std::vector<RecordedRun> runs;  // in the order they ran
    std::vector<FileRecord> files;

    const RecordedRun* Run(int number) const;
    FileRecord* File(std::string_view file);
    const FileRecord* File(std::string_view file) const;
    // The runs with a change of `file`, in order.
    std::vector<const RecordedRun*> RunsChanging(std::string_view file) const;
};

// A record that cannot be trusted: the text names the file, the place in
// it and what is wrong there.
class RecordUnreadable : public platform::FileError {
public:
    using FileError::FileError;
};

// The record's file in `folder`, and its store folder.
std::filesystem::path RecordPathIn(const GameFolder& folder);
std::filesystem::path StorePathIn(const GameFolder& folder);

// The bytes of the record's file at `path`; none when there is no file
// there. Throws RecordUnreadable for a file longer than any record.
std::optional<std::string> RecordFileText(const std::filesystem::path& path);

// The record at `path`; none when there is no file there. Throws
// RecordUnreadable for a file that does not hold up. `textRead`, when
// given, receives the bytes it was read from.
std::optional<Record> LoadRecord(const std::filesystem::path& path, std::string* textRead = nullptr);

// The record as its file holds it.
std::string RecordText(const Record& record);

// The name the record gives a game file at `path` below `folder`.
std::string RecordName(const GameFolder& folder, const std::filesystem::path& path);

// True for a name a record may give a file of its store: "N.pack" or
// "N.start", N a whole number from 1.
bool IsStoreName(std::string_view name);

// The time now, as the record keeps it.
std::string NowUtc();

// A run's title in UTF-8, whatever its kind.
std::string TitleText(const RecordedRun& run);

// A run as messages name it: "#2 'Blue liveries'".
std::string RunLabel(const RecordedRun& run);

}  // namespace game
