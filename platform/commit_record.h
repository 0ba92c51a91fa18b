#pragma once

// The record of a change of several files (FileCommit): each file with the
// names the change gives it and what each of them held when the change was
// staged, and the text of the intent that names them all. The commit writes
// it; the recovery of a change cut off reads it and puts the files back by
// it.

#include "platform/file_commit.h"
#include "platform/file_look.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A new content while it waits for its name: NAME.new.
inline constexpr std::string_view kNewEnding = ".new";
// What a file or a backup held before a change, until the change takes effect.
inline constexpr std::string_view kReplacedEnding = ".replaced";

std::filesystem::path WithEnding(const std::filesystem::path& path, std::string_view ending);
std::filesystem::path IntentPathIn(const std::filesystem::path& folder);
std::filesystem::path DonePathIn(const std::filesystem::path& folder);

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names);

// One file of a change, with what it and its names were when it was
// staged. The ids tell, at any later point, which of the names holds what.
struct CommittedFile {
    CommitFile file;
    FileLook old;    // the target as it was; Missing for a file the change makes
    FileLook fresh;  // NAME.new, the new content
    FileLook kept;   // the second name (or copy) of the old content
    FileLook older;  // the backup as it was; Missing when there was none

    bool KeepsBackup() const { return !file.backup.empty(); }
    std::filesystem::path Fresh() const { return WithEnding(file.target, kNewEnding); }
    // Where the old content waits: BACKUP.new, from which it becomes the
    // backup, or NAME.replaced for a file that keeps none.
    std::filesystem::path Kept() const {
        return KeepsBackup() ? WithEnding(file.backup, kNewEnding) : WithEnding(file.target, kReplacedEnding);
    }
    std::filesystem::path Older() const { return WithEnding(file.backup, kReplacedEnding); }
};

// A change as its intent gives it, with the paths of its files below the
// folder that holds its main intent.
struct ChangeRecord {
    std::string id;
    std::string what;  // the caller's own words for the change; "" for none
    std::filesystem::path primary;  // in a second intent, the folder of the main one, relative to its own
    std::vector<CommittedFile> files;
};

// The intent's text, with the files' paths relative to `base`, the folder
// that holds it.
std::string RecordText(const ChangeRecord& record, const std::filesystem::path& base);

// The intent at `path`, its files' paths counted from `base`. Throws
// FileError, naming the intent and the line at fault, for a file that is no
// intent of these tools.
ChangeRecord ReadRecord(const std::filesystem::path& path, const std::filesystem::path& base);

// The folders of a change's files, in the order their locks are taken: the
// first holds the main intent.
std::vector<std::filesystem::path> FoldersOf(const std::vector<CommittedFile>& files);

// Puts one file of a change cut off before it took effect back as it was,
// by what its names hold now; doing it again does nothing more. A file at
// one of the change's names that is not what the change put there is moved
// aside, and said in `notes`.
void RollBack(const CommittedFile& file, RecoveryNotes& notes);

}  // namespace platform
