#include "game/restore.h"

#include "game/content_hash.h"
#include "game/game_lock.h"
#include "game/record.h"
#include "game/record_run.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "wad/directory.h"

#include <algorithm>

namespace game {

namespace {

// The record once the file holds its backup: the runs whose changes the
// backup does not hold lose them, when the record knows what the backup
// holds; else the file is noted as changed outside the record.
void FollowBackup(const GameFolder& recordFolder, Record& record, FileRecord& known, const Fingerprint& backup,
                  platform::MessageSink& messages) {
    const std::string name = known.file;
    const bool knownBackup =
        known.backup && *known.backup == backup &&
        std::all_of(known.backupRuns.begin(), known.backupRuns.end(), [&](int number) {
            const RecordedRun* run = record.Run(number);
            return run && run->ChangeOf(name);
        });
    if (!knownBackup) {
        if (!known.changedAfter) known.changedAfter = LastRunChanging(record, name);
        messages.Show(Shown(recordFolder, name) + " now holds its backup, which is not what the record knows of it "
                                                  "(an uninstall or a change outside the record came between). " +
                      WhatToDo(recordFolder, name));
        return;
    }
    const std::vector<int> holds = known.backupRuns;
    known.now = backup;
    known.changedAfter.reset();
    for (auto run = record.runs.begin(); run != record.runs.end();) {
        if (!run->ChangeOf(name) || std::find(holds.begin(), holds.end(), run->number) != holds.end()) {
            ++run;
            continue;
        }
        std::erase_if(run->changes, [&](const RecordedChange& change) { return change.file == name; });
        if (run->changes.empty()) {
            messages.Show(RunLabel(*run) + " left the record of what is installed: restoring the backup undid it.");
            run = record.runs.erase(run);
        } else {
            messages.Show("The record no longer counts the changes of " + name + " by " + RunLabel(*run) +
                          ": restoring the backup undid them.");
            ++run;
        }
    }
    if (record.RunsChanging(name).empty() && !IsKeptStart(known))
        std::erase_if(record.files, [&](const FileRecord& f) { return f.file == name; });
}

}  // namespace

void RestoreBackup(const GameFolder& folder, const GameFile& file, platform::MessageSink& messages) {
    const auto missing = [&] {
        return platform::FileError(file.path, "has no backup to restore (" + platform::Utf8FromPath(file.backup) +
                                                  " not found)");
    };
    // A backup an interrupted install left under its second name counts.
    if (!platform::FileExists(file.backup) && !platform::FileExists(platform::TemporaryPathFor(file.backup)))
        throw missing();
    const std::optional<GameFolder> recordFolder = RecordFolderOf(file.path);
    std::vector<GameFile> files = {file};
    if (recordFolder) files.push_back(RecordFileOf(*recordFolder));
    auto locks = LockGameFiles(folder, files, "restoring an archive", messages);
    if (!platform::FileExists(file.backup)) throw missing();
    auto backup = platform::BinaryFile::OpenRead(file.backup);
    // A backup that is not a sound archive would break the game.
    if (platform::EndsWithIgnoringAsciiCase(platform::Utf8FromPath(file.path.filename()), ".wad"))
        wad::ReadCheckedDirectory(backup);
    const auto copy = [&](platform::BinaryFile& out) {
        platform::CopyBytes(backup, 0, backup.Length(), out);
        backup.Close();
    };

    std::optional<Record> record;
    if (recordFolder) {
        const RecordRead read = ReadRecordOf(*recordFolder);
        if (!read.Trusted())
            messages.Show("The record is not changed: " + UntrustedText(read.problem));
        else if (read.record && read.record->File(RecordName(*recordFolder, file.path)))
            record = read.record;
    }
    if (!record) {
        platform::ReplaceFile(file.path, copy);
        return;
    }
    LockStore(*recordFolder, locks, messages);
    FollowBackup(*recordFolder, *record, *record->File(RecordName(*recordFolder, file.path)),
                 FingerprintOf(file.backup), messages);
    platform::FileCommit commit(locks);
    commit.Stage({file.path, {}}, copy);
    StageRecord(commit, *recordFolder, *record);
    commit.Commit();
    TidyStore(*recordFolder, *record, messages, false);
}

}  // namespace game
