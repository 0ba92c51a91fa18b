/*
 * Changes several files as one, so that after a failure or a cut either all or none of them are
 * changed. Stage and StageCopy go through StageMade, which puts the new content beside the target
 * and keeps the old under a second name; no target changes before Commit. Commit writes the
 * intents, does the renames and then takes the main intent away, which is the moment the change
 * takes effect; a failure before that is undone from the looks taken at staging. A commit or a
 * failed staging ends the object's use through done_, while cutOff_ leaves the disk as a killed
 * run would.
 */
#include "platform/file_commit.h"

#include "platform/code_page.h"
#include "platform/commit_record.h"
#include "platform/file_error.h"
#include "platform/file_look.h"
#include "platform/file_steps.h"
#include "platform/file_system.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace platform {

namespace fs = std::filesystem;

namespace {

// What is left as it was, after a failure while `files` were staged or
// committed, with the files still to be staged; `named` is the path the
// error names.
std::string UnchangedText(const std::vector<const CommittedFile*>& files, const std::vector<CommitFile>& coming,
                          const fs::path& named) {
    struct Named {
        fs::path target;
        bool backup;
        bool existed;
    };
    std::vector<Named> all;
    for (const CommittedFile* f : files) all.push_back({f->file.target, f->KeepsBackup(), f->old.Exists()});
    // Files announced but not staged yet are named too, each only once. Nothing has looked at them
    // so far, so they count as existing.
    for (const CommitFile& file : coming)
        if (std::none_of(all.begin(), all.end(), [&](const Named& n) { return n.target == file.target; }))
            all.push_back({file.target, !file.backup.empty(), true});
    // Files the change was to make are not there, as before: said of them
    // alone, when nothing else is named.
    if (std::any_of(all.begin(), all.end(), [](const Named& n) { return n.existed; }))
        std::erase_if(all, [](const Named& n) { return !n.existed; });
    if (all.size() == 1) {
        const Named& f = all.front();
        // If a.txt with a backup and a new b.txt were staged and the error names a.txt, b.txt is
        // dropped above and the text reads "it and its backup are as they were".
        const std::string who = named == f.target ? "it" : NameOf(f.target);
        if (f.backup) return who + " and its backup are as they were";
        return who + (f.existed ? " is as it was" : " was not made");
    }
    std::string names;
    bool backups = false;
    for (const Named& f : all) {
        names += (names.empty() ? "" : ", ") + NameOf(f.target);
        backups = backups || f.backup;
    }
    return names + (backups ? " and their backups are as they were" : " are as they were");
}

}  // namespace

// `coming` serves the error texts here, which name files that are still to be staged. Each file
// must still be staged by its own call.
FileCommit::FileCommit(const FolderLocks& locks, std::vector<CommitFile> coming, CommitWatch watch)
    : locks_(locks), coming_(std::move(coming)), watch_(std::move(watch)) {}

// Staging that was never committed is taken away again. After a cut it stays, for the next run to
// deal with.
FileCommit::~FileCommit() {
    if (!done_ && !cutOff_) RemoveStaged();
}

std::size_t FileCommit::Size() const { return files_.size(); }

// A standard exception from the watch is an ordinary failure, which the callers clean up after.
// Anything else stands for a cut: it passes their std::exception handlers, and cutOff_ keeps the
// destructor from tidying.
void FileCommit::Step(CommitStep::Kind kind, const fs::path& path, const fs::path& to) {
    if (!watch_) return;
    try {
        watch_(CommitStep{kind, path, to});
    } catch (const std::exception&) {
        throw;
    } catch (...) {
        cutOff_ = true;
        throw;
    }
}

// Removes a name only while it still holds what was staged there, so a file that someone else has
// put in its place survives. It runs in the destructor too and must not throw.
void FileCommit::RemoveStaged() noexcept {
    for (const CommittedFile& f : files_) {
        try {
            if (LookAt(f.Fresh()).SameUnchanged(f.fresh)) RemoveQuietly(f.Fresh());
            if (f.old.Exists() && LookAt(f.Kept()).SameUnchanged(f.kept)) RemoveQuietly(f.Kept());
        } catch (const std::exception&) {
            // Left for the next run, which removes what a staged change leaves.
        }
    }
    // Pointers into files_ end here, so an UnchangedText that uses them has to be built before
    // this call.
    files_.clear();
}

void FileCommit::Stage(const CommitFile& file, const ContentWriter& write) {
    StageMade(file, [&](const CommittedFile& s, UnfinishedFile& fresh) {
        std::vector<const CommittedFile*> all;
        // The file being staged joins files_ only when its staging is complete, so it is added by
        // hand for the text.
        for (const CommittedFile& f : files_) all.push_back(&f);
        all.push_back(&s);
        WriteNewFile(file.target, s.Fresh(), write, UnchangedText(all, coming_, file.target), fresh);
    });
}

void FileCommit::StageCopy(const CommitFile& file, const fs::path& of, bool mayShareFile) {
    StageMade(file, [&](const CommittedFile& s, UnfinishedFile& fresh) {
        std::vector<const CommittedFile*> all;
        for (const CommittedFile& f : files_) all.push_back(&f);
        all.push_back(&s);
        try {
            CopyFileData(of, s.Fresh(), mayShareFile, fresh);
        } catch (const FileError& e) {
            // An error about the new copy itself gives just its problem, as the text already
            // speaks of that copy. An error about another path, such as the source, is quoted
            // whole so that its path is not lost.
            throw FileError(file.target, "no copy of " + Utf8FromPath(of) + " can be made beside it (" +
                                             (e.path() == s.Fresh() ? e.problem() : std::string(e.what())) + "); " +
                                             UnchangedText(all, coming_, file.target));
        }
    });
}

// Checks the names first, then has `make` write the new content, and last keeps the old. The file
// joins files_ only after all of that, and a failure on the way takes back the files staged before
// it as well.
void FileCommit::StageMade(const CommitFile& file,
                           const std::function<void(const CommittedFile& staged, UnfinishedFile& fresh)>& make) {
    // A failed staging sets done_ too, so nothing more can be staged after one.
    if (done_) throw std::logic_error("FileCommit: staged after the commit");
    if (!locks_.Holds(file.target.parent_path()))
        throw std::logic_error("FileCommit: a file of a folder whose lock is not held");
    CommittedFile s;
    s.file = file;
    std::vector<const CommittedFile*> all;
    for (const CommittedFile& f : files_) all.push_back(&f);
    all.push_back(&s);
    // Nothing staged is left after a failure, and the error says that every
    // file is as it was.
    const auto fail = [&](const fs::path& named, const std::string& problem) {
        // Built before RemoveStaged, which empties the list that `all` points into.
        FileError error(named, problem + "; " + UnchangedText(all, coming_, named));
        RemoveStaged();
        done_ = true;
        return error;
    };

    // What lies at the names before anything is made.
    fs::path refused;
    std::string refusal;
    try {
        s.old = LookAt(file.target);
        // This and the missing file below are mistakes of the caller, thrown as logic_error so
        // that the FileError handler does not turn them into a refusal.
        for (const CommittedFile& f : files_)
            if (f.file.target == file.target)
                throw std::logic_error("FileCommit: one file staged twice");
        if (s.KeepsBackup() && !s.old.Exists()) throw std::logic_error("FileCommit: a backup of a file that is not there");
        if (s.KeepsBackup()) s.older = LookAt(file.backup);
        const auto replaceable = [](const FileLook& look) {
            return !look.Exists() || look.kind == FileLook::Kind::Regular || look.kind == FileLook::Kind::Link;
        };
        if (!replaceable(s.old)) {
            refused = file.target;
            refusal = "is " + WhatItIs(s.old) + ", not a file that can be replaced";
        } else if (!replaceable(s.older)) {
            refused = file.backup;
            refusal = "is " + WhatItIs(s.older) + ", so it cannot become the backup";
        } else if (s.KeepsBackup() && LookAt(s.Older()).Exists()) {
            // Commit moves the present backup to this name, so it must be free; what lies there
            // may be needed by an earlier run's recovery.
            refused = file.target;
            refusal = NameOf(s.Older()) + " is there already: an interrupted run may have left it (remove it once no "
                                          "run is going)";
        } else if (const std::string held = HeldOpenProblem(file.target); !held.empty()) {
            // Asked at staging, so that a file in use is refused before any content is written.
            refused = file.target;
            refusal = held;
        } else if (const std::string held = s.KeepsBackup() ? HeldOpenProblem(file.backup) : ""; !held.empty()) {
            refused = file.backup;
            refusal = held;
        }
    } catch (const FileError& e) {
        refused = e.path();
        refusal = e.problem();
    }
    if (!refusal.empty()) throw fail(refused, refusal);

    try {
        Step(CommitStep::Kind::Write, s.Fresh());
    } catch (const FileError& e) {
        throw fail(file.target, e.path() == s.Fresh() ? e.problem() : std::string(e.what()));
    } catch (const std::exception& e) {
        throw fail(file.target, e.what());
    }
    // Both stay marked as unfinished until Commit puts an intent in place, since up to then no
    // record tells the next run of them.
    UnfinishedFile fresh, kept;
    try {
        make(s, fresh);
    } catch (const std::exception&) {
        // The error of `make` already says what is unchanged, so it is passed on as it is and not
        // through fail().
        RemoveStaged();
        done_ = true;
        throw;
    }
    try {
        // Taken once the content is complete: RollBack and RemoveStaged recognise the file by this
        // look, and a later write to it would make it a stranger to them.
        s.fresh = LookAt(s.Fresh());
        if (s.old.Exists()) {
            Step(CommitStep::Kind::KeepOld, file.target, s.Kept());
            try {
                LinkOrCopy(file.target, s.Kept(), kept);
            } catch (const FileError& e) {
                throw FileError(file.target, "what it holds cannot be kept as " + NameOf(s.Kept()) + " (" +
                                                 (e.path() == s.Kept() ? e.problem() : std::string(e.what())) + ")");
            }
            s.kept = LookAt(s.Kept());
        }
    } catch (const std::exception& e) {
        // This file is not in files_ yet, so the RemoveStaged call inside fail() would miss its
        // new content.
        RemoveQuietly(s.Fresh());
        const auto* error = dynamic_cast<const FileError*>(&e);
        throw fail(error ? error->path() : file.target, error ? error->problem() : std::string(e.what()));
    }
    files_.push_back(std::move(s));
    unfinished_.push_back(std::move(fresh));
    unfinished_.push_back(std::move(kept));
}

// The mark goes while the locks are still held, so that no other run can find it and report the
// change again. With the path cleared, a second call does nothing more.
void CommitReceipt::Release() noexcept {
    if (!mark_.empty()) {
        RemoveQuietly(mark_);
        SyncFolder(mark_.parent_path());
        mark_.clear();
    }
    locks_.reset();
}

CommitReceipt& CommitReceipt::operator=(CommitReceipt&& other) noexcept {
    if (this != &other) {
        Release();
        // Leaves `other` without a mark, or its destructor would remove the one taken over here.
        mark_ = std::exchange(other.mark_, {});
        if (other.locks_) locks_.emplace(std::move(*other.locks_));
        other.locks_.reset();
    }
    return *this;
}

CommitReceipt::~CommitReceipt() { Release(); }

void FileCommit::Commit() { (void)Commit(std::string_view()); }

// Runs in three stages: write the intents, rename the files, then clear up. A failure in the first
// removes the staging, one in the second rolls the files back, and one in the third is ignored
// because the change already stands.
CommitReceipt FileCommit::Commit(std::string_view what) {
    if (done_) throw std::logic_error("FileCommit: committed twice");
    if (files_.empty()) {
        done_ = true;
        return {};
    }
    const auto step = [this](CommitStep::Kind kind, const fs::path& path, const fs::path& to) { Step(kind, path, to); };
    const std::vector<fs::path> folders = FoldersOf(files_);
    std::vector<const CommittedFile*> all;
    for (const CommittedFile& f : files_) all.push_back(&f);

    // Each intent names every file of the change from its own folder; the
    // first folder's is the main one, whose removal makes the change take
    // effect. The others are written first, so that a main intent is only
    // ever found with all of them.
    ChangeRecord intent;
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
        // The clock's count in hex, so 255 would give "ff". At most 16 digits and the closing zero
        // are needed for 64 bits. Recovery compares it to see whether two intents belong together.
        char id[32];
        std::snprintf(id, sizeof id, "%llx", static_cast<unsigned long long>(now));
        intent.id = id;
    }
    intent.files = files_;
    intent.what = std::string(what);
    std::vector<fs::path> written;
    // For failures before any target is renamed: removing the intents written so far and the
    // staged files is enough to undo everything.
    const auto undoStaged = [&](const FileError& e) {
        FileError error(e.path(), e.problem() + "; " + UnchangedText(all, coming_, e.path()));
        for (const fs::path& made : written) RemoveQuietly(made);
        RemoveStaged();
        done_ = true;
        throw error;
    };
    try {
        for (const fs::path& folder : folders) {
            step(CommitStep::Kind::SyncFolder, folder, {});
            // The staged names must be on disk before an intent that relies on them is.
            SyncFolder(folder);
        }
        // Counts down to the main folder: with three folders, i is 2, 1 and then 0.
        for (std::size_t i = folders.size(); i-- > 0;) {
            const fs::path path = IntentPathIn(folders[i]);
            // An intent already there is the only record for undoing its change, so it must not be
            // replaced.
            if (LookAt(path).Exists())
                throw FileError(path, "is left from an interrupted change that was not undone");
            // The way from this folder to the main one: for /w/b with the main folder /w/a it is
            // "../a".
            intent.primary = i == 0 ? fs::path(".") : folders[0].lexically_relative(folders[i]);
            const std::string text = RecordText(intent, folders[i]);
            step(CommitStep::Kind::WriteIntent, path, {});
            // Written whole under a name of its own first: an intent is
            // either there and complete, or not there.
            const fs::path fresh = WithEnding(path, kNewEnding);
            try {
                UnfinishedFile unfinishedIntent;
                auto out = CreateUnfinished(fresh, unfinishedIntent);
                out.Write(text.data(), text.size());
                // Flushed before the rename, so that the final name cannot come to stand for text
                // that is not on disk yet.
                out.FlushToDisk();
                out.Close();
                // An interrupt waits for the rename. Before the first intent
                // it removes all the staging made; once one is in place it
                // leaves them, and the next run undoes the change.
                const InterruptsHeld held;
                unfinishedIntent.Finish();
                for (UnfinishedFile& staged : unfinished_) staged.Finish();
                RenamePath(fresh, path);
            } catch (const FileError&) {
                RemoveQuietly(fresh);
                throw;
            }
            // Listed only after the rename, so that undoing removes no intent but those of this
            // commit.
            written.push_back(path);
            SyncFolder(folders[i]);
        }
    } catch (const FileError& e) {
        undoStaged(e);
    } catch (const std::exception& e) {
        undoStaged(FileError(files_.front().file.target, e.what()));
    }

    try {
        for (const CommittedFile& f : files_) {
            // RollBack relies on this order for each file: the earlier backup steps aside, the new
            // content takes the target's name, and only then does the old content become the
            // backup. At each point the old content still has a name.
            if (f.KeepsBackup() && f.older.Exists()) {
                step(CommitStep::Kind::Rename, f.file.backup, f.Older());
                MoveOver(f.file.backup, f.Older());
            }
            step(CommitStep::Kind::Rename, f.Fresh(), f.file.target);
            RenamePath(f.Fresh(), f.file.target);
            if (f.KeepsBackup()) {
                step(CommitStep::Kind::Rename, f.Kept(), f.file.backup);
                MoveOver(f.Kept(), f.file.backup);
            }
        }
        for (const fs::path& folder : folders) {
            step(CommitStep::Kind::SyncFolder, folder, {});
            // All renames must be on disk before the main intent goes; otherwise a power cut could
            // leave some of them undone with no record of the change.
            SyncFolder(folder);
        }
        // The change takes effect. A described one leaves its mark until
        // its user has been told.
        step(CommitStep::Kind::RemoveIntent, IntentPathIn(folders[0]), {});
        if (what.empty()) RemoveFile(IntentPathIn(folders[0]));
        else RenamePath(IntentPathIn(folders[0]), DonePathIn(folders[0]));
    } catch (const std::exception& failure) {
        // Keeps the destructor from removing staged files, which the next run needs if the undoing
        // below fails.
        done_ = true;
        const FileError* error = dynamic_cast<const FileError*>(&failure);
        const fs::path named = error ? error->path() : files_.front().file.target;
        const std::string problem = error ? error->problem() : std::string(failure.what());
        try {
            RecoveryNotes unexpected;
            for (auto f = files_.rbegin(); f != files_.rend(); ++f) RollBack(*f, unexpected);
            for (const fs::path& folder : folders) SyncFolder(folder);
            // The main intent was written last and so goes first. If a second one then stays
            // behind, the next run finds no main intent and only removes it.
            for (auto path = written.rbegin(); path != written.rend(); ++path) RemoveFile(*path);
        } catch (const std::exception& undo) {
            throw FileError(named, problem + "; the change cannot be undone now (" + undo.what() +
                                       "), so its intent stays, and the next run that changes files here puts " +
                                       Listed([&] {
                                           std::vector<std::string> names;
                                           for (const CommittedFile& f : files_) names.push_back(NameOf(f.file.target));
                                           return names;
                                       }()) +
                                       " back as they were");
        }
        for (const fs::path& folder : folders) SyncFolder(folder);
        throw FileError(named, problem + "; " + UnchangedText(all, coming_, named));
    }
    // The end of the main intent must be on disk before the old contents are removed below, or a
    // power cut could bring back an intent that can no longer be undone.
    SyncFolder(folders[0]);
    done_ = true;

    // The change has taken effect. What is left are names nobody needs; a
    // failure here leaves them for the next run, which removes them.
    try {
        for (std::size_t i = 1; i < folders.size(); ++i) {
            step(CommitStep::Kind::RemoveIntent, IntentPathIn(folders[i]), {});
            RemoveQuietly(IntentPathIn(folders[i]));
        }
        for (const CommittedFile& f : files_) {
            // With a backup, Kept() has become the backup and only the one before it is left over.
            // Without one, Kept() itself is.
            if (f.KeepsBackup() && f.older.Exists()) {
                step(CommitStep::Kind::Remove, f.Older(), {});
                RemoveQuietly(f.Older());
            }
            if (!f.KeepsBackup() && f.old.Exists()) {
                step(CommitStep::Kind::Remove, f.Kept(), {});
                RemoveQuietly(f.Kept());
            }
        }
    } catch (const std::exception&) {
        // Left for the next run.
    }
    for (const fs::path& folder : folders) SyncFolder(folder);
    return what.empty() ? CommitReceipt() : CommitReceipt(DonePathIn(folders[0]));
}

fs::path BackupPathOf(const fs::path& target, PathResolver& names) { return names.Beside(target, ".bak"); }

fs::path BackupPathOf(const fs::path& target) {
    PathResolver names;
    return BackupPathOf(target, names);
}

// The same name as CommittedFile::Fresh(), so it tells where the new content of `target` is
// staged.
fs::path TemporaryPathFor(const fs::path& target) { return WithEnding(target, kNewEnding); }

}  // namespace platform
