#pragma once

// Small changes in place to several files of one folder, made all or nothing
// the way SQLite makes them. Before the first byte changes, every range that
// will be overwritten goes, with the bytes it holds and the bytes it will
// hold, into a journal beside the files; the journal is flushed and only then
// takes its name. Then the files are changed and flushed, and removing the
// journal is the one step that commits them all. A journal that an
// interrupted run left behind is found by the next run that takes the
// folder's lock, checked, and played back: every file it names is put back
// as it was before that run.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FolderLock;

// The journal of a run that changes files in place, beside the lock file,
// and the name it has while it is written.
inline constexpr std::string_view kJournalFileName = "gp4tools.journal";
inline constexpr std::string_view kUnfinishedJournalFileName = "gp4tools.journal.new";

// One range of a file that a run overwrites.
struct ChangedRange {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> before;  // what the range held before the run
    std::vector<std::uint8_t> after;   // what the run puts there; as long as `before`
};

// What a run changes in one file; the file's length stays as it is.
struct ChangedFile {
    std::filesystem::path path;
    std::uint64_t length = 0;
    std::vector<ChangedRange> ranges;  // by offset, none touching another
};

// The writes a run means to make, gathered before any of them is made. A
// later write lies over an earlier one, as it would on the disk.
class InPlaceWrites {
public:
    // `bytes` are to go at `offset` of `file`, which exists. Two paths of
    // the same file name one file.
    void Write(const std::filesystem::path& file, std::uint64_t offset, std::span<const std::uint8_t> bytes);

    // Lays the writes meant for `file` over `block`, which holds the file's
    // bytes from `offset` as they are now: the block then reads as it will
    // once the writes are made. Whether any write lies in the block.
    bool LayOver(const std::filesystem::path& file, std::uint64_t offset, std::span<std::uint8_t> block) const;

    bool empty() const { return files_.empty(); }

    // Each file in the order of its first write, with the ranges the writes
    // cover (writes that overlap or touch make one range) and what each will
    // hold; `before` and `length` are left for the run to read.
    std::vector<ChangedFile> Ranges() const;

private:
    struct Piece {
        std::uint64_t offset;
        std::vector<std::uint8_t> bytes;
    };
    struct File {
        std::filesystem::path path;
        std::vector<Piece> pieces;  // in the order they were written
    };
    // The index of the file that `file` names; files_.size() for none.
    std::size_t IndexOf(const std::filesystem::path& file) const;

    std::vector<File> files_;
};

// A file of the lock's folder that takes new content in the same step as a
// run's writes in place, and whose taking its place commits them: the
// record of what the run did, which must never disagree with the files.
struct CommitPoint {
    std::filesystem::path path;
    std::string content;
};

// Makes `writes` in files of the lock's folder, all of them or, after any
// failure, none: the old bytes of every range are journaled, flushed and the
// journal named before the first write, each file is flushed after its
// writes, and the journal's removal commits them. A failure puts the old
// bytes back before it throws platform::FileError, whose text then says so;
// when even that fails, the journal stays for the next run to play back and
// the text says that instead. A file outside the folder, or too short for a
// write, is refused before anything is written. Returns every range with
// what it held before and holds now; when no byte would change, nothing is
// written, not even the journal.
//
// With `commit`, the journal also names that file with its new content's
// length and checksum; the content is written and flushed as NAME.new once
// the journal is named, and renamed over NAME once every file is flushed.
// That rename, not the journal's removal, commits the run: from then on a
// failure or a kill ends with the run's writes in place. Without a byte to
// change, only the commit file takes its new content.
std::vector<ChangedFile> WriteAllOrNothing(const FolderLock& lock, const InPlaceWrites& writes,
                                           const CommitPoint* commit = nullptr);

// Puts right what an interrupted WriteAllOrNothing left in the lock's
// folder. A journal still unnamed changed nothing: it is removed. A named
// journal is read whole and checked first (its checksum, that it names
// plain files of this folder and ranges inside them) and refused with
// platform::FileError, changing nothing, when it does not hold up. Then
// each file it names whose ranges hold, byte for byte, either what the run
// found there or what it wrote gets its old bytes back and is flushed; a
// file changed since by something else (gone, of another length, or with
// other bytes in those ranges) is left as it is and said so. When the
// journal names a commit file that already holds the run's content, the
// run had committed: each such file gets the run's bytes instead, and is
// finished as the run left it. A commit file's NAME.new left behind is
// removed. Then the journal is removed. Returns one text for the user per thing done; none
// when there was nothing to do.
std::vector<std::string> RecoverRollbackJournal(const FolderLock& lock);

// Called with what WriteAllOrNothing or RecoverRollbackJournal has just
// done to the disk, after each step that writes, flushes, names or removes
// a file. The programs never set it; tests set it to stop a run where a kill
// would, and clear it with an empty function.
void SetJournalStepObserver(std::function<void(std::string_view step)> observer);

}  // namespace platform
