/*
 * Puts files right after a run was cut off while it changed them. RecoverCommits goes by the
 * records found in the locked folders: a done mark lets the change stand, while an intent still in
 * force has its files undone one by one through RollBack, which FileCommit::Commit also uses when
 * its own renames fail. RecoverLeftovers has no record to go by and judges the names beside one
 * target by their kind, identity and content. What was done is gathered as notes for the user.
 * Folder locks guard all of it: RecoverCommits adds those an intent calls for, and
 * RecoverLeftovers refuses to work without the target's.
 */
#include "platform/file_commit.h"

#include "platform/code_page.h"
#include "platform/commit_record.h"
#include "platform/file_compare.h"
#include "platform/file_error.h"
#include "platform/file_look.h"
#include "platform/file_steps.h"
#include "platform/file_system.h"

#include <stdexcept>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSetAsideEnding = ".set-aside";
constexpr std::string_view kRecovering = "putting right an interrupted run";

// Moves `path` aside under a name that says it was set aside, and returns
// that name.
fs::path SetAside(const fs::path& path) {
    fs::path aside = WithEnding(path, kSetAsideEnding);
    // Takes the first free name, so that nothing set aside earlier is lost: with x.set-aside and
    // x.set-aside-2 both there, x becomes x.set-aside-3.
    for (int n = 2; LookAt(aside).Exists(); ++n)
        aside = WithEnding(path, std::string(kSetAsideEnding) + "-" + std::to_string(n));
    RenamePath(path, aside);
    return aside;
}

}  // namespace

// Works from the identities taken at staging, not from how far the commit got. The target is put
// back first, then the staged names are cleared, and the earlier backup returns last.
void RollBack(const CommittedFile& f, RecoveryNotes& notes) {
    const FileLook now = LookAt(f.file.target);
    // Only a target that already holds the new content needs undoing. If it holds anything else,
    // its rename never happened or was undone already, and it is not touched.
    if (now.SameUnchanged(f.fresh)) {
        if (f.old.Exists()) {
            // The old content waits under its second name, or has become the
            // backup already.
            fs::path source;
            // Commit renames the new content onto the target first and the old content onto the
            // backup second. A cut between the two leaves the old content at Kept(), a later one
            // at the backup's name.
            if (LookAt(f.Kept()).SameUnchanged(f.kept)) source = f.Kept();
            else if (f.KeepsBackup() && LookAt(f.file.backup).SameUnchanged(f.kept)) source = f.file.backup;
            // Thrown before anything of this file is moved or removed, so the new content is not
            // lost as well when the old cannot be found.
            if (source.empty())
                throw FileError(f.file.target, "holds the new content of a change that was cut off, but what it held "
                                               "before is no longer where that change kept it; it is left as it is");
            RenamePath(source, f.file.target);
        } else {
            // The change made this file, so undoing it means that there is no file again.
            RemoveFile(f.file.target);
        }
    }
    // True only when `name` still holds what the change put there, so the caller may remove or
    // move it. A missing name gives false, and so does a foreign file, once it is moved aside and
    // noted.
    const auto ours = [&](const fs::path& name, const FileLook& made, const std::string& what) {
        const FileLook look = LookAt(name);
        if (!look.Exists()) return false;
        if (look.SameUnchanged(made)) return true;
        const fs::path aside = SetAside(name);
        notes.push_back("Moved " + Utf8FromPath(name) + " aside as " + NameOf(aside) + ": it is not " + what +
                        " that an interrupted change left there.");
        return false;
    };
    if (ours(f.Fresh(), f.fresh, "the new content of " + NameOf(f.file.target))) RemoveFile(f.Fresh());
    if (f.old.Exists() && ours(f.Kept(), f.kept, "what " + NameOf(f.file.target) + " held"))
        RemoveFile(f.Kept());
    // Has to come last: the old content may have been waiting at the backup's name, and moving the
    // earlier backup there before the target was restored would destroy it.
    if (f.KeepsBackup() && f.older.Exists() &&
        ours(f.Older(), f.older, "the backup " + NameOf(f.file.backup) + " as it was"))
        MoveOver(f.Older(), f.file.backup);
}

// Handles up to three things in each folder, in this order: the mark of a finished change, an
// intent never completed, and an intent in force. `finished` may be null; otherwise it receives
// the description of each change that a mark shows as finished.
RecoveryNotes RecoverCommits(FolderLocks& locks, std::vector<std::string>* finished) {
    RecoveryNotes notes;
    for (const fs::path& folder : locks.Folders()) {
        // Commit makes this mark by renaming the main intent, so it reads as the same kind of
        // record. The files it names already hold their new content and are left alone.
        if (const fs::path done = DonePathIn(folder); LookAt(done).Exists()) {
            const ChangeRecord change = ReadRecord(done, folder);
            if (finished) finished->push_back(change.what);
            RemoveFile(done);
            SyncFolder(folder);
            std::vector<std::string> names;
            for (const CommittedFile& f : change.files) names.push_back(Utf8FromPath(f.file.target));
            notes.push_back("An interrupted run had finished its change of " + Listed(names) +
                            " but was cut off before it could say so; the change stands.");
        }
        const fs::path path = IntentPathIn(folder);
        // Commit writes an intent under this name and renames it once complete, so the text here
        // may be partial. It is removed without being read.
        if (const fs::path fresh = WithEnding(path, kNewEnding); LookAt(fresh).Exists()) {
            RemoveFile(fresh);
            notes.push_back("Removed " + Utf8FromPath(fresh) + ", the intent of a change that was cut off before "
                            "it began; no file was changed by it.");
        }
        if (!LookAt(path).Exists()) continue;
        ChangeRecord intent = ReadRecord(path, folder);
        fs::path primaryFolder = folder;
        std::vector<fs::path> intents = {path};
        // A primary of "." marks the main intent itself. Otherwise it leads to the main one's
        // folder: from /w/b, "../a" gives /w/a.
        if (intent.primary != ".") {
            primaryFolder = (folder / intent.primary).lexically_normal();
            const fs::path primary = IntentPathIn(primaryFolder);
            locks.Add(primaryFolder, kRecovering);
            // Commit writes the second intents before the main one, so a missing main intent can
            // also mean that it was never written. In neither case is there a target to undo.
            if (!LookAt(primary).Exists()) {
                // The main intent is gone: the change took effect.
                RemoveFile(path);
                SyncFolder(folder);
                notes.push_back("Removed " + Utf8FromPath(path) + ", left by an interrupted run: the change it named "
                                "had taken effect, or had not begun.");
                continue;
            }
            ChangeRecord main = ReadRecord(primary, primaryFolder);
            // The id ties the intents of one change together. With different ids, undoing by the
            // main one would follow the record of another change, so it stops before any file is
            // touched.
            if (main.id != intent.id)
                throw FileError(path, "names a change whose main intent " + Utf8FromPath(primary) +
                                          " is another one; nothing was changed. Remove both once no run is going, "
                                          "then check the files they name");
            // From here on the main record serves, with its paths counted from the main folder;
            // the second intent was only the way to it.
            intent = std::move(main);
            intents = {primary};
        }
        // Every folder of the change is locked before the first file is rolled back, as the caller
        // may hold only some of them.
        for (const CommittedFile& f : intent.files) locks.Add(f.file.target.parent_path(), kRecovering);
        // The others are put in front, which keeps the main intent at the back, where the removal
        // below expects it.
        for (const fs::path& other : FoldersOf(intent.files))
            if (other != primaryFolder) intents.insert(intents.begin(), IntentPathIn(other));

        RecoveryNotes asides;
        // Undone in the reverse of the order in which Commit renames the files. What is moved
        // aside is collected apart, so that it follows the summary note.
        for (auto f = intent.files.rbegin(); f != intent.files.rend(); ++f) RollBack(*f, asides);
        // The restored names must be on disk before the intents go; after that, nothing would tell
        // a later run how to undo them.
        for (const fs::path& other : FoldersOf(intent.files)) SyncFolder(other);
        // The main intent goes last: until then the change is undone again.
        for (std::size_t i = 0; i + 1 < intents.size(); ++i) RemoveQuietly(intents[i]);
        // A second intent that stays behind is harmless, since the next run finds no main one and
        // removes it. A main intent that cannot be removed is an error, as it still calls for
        // undoing.
        RemoveFile(intents.back());
        for (const fs::path& other : FoldersOf(intent.files)) SyncFolder(other);

        std::vector<std::string> names;
        bool backups = false;
        for (const CommittedFile& f : intent.files) {
            names.push_back(Utf8FromPath(f.file.target));
            backups = backups || f.KeepsBackup();
        }
        notes.push_back("An interrupted run had begun to change " + Listed(names) +
                        " and was cut off before the change took effect; " +
                        (names.size() == 1 ? std::string(backups ? "it and its backup are" : "it is")
                                           : std::string(backups ? "they and their backups are" : "they are")) +
                        " as they were before that run.");
        notes.insert(notes.end(), asides.begin(), asides.end());
    }
    return notes;
}

// Call it only when no intent stands for these files: the names it clears away are the ones
// RollBack needs to bring the old content back.
RecoveryNotes RecoverLeftovers(const FolderLocks& locks, const fs::path& target, const fs::path& backup,
                               const BackupCheck& check, PathResolver& names) {
    if (!locks.Holds(target.parent_path()))
        throw std::logic_error("RecoverLeftovers: a file of a folder whose lock is not held");
    RecoveryNotes notes;
    const std::string targetName = NameOf(target);
    // Turns a failed removal into an error that tells the user which file to remove before trying
    // again.
    const auto remove = [](const fs::path& path) {
        try {
            RemoveFile(path);
        } catch (const FileError& e) {
            throw FileError(path, "is left from an interrupted run and " + e.problem() +
                                      "; remove it, then try again. Nothing was changed");
        }
    };
    const auto setAside = [&](const fs::path& path, const std::string& why) {
        fs::path aside;
        try {
            aside = SetAside(path);
        } catch (const FileError& e) {
            throw FileError(path, why + ", and it cannot be moved aside (" + e.problem() +
                                      "); move it away, then try again. Nothing was changed");
        }
        notes.push_back("Moved " + Utf8FromPath(path) + " aside as " + NameOf(aside) + ": " + why + ".");
    };
    const auto removeLink = [&](const fs::path& path) {
        remove(path);
        notes.push_back("Removed " + Utf8FromPath(path) + ", a link that stood where a new copy of " + targetName +
                        " is written; what it points to is untouched.");
    };

    const FileLook now = LookAt(target);
    const fs::path fresh = names.Beside(target, kNewEnding);
    // This look is used again after the file is gone: whether there was a new copy tells, further
    // down, if the run was cut off before or after it replaced the target.
    const FileLook freshLook = LookAt(fresh);
    if (freshLook.kind == FileLook::Kind::Link) {
        removeLink(fresh);
    } else if (freshLook.kind == FileLook::Kind::Regular) {
        remove(fresh);
        notes.push_back("Removed " + Utf8FromPath(fresh) + ", left unfinished by an interrupted run; " + targetName +
                        " is as it was before that run.");
    } else if (freshLook.Exists()) {
        setAside(fresh, "it is " + WhatItIs(freshLook) + ", which no run of these tools leaves there");
    }

    if (!backup.empty()) {
        const std::string backupName = NameOf(backup);
        const fs::path kept = names.Beside(backup, kNewEnding);
        const FileLook keptLook = LookAt(kept);
        if (keptLook.kind == FileLook::Kind::Link) {
            removeLink(kept);
        } else if (keptLook.Exists() && keptLook.SameFile(now)) {
            // Both names lead to the same file, so removing this one loses no content.
            remove(kept);
            notes.push_back("Removed " + Utf8FromPath(kept) + ", a second name of " + targetName +
                            " left by an interrupted run; " + targetName + " and its backup are as they were.");
        } else if (keptLook.Exists() && freshLook.Exists()) {
            // Cut off while it was copied, before anything changed.
            bool copy = false;
            // The copy may have been cut short, so only its own length is compared: 4096 bytes
            // here against the first 4096 of a target of 10000. One longer than the target cannot
            // be a copy of it.
            if (keptLook.IsRegular() && now.IsRegular() && keptLook.size <= now.size) {
                auto a = BinaryFile::OpenRead(kept);
                auto b = BinaryFile::OpenRead(target);
                copy = EqualBytes(a, 0, b, 0, keptLook.size);
            }
            if (copy) {
                remove(kept);
                notes.push_back("Removed " + Utf8FromPath(kept) + ", a second copy of " + targetName +
                                " made by the same run.");
            } else {
                setAside(kept, "it is not a copy of " + targetName + ", as an interrupted run leaves it; the backup " +
                                   backupName + " stays as it is");
            }
        } else if (keptLook.Exists()) {
            // An earlier version of these tools left the old content here
            // between its two renames; only that becomes the backup.
            std::string problem;
            // Without a new copy beside the target, this may be the only old content left, so it
            // must pass each test before it replaces the backup: a regular file, with no other
            // name, and accepted by `check` if the caller gave one.
            if (!keptLook.IsRegular())
                problem = "it is " + WhatItIs(keptLook);
            else if (keptLook.links != 1)
                problem = "it is a second name of another file";
            else if (check)
                problem = check(kept);
            if (problem.empty()) {
                try {
                    MoveOver(kept, backup);
                } catch (const FileError& e) {
                    throw FileError(kept, "holds " + targetName + " as it was before an interrupted run replaced it, "
                                          "but it cannot become its backup " + backupName + " (" + e.problem() +
                                          "); move it there, then try again. Nothing was changed");
                }
                notes.push_back("An interrupted run had already replaced " + Utf8FromPath(target) +
                                "; what it held before, left in " + NameOf(kept) + ", is now its backup " + backupName +
                                ".");
            } else {
                setAside(kept, problem + ", so it is not what " + targetName + " held before an interrupted run; the "
                                         "backup " + backupName + " stays as it is");
            }
        }
    }

    // What a change that took effect no longer needed.
    for (const auto& [left, what] : {std::pair{backup.empty() ? fs::path() : names.Beside(backup, kReplacedEnding),
                                               "the backup before last, which a finished run no longer needed"},
                                     std::pair{names.Beside(target, kReplacedEnding),
                                               "what the file held before a finished run replaced it"}}) {
        // Without a backup the first entry is an empty path, and there is nothing to look at.
        if (left.empty()) continue;
        const FileLook look = LookAt(left);
        if (look.kind == FileLook::Kind::Regular || look.kind == FileLook::Kind::Link) {
            remove(left);
            notes.push_back("Removed " + Utf8FromPath(left) + ", " + what + ".");
        } else if (look.Exists()) {
            setAside(left, "it is " + WhatItIs(look) + ", which no run of these tools leaves there");
        }
    }
    // Each removal or move above adds a note, so without notes the folder has not changed.
    if (!notes.empty()) SyncFolder(target.parent_path());
    return notes;
}

}  // namespace platform
