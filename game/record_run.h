#pragma once

// What every run that writes the record shares: reading it under the lock,
// the store of sources beside it (its names, its packs, what it no longer
// needs), and the check of each file the record knows against the record.

#include "game/content_hash.h"
#include "game/game_folder.h"
#include "game/record.h"
#include "platform/file_commit.h"
#include "platform/folder_lock.h"
#include "platform/message_sink.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace game {

// The record as a run found it.
struct RecordRead {
    std::optional<Record> record;  // none when there is none, or it cannot be trusted
    std::string problem;           // why it cannot be trusted; "" when it can
    std::string text;              // the bytes `record` was read from
    bool Trusted() const { return problem.empty(); }
};

// The game folder whose record may know `file`: the nearest folder at or
// above the file's own that holds a record; none when none does.
std::optional<GameFolder> RecordFolderOf(const std::filesystem::path& file);

// Reads the record of `folder`; a record that does not hold up gives its
// problem, with what to do, rather than an error.
RecordRead ReadRecordOf(const GameFolder& folder);

// ReadRecordOf again, once the lock is taken: `earlier` itself when its
// record was read from the bytes the file still holds, which spares
// reading a long record twice.
RecordRead ReadRecordAgain(const GameFolder& folder, RecordRead earlier);

// What a run says when it cannot trust the record: the problem, then how
// to go on.
std::string UntrustedText(const std::string& problem);

// The record's file, as the lock and its recovery take it.
GameFile RecordFileOf(const GameFolder& folder);
// An archive's NAME.orig, as the lock and its recovery take it.
GameFile OriginalFileOf(const GameFolder& folder, const GameFile& archive);

// Takes the lock of the store's folder as well, putting right what a run
// cut off there left (said through `messages`); with `make`, makes the
// folder when there is none. False when there is none and none was made.
bool LockStore(const GameFolder& folder, platform::FolderLocks& locks, platform::MessageSink& messages,
               bool make = false);

// Removes from the store every file of ours the record names no longer
// (left by a run taken out, or by a run cut off after its change took
// effect), saying so. Only with a record that can be trusted.
// `tell`: false after the run's own change, whose leftovers are no news.
void TidyStore(const GameFolder& folder, const Record& record, platform::MessageSink& messages, bool tell = true);
// Without a record (`record` null) only what a cut-off run left goes.
void TidyStore(const GameFolder& folder, const Record* record, platform::MessageSink& messages, bool tell = true);

// The file of the store named `name`.
std::filesystem::path StoreFile(const GameFolder& folder, std::string_view name);
// A new name of the store ("7.pack"), from the record's next number and
// taken by no file; the record's next number moves on.
std::string NewStoreName(const GameFolder& folder, Record& record, std::string_view ending);

// The starting point the record gives `file`, below the game folder.
std::filesystem::path StartPath(const GameFolder& folder, const FileRecord& file);

// Why the starting point of `file` cannot be replayed from: missing, or
// its bytes are not what the record says; "" when it can.
std::string StartProblem(const GameFolder& folder, const FileRecord& file);

// Why `stored` cannot be read back as recorded (the pack is missing,
// shorter, or holds other bytes); "" when it can. `checked` keeps the
// contents already found sound.
std::string StoredProblem(const GameFolder& folder, const StoredContent& stored);

// Stages the record's new text.
void StageRecord(platform::FileCommit& commit, const GameFolder& folder, const Record& record);

// The fingerprint of the file at `path`; none when it is not there.
std::optional<Fingerprint> CurrentPrint(const std::filesystem::path& path);

// Takes the record's files out of runs: each run's change of `file` goes,
// and a run left with no change goes as well; the file's own record too.
// Returns the runs that went wholly.
std::vector<RecordedRun> ForgetFile(Record& record, std::string_view file);

// The last run of `record` that changed `file`; 0 for none.
int LastRunChanging(const Record& record, std::string_view file);

// Each file of `record` that is not what the record says, or whose
// starting point cannot be replayed from, with what to do.
std::vector<DriftLine> DriftOf(const GameFolder& folder, const Record& record);

// How to go on with `file` when it is not what the record says: the two
// ways, as commands. A plain file that settings runs patched (`archive`
// false) has no original to go back to: only the first way.
std::string WhatToDo(const GameFolder& folder, std::string_view file, bool archive = true);

// What the record knows of an archive before a run changes it, and the
// kept original the run has to make for it.
struct ArchiveStart {
    std::string name;
    Fingerprint before;
    bool newToRecord = false;
    enum class Original { There, Make, MakeOwnCopy } original = Original::There;
    GameFile originalFile;
};

// What the record knows of `archive`, whose fingerprint is `before`, before
// a run changes it. An archive new to the record gets its starting point: its kept original NAME.orig,
// checked, or one the run is to make; one found not as the record left it
// is marked changed outside the record. Each says so in `notes`. With
// `newBackup` the run leaves NAME.bak holding the archive as it is now.
ArchiveStart StartOf(const GameFolder& folder, Record& record, const GameFile& archive, const Fingerprint& before,
                     bool newBackup, std::vector<std::string>& notes);

// The record as read, for display; with `lookAtFiles` its drift lines too.
InstalledList ListOf(const GameFolder& folder, const RecordRead& read, bool lookAtFiles = true);

// Moves the record that cannot be trusted aside, under a name that says
// so (gp4tools.record.json.set-aside), and returns that name.
std::filesystem::path SetAsideRecord(const GameFolder& folder);

// What a message says of runs that left the record with `file`'s changes.
void TellForgotten(const std::vector<RecordedRun>& gone, std::string_view file, platform::MessageSink& messages);

// How a message names a file the record knows: the game folder's text and
// the name, with the system's separators.
std::string Shown(const GameFolder& folder, std::string_view file);

}  // namespace game
