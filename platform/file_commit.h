#pragma once

// Several files that change together, all or none, whatever fails and
// wherever the run is cut off. Each new content is written beside its file
// as NAME.new and flushed, and a second name of what the file holds now is
// made (for a file that keeps a backup, BACKUP.new; for one that does not,
// NAME.old), before anything changes. Then an intent that names every file
// is written and flushed in each folder of the change (gp4tools.intent),
// then the files are renamed into place, and the intent's removal is the
// moment the change takes effect; last, the old backups go.
//
// A run cut off before that moment is undone by the next run that takes
// the lock of one of those folders: the player was never told the change
// was made, and will make it again, so it must start from the files as
// they were. Finishing it instead would make the installed archive the
// backup of that second install, and the archive as it was would be lost.
//
// Every name the commit writes lies beside its file, under the lock of the
// folder that holds it (FolderLocks), so no run ever touches what another
// run that is still going has left.

#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/interrupted_run.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Writes the whole new content of a file at the current position of `out`.
using ContentWriter = std::function<void(BinaryFile& out)>;

// One file of a change: its path, and where what it holds is kept (empty
// for a file kept nowhere, such as a copy put back or a record).
struct CommitFile {
    std::filesystem::path target;
    std::filesystem::path backup;
};

// A step of a commit just before it reaches the file system: for a test
// that stops a run between two steps, as a crash would, or fails one.
struct CommitStep {
    enum class Kind { Write, KeepOld, SyncFolder, WriteIntent, Rename, RemoveIntent, Remove };
    Kind kind;
    std::filesystem::path path;
    std::filesystem::path to;  // for a rename
};

// Called before each step. A watch that throws a std::exception makes the
// step fail; one that throws anything else stops the commit where it is,
// as a crash would (nothing is cleaned up).
using CommitWatch = std::function<void(const CommitStep&)>;

struct CommittedFile;

// A change that has taken effect, while its user has not yet been told: as
// long as it lives, a mark beside the files says so, and a run that finds
// the mark knows that the change was made by a run cut off before it could
// say so (RecoverCommits). It removes the mark when it goes.
class CommitReceipt {
public:
    CommitReceipt() = default;
    explicit CommitReceipt(std::filesystem::path mark) : mark_(std::move(mark)) {}
    CommitReceipt(CommitReceipt&& other) noexcept
        : mark_(std::exchange(other.mark_, {})), locks_(std::move(other.locks_)) {}
    CommitReceipt& operator=(CommitReceipt&& other) noexcept;
    CommitReceipt(const CommitReceipt&) = delete;
    CommitReceipt& operator=(const CommitReceipt&) = delete;
    ~CommitReceipt();

    // Keeps the locks of the change until the mark is gone, so that no other
    // run finds it meanwhile.
    void Hold(FolderLocks locks) { locks_.emplace(std::move(locks)); }

private:
    void Release() noexcept;

    std::filesystem::path mark_;
    std::optional<FolderLocks> locks_;
};

class FileCommit {
public:
    // Every file must lie in a folder that `locks` holds. `coming` names the
    // files the change will stage, so that a failure before the last is
    // staged says that all of them are as they were.
    explicit FileCommit(const FolderLocks& locks, std::vector<CommitFile> coming = {}, CommitWatch watch = {});
    FileCommit(const FileCommit&) = delete;
    FileCommit& operator=(const FileCommit&) = delete;
    // What was staged and not committed is removed again.
    ~FileCommit();

    // Writes the new content of `file.target` through `write` into
    // NAME.new, a file made for it (never one that is there already, never
    // through a link), flushes it, and gives what the target holds now a
    // second name. A file that keeps a backup must exist. On any failure
    // nothing staged so far is left, and a FileError names the target, says
    // why and says that every file is as it was.
    void Stage(const CommitFile& file, const ContentWriter& write);

    // As Stage, with the bytes of the file `of` as they are now as the new
    // content, made as CopyFileData makes them: a clone where the file
    // system offers one, else, when `mayShareFile`, a second name of `of`
    // itself (which whatever is written into `of` later changes too), else
    // a flushed copy.
    void StageCopy(const CommitFile& file, const std::filesystem::path& of, bool mayShareFile);

    // Puts every staged content in its file's place and what each held in
    // its backup, together. On any failure every file and every backup is as
    // it was, and a FileError says so; when even that could not be done, the
    // intent stays for the next run to undo the change, and the error says
    // that.
    void Commit();
    // As Commit, for a change described by `what` (the caller's words, which
    // a later run compares): its mark stays until the receipt goes.
    [[nodiscard]] CommitReceipt Commit(std::string_view what);

    // The files staged so far.
    std::size_t Size() const;

private:
    void Step(CommitStep::Kind kind, const std::filesystem::path& path, const std::filesystem::path& to = {});
    // Stages `file`, whose new content `make` writes into NAME.new, counted
    // unfinished as `fresh`.
    void StageMade(const CommitFile& file,
                   const std::function<void(const CommittedFile& staged, UnfinishedFile& fresh)>& make);
    void RemoveStaged() noexcept;

    const FolderLocks& locks_;
    std::vector<CommitFile> coming_;
    CommitWatch watch_;
    std::vector<CommittedFile> files_;
    // The names the staging made, which an interrupt removes until the
    // first intent is in place; from there on the next run undoes the change.
    std::vector<UnfinishedFile> unfinished_;
    bool done_ = false;
    // A watch stopped the commit as a crash would: nothing is cleaned up.
    bool cutOff_ = false;
};

// What a run put right of what interrupted runs left, one text per thing
// done, for the user; none when there was nothing to do.
using RecoveryNotes = std::vector<std::string>;

// Undoes each change whose intent lies in a folder that `locks` holds and
// that was cut off before it took effect, taking the locks of its other
// folders as well (FolderBusy when another run holds one of them). A
// change that had taken effect only has its intent removed. The marks of
// changes that took effect while their runs were cut off before they told
// their users go, and `finished`, when given, receives what described them.
// An intent that cannot be read stops the run with a FileError, nothing
// changed.
RecoveryNotes RecoverCommits(FolderLocks& locks, std::vector<std::string>* finished = nullptr);

// Tells whether a file may become a backup: "" when it may, else why not
// ("its directory runs past the end of the file").
using BackupCheck = std::function<std::string(const std::filesystem::path& file)>;

// Puts right what an interrupted replacement of `target`, in a folder that
// `locks` holds, left beside it once RecoverCommits has run: an unfinished
// NAME.new goes (the change never took effect), and so does a second name
// or a copy of `target` made beside it; an old backup (BACKUP.old) or old
// content (NAME.old) of a change that took effect goes. A BACKUP.new that
// an earlier version of these tools left between its two renames becomes
// `backup`, but only when it is a regular file of one name that `check`
// accepts; anything else left under a name of ours is moved aside under a
// name that says so (NAME.set-aside), and the backup stays. Names are
// matched without regard to case, as the run that left them may have spelt
// the target otherwise.
// `names` finds the names beside `target`; a resolver that has read its
// folder already finds them without reading it again.
RecoveryNotes RecoverLeftovers(const FolderLocks& locks, const std::filesystem::path& target,
                               const std::filesystem::path& backup, const BackupCheck& check, PathResolver& names);

// Where a change keeps what `target` held when it keeps it: NAME.bak, or
// the file of that name in another case when there is one, as `names`
// finds it.
std::filesystem::path BackupPathOf(const std::filesystem::path& target, PathResolver& names);
std::filesystem::path BackupPathOf(const std::filesystem::path& target);

// The name a file's new content has while it is written: NAME.new.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);

// The file every change writes into each folder it changes.
inline constexpr std::string_view kIntentFileName = "gp4tools.intent";
// What the intent becomes once a described change has taken effect, until
// its user has been told.
inline constexpr std::string_view kDoneFileName = "gp4tools.done";

}  // namespace platform
