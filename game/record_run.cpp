/*
 * Reads the record of what is installed, looks after the store folder beside it, and enters
 * archives in the record before a run changes them. The Record is altered in memory, by StartOf,
 * ForgetFile and NewStoreName for instance, and StageRecord turns it back into text and hands it
 * to a commit. The problem functions give their findings as text, empty when all is well, whereas
 * failures that must stop a run are thrown as FileError. TidyStore deletes by the names in the
 * Record it is given, so a Record whose commit has not taken effect could cost packs the one on
 * disk still names.
 */
#include "game/record_run.h"

#include "game/snapshot.h"
#include "platform/ascii_case.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/commit_record.h"
#include "platform/file_error.h"
#include "platform/file_look.h"
#include "platform/file_steps.h"
#include "platform/file_system.h"
#include "wad/directory.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace game {

namespace fs = std::filesystem;

// The walk starts at the file's own folder and goes up, so with records in both /games and
// /games/x, a file in /games/x belongs to the latter.
std::optional<GameFolder> RecordFolderOf(const fs::path& file) {
    const fs::path full = platform::ExpandPath(file);
    for (fs::path folder = full.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (platform::FileExists(folder / std::string(kRecordFileName)))
            return GameFolder::FromText(platform::Utf8FromPath(folder));
        // The parent of a root such as / is that root itself, so without this the loop would never
        // end.
        if (folder == folder.parent_path()) break;
    }
    return std::nullopt;
}

// RecordUnreadable brings its own explanation; a FileError speaks of a file alone, so what that
// file is gets added. After either one `record` stays empty, and other exceptions pass through to
// the caller.
RecordRead ReadRecordOf(const GameFolder& folder) {
    RecordRead read;
    try {
        read.record = LoadRecord(RecordPathIn(folder), &read.text);
    } catch (const RecordUnreadable& e) {
        read.problem = e.what();
    } catch (const platform::FileError& e) {
        read.problem = std::string(e.what()) + " (the record of what is installed cannot be read)";
    }
    return read;
}

// The whole bytes are compared, not size or date, so a record rewritten in between is noticed. An
// earlier read that gave no record is repeated, which also picks up one made in the meantime.
RecordRead ReadRecordAgain(const GameFolder& folder, RecordRead earlier) {
    if (earlier.record) {
        try {
            if (RecordFileText(RecordPathIn(folder)) == earlier.text) return earlier;
        } catch (const platform::FileError&) {
            // Read again below, which tells what is wrong.
        }
    }
    return ReadRecordOf(folder);
}

// `problem` must come without a closing full stop, as one is added here.
std::string UntrustedText(const std::string& problem) {
    return problem +
           ". Nothing can be uninstalled while the record cannot be trusted; installs still work, but are not "
           "recorded. Mend it at that place, or move it aside to start a new record (gp4mod restore --original "
           "--all puts back the kept originals and sets it aside).";
}

GameFile RecordFileOf(const GameFolder& folder) {
    const fs::path path = RecordPathIn(folder);
    return {platform::Utf8FromPath(path), path, {}};
}

GameFile OriginalFileOf(const GameFolder& folder, const GameFile& archive) {
    const fs::path original = OriginalPathOf(archive.path, folder.Names());
    return {platform::Utf8FromPath(original), original, {}};
}

// Without `make`, a missing store is a plain false, and no lock is taken for it.
bool LockStore(const GameFolder& folder, platform::FolderLocks& locks, platform::MessageSink& messages, bool make) {
    const fs::path store = StorePathIn(folder);
    std::error_code ec;
    if (!make && !fs::is_directory(store, ec)) return false;
    // An existing folder is no error to create_directory. An error counts only if there is still
    // no folder afterwards, so one that another process made in between is accepted.
    fs::create_directory(store, ec);
    if (ec && !fs::is_directory(store))
        throw platform::FileError(store, "cannot be made (" + platform::DescribeError(ec) +
                                             "), so nothing installed can be recorded; nothing was changed");
    // The store's lock has to be in `locks` before the recovery, which is handed `locks` to work
    // from.
    locks.Add(store, "recording what is installed");
    // A change cut off whose second intent lies in the store.
    for (const std::string& note : platform::RecoverCommits(locks)) messages.ShowRecovery(note);
    return true;
}

fs::path StoreFile(const GameFolder& folder, std::string_view name) {
    return StorePathIn(folder) / platform::PathFromUtf8(name);
}

// With nextStored at 7 and a 7.pack on disk, the name is 8.pack and nextStored ends at 9. Nothing
// is created here, so the raised number is what keeps two calls on one Record apart; it outlasts
// the run only if the record is then written.
std::string NewStoreName(const GameFolder& folder, Record& record, std::string_view ending) {
    for (;; ++record.nextStored) {
        const std::string name = std::to_string(record.nextStored) + std::string(ending);
        const fs::path path = StoreFile(folder, name);
        // A leftover under the temporary name makes the number count as taken too.
        if (!platform::LookAt(path).Exists() && !platform::LookAt(platform::TemporaryPathFor(path)).Exists()) {
            ++record.nextStored;
            return name;
        }
    }
}

// Gathers the names the record still needs, lists what can go, and deletes after the walk, so the
// folder does not change while it is being read. `named` holds both the packs of entries and the
// starting points kept in the store; leaving out either kind would delete data that EntryBase
// reads to take a run out.
void TidyStore(const GameFolder& folder, const Record* record, platform::MessageSink& messages, bool tell) {
    const fs::path store = StorePathIn(folder);
    std::error_code ec;
    if (!fs::is_directory(store, ec)) return;
    std::set<std::string> named;
    if (record) {
        for (const RecordedRun& run : record->runs)
            for (const RecordedChange& change : run.changes)
                for (const RecordedEntry& entry : change.entries) named.insert(entry.stored.pack);
        const std::string prefix = std::string(kStoreFolderName) + "/";
        // A starting point is named relative to the game folder and may lie outside the store.
        // Those inside lose the folder prefix here, to match the bare file names of the walk.
        for (const FileRecord& file : record->files)
            if (file.start.starts_with(prefix)) named.insert(file.start.substr(prefix.size()));
    }

    std::vector<fs::path> gone;
    fs::directory_iterator it(store, ec), end;
    // An error ends the walk quietly; what was gathered until then is still removed, and the rest
    // stays.
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = platform::Utf8FromPath(it->path().filename());
        // Ours: N.pack and N.start, and what a replacement of one leaves.
        // Without a record only the leftovers go: a pack is not thrown away
        // because the record that names it is missing.
        std::string stem = name;
        for (std::string_view ending : {platform::kNewEnding, platform::kReplacedEnding})
            if (stem.ends_with(ending)) stem.resize(stem.size() - ending.size());
        if (!IsStoreName(stem)) continue;
        // A name that lost no ending is a finished file and stays if the record names it. A
        // leftover goes either way: with 3.pack in the record, 3.pack stays and its leftover is
        // removed.
        if (stem == name && (!record || named.count(name))) continue;
        if (platform::LookAt(it->path()).IsRegular()) gone.push_back(it->path());
    }
    // Directory order is unspecified, so sorting gives the messages a repeatable order. It goes by
    // text, with 10.pack before 2.pack.
    std::sort(gone.begin(), gone.end());
    for (const fs::path& path : gone) {
        platform::RemoveFile(path);
        if (tell)
            messages.ShowRecovery("Removed " + platform::Utf8FromPath(path) +
                                  ", which no recorded run needs (left by a run taken out or cut off).");
    }
    if (!gone.empty()) platform::SyncFolder(store);
}

// Taking a reference, this form cannot slip into the leftovers-only mode that a null record
// selects.
void TidyStore(const GameFolder& folder, const Record& record, platform::MessageSink& messages, bool tell) {
    TidyStore(folder, &record, messages, tell);
}

fs::path StartPath(const GameFolder& folder, const FileRecord& file) { return folder.File(file.start).path; }

// Goes from cheap to costly: presence, kind, size and date, and last a hash of the file. A date
// that moved while the bytes stayed the same is no problem, because the hash then decides.
std::string StartProblem(const GameFolder& folder, const FileRecord& file) {
    const fs::path start = StartPath(folder, file);
    const std::string named = platform::Utf8FromPath(start);
    const platform::FileLook look = platform::LookAt(start);
    if (!look.Exists()) return named + ", the starting point of " + file.file + ", is missing";
    if (!look.IsRegular()) return named + ", the starting point of " + file.file + ", is " + platform::WhatItIs(look);
    // Nothing of these tools writes a starting point: one that was not
    // written since is what it was.
    if (look.size == file.startPrint.size && look.modified == file.startModified) return {};
    if (FingerprintOf(start) == file.startPrint) return {};
    return named + ", the starting point of " + file.file + ", is no longer what it was when the record began";
}

// The length comes first, so that no bytes past the end are asked for: content of 50 bytes at 100
// needs a pack of at least 150.
std::string StoredProblem(const GameFolder& folder, const StoredContent& stored) {
    const fs::path pack = StoreFile(folder, stored.pack);
    const std::string named = platform::Utf8FromPath(pack);
    try {
        auto file = platform::BinaryFile::OpenRead(pack);
        if (file.Length() < stored.at + stored.print.size)
            return named + " is shorter than the record says (" + std::to_string(file.Length()) + " bytes)";
        if (FingerprintOf(file, stored.at, stored.print.size) != stored.print)
            return named + " holds other bytes at " + std::to_string(stored.at) + " than the record says";
    } catch (const platform::FileError& e) {
        return e.what();
    }
    return {};
}

void StageRecord(platform::FileCommit& commit, const GameFolder& folder, const Record& record) {
    const std::string text = RecordText(record);
    // The writer holds `text` by reference, so it has to run before this function returns.
    commit.Stage({RecordPathIn(folder), {}}, [&](platform::BinaryFile& out) { out.Write(text.data(), text.size()); });
}

std::optional<Fingerprint> CurrentPrint(const fs::path& path) {
    if (!platform::FileExists(path)) return std::nullopt;
    return FingerprintOf(path);
}

// The runs returned have empty change lists by then and serve to name them, as in TellForgotten.
// `file` must not point into `record`, since erasing moves and frees the strings there.
std::vector<RecordedRun> ForgetFile(Record& record, std::string_view file) {
    std::vector<RecordedRun> gone;
    for (auto run = record.runs.begin(); run != record.runs.end();) {
        std::erase_if(run->changes, [&](const RecordedChange& change) { return change.file == file; });
        if (run->changes.empty()) {
            // The run is moved out before its slot is erased; erase then gives the next run, so
            // this branch must not advance as well.
            gone.push_back(std::move(*run));
            run = record.runs.erase(run);
        } else {
            ++run;
        }
    }
    std::erase_if(record.files, [&](const FileRecord& known) { return known.file == file; });
    return gone;
}

// Takes the last in the order RunsChanging gives.
int LastRunChanging(const Record& record, std::string_view file) {
    const auto changing = record.RunsChanging(file);
    return changing.empty() ? 0 : changing.back()->number;
}

// A record set aside earlier is not overwritten: the endings tried are .set-aside, then
// .set-aside-2, .set-aside-3 and so on until one is free.
fs::path SetAsideRecord(const GameFolder& folder) {
    const fs::path record = RecordPathIn(folder);
    fs::path aside = platform::WithEnding(record, ".set-aside");
    for (int n = 2; platform::LookAt(aside).Exists(); ++n) aside = platform::WithEnding(record, ".set-aside-" + std::to_string(n));
    platform::RenamePath(record, aside);
    platform::SyncFolder(folder.Path());
    return aside;
}

void TellForgotten(const std::vector<RecordedRun>& gone, std::string_view file, platform::MessageSink& messages) {
    for (const RecordedRun& run : gone)
        messages.Show(RunLabel(run) + " left the record of what is installed: " + std::string(file) +
                      " was all it changed, and none of that is in the game any more.");
}

std::string Shown(const GameFolder& folder, std::string_view file) {
    return platform::Utf8FromPath(folder.File(file).path);
}

}  // namespace game

namespace game {

// `record` is altered here although the archive has not been touched yet, so a run that fails
// later must drop this Record instead of staging it.
ArchiveStart StartOf(const GameFolder& folder, Record& record, const GameFile& archive, const Fingerprint& before,
                     bool newBackup, std::vector<std::string>& notes) {
    ArchiveStart start;
    start.name = RecordName(folder, archive.path);
    start.before = before;
    start.originalFile = OriginalFileOf(folder, archive);
    const std::string shown = platform::Utf8FromPath(archive.path);
    if (FileRecord* known = record.File(start.name)) {
        // While the mark stands, it stays at the first drift: if run 4 was the last to change the
        // archive and other bytes are found now, changedAfter becomes 4, and later calls neither
        // move it nor repeat the note.
        if (!known->changedAfter && start.before != known->now) {
            known->changedAfter = LastRunChanging(record, start.name);
            const RecordedRun* since = record.Run(*known->changedAfter);
            notes.push_back(shown + " changed outside the record since " + (since ? RunLabel(*since) : std::string("?")) +
                            " was installed; this run builds on it as it is, and an uninstall that needs it asks "
                            "first what to do (gp4mod installed says)");
        }
        if (!newBackup) return start;
        // The backup this run leaves holds the archive as it is now.
        known->backup = start.before;
        // backupRuns lists the runs whose changes the backup contains, say 2 and 5, so that taking
        // out either one can drop the backup, as TakeOutSettingsRuns does. After a drift the
        // backup holds bytes no run accounts for, so no fingerprint of it is kept.
        known->backupRuns.clear();
        if (known->changedAfter) known->backup.reset();
        else
            for (const RecordedRun* run : record.RunsChanging(start.name)) known->backupRuns.push_back(run->number);
        return start;
    }

    start.newToRecord = true;
    FileRecord file;
    file.file = start.name;
    file.start = RecordName(folder, start.originalFile.path);
    const platform::FileLook original = platform::LookAt(start.originalFile.path);
    if (!original.Exists()) {
        // The original is still to be made from the archive as it stands, so the fingerprint
        // already taken serves for it. It has no date yet, so startModified is left alone.
        start.original = ArchiveStart::Original::Make;
        file.startPrint = start.before;
    } else {
        if (!original.IsRegular())
            throw platform::FileError(start.originalFile.path, "is " + platform::WhatItIs(original) +
                                                                   ", not the archive as shipped; nothing was changed");
        {
            // A directory that fails the check throws here, before the new file is added to the
            // record. The block closes the original again.
            auto kept = platform::BinaryFile::OpenRead(start.originalFile.path);
            wad::ReadCheckedDirectory(kept);
        }
        // A kept original that is a second name of the archive would change
        // with whatever is written into the archive in place.
        if (original.SameFile(platform::LookAt(archive.path)))
            start.original = ArchiveStart::Original::MakeOwnCopy;
        file.startPrint = FingerprintOf(start.originalFile.path);
        file.startModified = original.modified;
        if (file.startPrint != start.before) {
            // Zero stands for a change from before the first recorded run.
            file.changedAfter = 0;
            notes.push_back(shown + " is not as its kept original " +
                            platform::Utf8FromPath(start.originalFile.path.filename()) +
                            " holds it: it changed before the record began; an uninstall that needs it asks first "
                            "what to do (gp4mod installed says)");
        }
    }
    // backupRuns stays empty, as the archive is new to the record and the backup holds no recorded
    // run's change.
    if (!file.changedAfter && newBackup) file.backup = start.before;
    record.files.push_back(std::move(file));
    return start;
}

std::string WhatToDo(const GameFolder& folder, std::string_view file, bool archive) {
    std::string game = platform::Utf8FromPath(folder.Path().lexically_normal());
    // The separator at the end of a path like /games/x/ is cut before it goes into the command; a
    // lone / stays.
    if (game.size() > 1 && (game.back() == '/' || game.back() == '\\')) game.pop_back();
    if (!archive)
        return "To keep it as it is now (what the recorded settings runs wrote in it then stays in it for good, and "
               "they can no longer take it out): gp4mod installed --accept " + std::string(file) + " " + game + ".";
    return "To record from it as it is now (the recorded runs' changes of it then stay in it for good): gp4mod "
           "installed --accept " + std::string(file) + " " + game + "; to go back to the archive as shipped: gp4mod "
           "restore --original " + Shown(folder, file) + ".";
}

}  // namespace game
