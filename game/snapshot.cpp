/*
 * Keeps a copy of each game file beside it under the file's own name plus ".orig", tells whether
 * archives still match their copies, and puts the copies back, one at a time or all together.
 * Taking a snapshot never replaces a copy that exists, so the first one kept stays the starting
 * point. Both restores follow the same order: list the files, lock them with their originals and
 * the record file, check each copy, then stage new contents and the changed record in one commit.
 * The store is tidied only after that commit. A save gets its own treatment, because it also holds
 * the player's progress: a single restore keeps the current save as a backup, while a full restore
 * puts back only its tyre codes.
 */
#include "game/snapshot.h"

#include "game/game_lock.h"
#include "game/record.h"
#include "game/record_run.h"
#include "game/settings_ranges.h"
#include "patcher/save_checksum.h"
#include "patcher/team_settings.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/file_commit.h"
#include "platform/file_compare.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/file_look.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "wad/directory.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <system_error>

namespace game {

namespace fs = std::filesystem;

namespace {

// Added after the whole file name, extension included, so cutting it off gives the game file's
// name back: "cars.wad.orig" belongs to "cars.wad".
constexpr std::string_view kOriginalEnding = ".orig";
constexpr std::string_view kSaveName = "f1gstate.sav";

// Decides what a snapshot covers. Any archive counts, whatever its name, but only one executable
// and one save do, so other files in the folder are never copied or restored.
bool IsGameFile(std::string_view name) {
    return platform::EndsWithIgnoringAsciiCase(name, ".wad") || platform::EqualIgnoringAsciiCase(name, "GP4.exe") ||
           platform::EqualIgnoringAsciiCase(name, kSaveName);
}

bool IsSave(const fs::path& file) {
    return platform::EqualIgnoringAsciiCase(platform::Utf8FromPath(file.filename()), kSaveName);
}

bool IsArchive(const fs::path& file) {
    return platform::EndsWithIgnoringAsciiCase(platform::Utf8FromPath(file.filename()), ".wad");
}

// The regular files of `folder` whose names `keep` takes, in name order.
std::vector<fs::path> FilesOf(const fs::path& folder, bool (*keep)(std::string_view)) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) throw platform::FileError(folder, "cannot be read: " + platform::DescribeError(ec));
    // The increment that takes an error code does not throw: on failure it sets ec and makes the
    // iterator the end, so the loop simply stops. Only the check after the loop tells that apart
    // from a full listing.
    for (; it != end; it.increment(ec)) {
        if (!keep(platform::Utf8FromPath(it->path().filename()))) continue;
        // A file that cannot be looked at is not taken for one that is not there.
        if (platform::FileExists(it->path())) files.push_back(it->path());
    }
    // A folder that fails part way is not taken for one that ends there.
    if (ec) throw platform::FileError(folder, "cannot be read: " + platform::DescribeError(ec));
    // Directory iteration has no promised order; sorting makes the steps reported to the caller
    // come out the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// The ending is tested first, so the subtraction cannot go below zero for a short name. The rest
// must itself be a game file's name: "GP4.exe.orig" is taken, "notes.txt.orig" is not.
bool IsKeptCopy(std::string_view name) {
    return platform::EndsWithIgnoringAsciiCase(name, kOriginalEnding) &&
           IsGameFile(name.substr(0, name.size() - kOriginalEnding.size()));
}

// A game file and its kept original, as the lock and its recovery take them.
std::vector<GameFile> WithOriginals(const GameFolder& folder, const std::vector<fs::path>& files) {
    std::vector<GameFile> both;
    for (const fs::path& file : files) {
        both.push_back(folder.File(platform::Utf8FromPath(file.filename())));
        const fs::path original = OriginalPathOf(file, folder.Names());
        both.push_back({platform::Utf8FromPath(original), original, {}});
    }
    return both;
}

// The writer holds its own copy of the path, since it may run after the caller's loop variable is
// gone, and it opens the source only when it runs.
platform::ContentWriter CopyOf(const fs::path& source) {
    return [source](platform::BinaryFile& out) {
        auto in = platform::BinaryFile::OpenRead(source);
        platform::CopyBytes(in, 0, in.Length(), out);
    };
}

// A missing file on either side counts as different, so a game file that was deleted is still
// written back from its original. Lengths are compared first, which keeps the byte comparison
// within both files.
bool SameBytes(const fs::path& a, const fs::path& b) {
    if (!platform::FileExists(a) || !platform::FileExists(b)) return false;
    auto first = platform::BinaryFile::OpenRead(a);
    auto second = platform::BinaryFile::OpenRead(b);
    return first.Length() == second.Length() && platform::EqualBytes(first, 0, second, 0, first.Length());
}

using TyreCodes = std::array<std::uint8_t, 4 * patcher::kTeamCount>;

// The teams' tyre codes of a save; none for a file too short to be one.
std::optional<TyreCodes> TyreCodesOf(const fs::path& save) {
    // The length is tested before the seek, so a file cut short gives no codes rather than a read
    // failure that would end the whole restore.
    auto file = platform::BinaryFile::OpenRead(save);
    if (file.Length() < patcher::kMinimumSaveLength) return std::nullopt;
    TyreCodes codes{};
    file.Seek(patcher::kSaveCodeOffset);
    file.ReadExact(codes.data(), codes.size());
    return codes;
}

// Checks the kept copy of `file` before anything is written from it: a
// damaged copy of an archive would break the game.
fs::path KeptCopyOf(const GameFolder& folder, const fs::path& file) {
    const fs::path original = OriginalPathOf(file, folder.Names());
    if (!platform::FileExists(original))
        throw platform::FileError(file, "has no kept original to go back to (" + platform::Utf8FromPath(original) +
                                            " not found); gp4mod snapshot keeps one");
    if (IsArchive(file)) {
        // The directory that is read is not used; the call is made for its check. The executable's
        // and the save's copies only have to exist.
        auto kept = platform::BinaryFile::OpenRead(original);
        wad::ReadCheckedDirectory(kept);
    }
    return original;
}

}  // namespace

fs::path OriginalPathOf(const fs::path& file, platform::PathResolver& names) { return names.Beside(file, kOriginalEnding); }

fs::path OriginalPathOf(const fs::path& file) {
    // A resolver for this one call. Callers that hold a GameFolder pass its Names() to the other
    // overload instead.
    platform::PathResolver names;
    return OriginalPathOf(file, names);
}

std::vector<fs::path> SnapshotFiles(const fs::path& folder) { return FilesOf(folder, IsGameFile); }

// Works from the copies, not from the game files, so a file that was deleted is still listed as
// long as its ".orig" is there. The paths returned may therefore name files that do not exist.
std::vector<fs::path> KeptFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& copy : FilesOf(folder, IsKeptCopy)) {
        const std::string name = platform::Utf8FromPath(copy.filename());
        files.push_back(platform::ResolveWindowsPath(platform::Utf8FromPath(folder) + "\\" +
                                                     name.substr(0, name.size() - kOriginalEnding.size())));
    }
    return files;
}

bool HasSnapshot(const GameFolder& folder) {
    for (const std::string& name : folder.Names().NamesIn(folder.Path()))
        if (IsKeptCopy(name) && platform::FileExists(folder.Path() / platform::PathFromUtf8(name))) return true;
    return false;
}

std::vector<ArchiveLook> LookAtArchives(const GameFolder& folder) {
    std::vector<ArchiveLook> looks;
    // FilesOf takes a plain function pointer, so this lambda must capture nothing.
    for (const fs::path& archive : FilesOf(folder.Path(), [](std::string_view name) {
             return platform::EndsWithIgnoringAsciiCase(name, ".wad");
         })) {
        const std::string name = platform::Utf8FromPath(archive.filename());
        const fs::path original = OriginalPathOf(archive, folder.Names());
        const fs::path backup = platform::BackupPathOf(archive, folder.Names());
        const std::string originalName = platform::Utf8FromPath(original.filename());
        // A kept original decides by comparing bytes. Without one, the mere presence of a backup
        // counts as changed, and with neither the archive is reported as unchanged for lack of any
        // sign, not because anything was compared.
        if (platform::FileExists(original)) {
            const bool same = SameBytes(archive, original);
            looks.push_back({archive, same,
                             same ? "It holds the bytes of " + originalName + ", kept as the game shipped it."
                                  : "It no longer holds the bytes of " + originalName +
                                        ", kept as the game shipped it."});
        } else if (platform::FileExists(backup)) {
            looks.push_back({archive, false,
                             "A change kept it as it was before as " + platform::Utf8FromPath(backup.filename()) +
                                 "; no original of " + name + " is kept."});
        } else {
            looks.push_back({archive, true,
                             "No change of these tools left a backup of it, and no original of it is kept."});
        }
    }
    return looks;
}

std::vector<SnapshotStep> TakeSnapshot(const GameFolder& folder, platform::MessageSink& messages) {
    const auto files = SnapshotFiles(folder.Path());
    const auto locks = LockGameFiles(folder, WithOriginals(folder, files), "keeping the game files as they are", messages);
    std::vector<SnapshotStep> steps;
    for (const auto& file : files) {
        const fs::path original = OriginalPathOf(file, folder.Names());
        std::error_code ec;
        // Looks at the name itself without following a link, so a folder or a dangling link called
        // NAME.orig also counts as taken and is not replaced.
        if (fs::exists(fs::symlink_status(original, ec))) {
            steps.push_back({file, false});
            continue;
        }
        // Each copy is put in place on its own, not in one commit as a full restore does. Copies
        // made before a failure are found by the next run and skipped.
        platform::ReplaceFile(original, CopyOf(file));
        steps.push_back({file, true});
    }
    return steps;
}

RestoreStep RestoreOriginal(const GameFolder& folder, const GameFile& file, platform::MessageSink& messages) {
    // The record may belong to another folder than the one passed in, or there may be none. When
    // there is one, its file is locked too, because it changes in the same commit as the game
    // file.
    const std::optional<GameFolder> recordFolder = RecordFolderOf(file.path);
    std::vector<GameFile> files = WithOriginals(folder, {file.path});
    if (recordFolder) files.push_back(RecordFileOf(*recordFolder));
    auto locks = LockGameFiles(folder, files, "putting back a kept original", messages);
    // Looked up only once the lock is held, so the check sees the copy as the lock's recovery left
    // it.
    const fs::path original = KeptCopyOf(folder, file.path);

    // The record, when it knows the file: none of the recorded runs'
    // changes of it are in it afterwards.
    std::optional<Record> record;
    // `record` stays empty when there is no record folder, when the record cannot be trusted or
    // when it does not know the file. The file is then restored all the same and the record is
    // left untouched, unlike in RestoreAllOriginals, which sets an untrusted record aside.
    if (recordFolder) {
        const RecordRead read = ReadRecordOf(*recordFolder);
        const std::string name = RecordName(*recordFolder, file.path);
        if (!read.Trusted()) {
            messages.Show("The record is not changed: " + UntrustedText(read.problem));
        } else if (read.record && (read.record->File(name) || IsPlainFile(*read.record, name))) {
            // A plain file such as GP4.exe has no file entry in the record, only ranges in
            // settings runs, hence the second test above. The changes go into this copy; the
            // record on disk keeps its content until the commit.
            record = read.record;
            LockStore(*recordFolder, locks, messages);
            TellForgotten(ForgetFile(*record, name), name, messages);
        }
    }
    const auto commitRecord = [&](platform::FileCommit& commit) {
        if (!record) return;
        StageRecord(commit, *recordFolder, *record);
    };
    // To be called after Commit only, when the record on disk no longer names the forgotten runs.
    const auto tidy = [&] {
        if (record) TidyStore(*recordFolder, *record, messages, false);
    };

    if (SameBytes(file.path, original)) {
        // The file needs no write, but the record may still list runs for it, so the record is
        // committed alone.
        if (record) {
            platform::FileCommit commit(locks);
            commitRecord(commit);
            commit.Commit();
            tidy();
        }
        return {file.path, Restored::AsKeptAlready};
    }
    // The save as it is holds the player's progress since the snapshot: it
    // is kept as the backup before the kept save takes its place.
    const bool keepCurrent = IsSave(file.path) && platform::FileExists(file.path);
    // With no backup to keep and no record to change, one file is all that is written, and a plain
    // replacement does. Otherwise the commit ties the file, its backup and the record together.
    if (!keepCurrent && !record) {
        platform::ReplaceFile(file.path, CopyOf(original));
        return {file.path, Restored::Whole};
    }
    platform::FileCommit commit(locks);
    // The kept save goes back whole, with the checksum it was kept with, so none is renewed here.
    commit.Stage({file.path, keepCurrent ? file.backup : fs::path()}, CopyOf(original));
    commitRecord(commit);
    commit.Commit();
    tidy();
    return {file.path, keepCurrent ? Restored::WholeKeepingCurrent : Restored::Whole};
}

std::vector<RestoreStep> RestoreAllOriginals(const GameFolder& folder, platform::MessageSink& messages) {
    auto files = KeptFiles(folder.Path());
    // The archives below the folder that the record knows have theirs too.
    const RecordRead before = ReadRecordOf(folder);
    // This reading comes before the lock and serves only to find which files to lock. The record
    // that gets changed is read again once the lock is held.
    if (before.record)
        for (const FileRecord& known : before.record->files) {
            const fs::path path = folder.File(known.file).path;
            // An archive directly in the folder is already listed through its copy; the search
            // keeps it from being locked and staged twice.
            if (std::find(files.begin(), files.end(), path) == files.end() &&
                platform::FileExists(OriginalPathOf(path, folder.Names())))
                files.push_back(path);
        }
    if (files.empty()) throw platform::FileError(folder.Path(), "has no kept originals (NAME.orig beside its files)");
    std::vector<GameFile> locked = WithOriginals(folder, files);
    locked.push_back(RecordFileOf(folder));
    auto locks = LockGameFiles(folder, locked, "putting back the kept originals", messages);
    std::vector<RestoreStep> steps;
    // `changing` and `writers` run in parallel: entry i of one belongs to entry i of the other, so
    // each push to one needs a push to the other.
    std::vector<platform::CommitFile> changing;
    std::vector<platform::ContentWriter> writers;
    for (const fs::path& file : files) {
        // All copies are checked in this loop, before anything is staged, so one missing or
        // damaged copy stops the restore with every game file as it was.
        const fs::path original = KeptCopyOf(folder, file);
        // A save that is missing has no progress to protect and is put back whole like any other
        // file.
        if (!IsSave(file) || !platform::FileExists(file)) {
            if (SameBytes(file, original)) {
                steps.push_back({file, Restored::AsKeptAlready});
                continue;
            }
            changing.push_back({file, {}});
            writers.push_back(CopyOf(original));
            steps.push_back({file, Restored::Whole});
            continue;
        }
        // The save: only the tyre codes the tools wrote go back.
        const auto kept = TyreCodesOf(original);
        const auto now = TyreCodesOf(file);
        if (!kept || !now) {
            steps.push_back({file, Restored::SaveLeftAlone});
            continue;
        }
        // Only the codes are compared: a save with later progress but the same codes counts as
        // restored already.
        if (*kept == *now) {
            steps.push_back({file, Restored::AsKeptAlready});
            continue;
        }
        changing.push_back({file, {}});
        writers.push_back([file, codes = *kept](platform::BinaryFile& out) {
            {
                // The save is its own source here: the new content starts as a full copy of the
                // current one, and the block closes the input as soon as it is copied.
                auto in = platform::BinaryFile::OpenRead(file);
                platform::CopyBytes(in, 0, in.Length(), out);
            }
            // Writes over the same bytes TyreCodesOf read. The checksum comes last because it
            // depends on the codes.
            out.Seek(patcher::kSaveCodeOffset);
            out.Write(codes.data(), codes.size());
            patcher::WriteSaveChecksum(out);
        });
        steps.push_back({file, Restored::TyreCodes});
    }
    // The record goes empty with them: nothing installed through these
    // tools is in the game any more, but for what settings runs wrote in a
    // file that keeps no original, which stays in the game and the record.
    // One that cannot be read is set aside.
    const RecordRead read = ReadRecordOf(folder);
    std::optional<Record> record;
    if (!read.Trusted()) {
        const fs::path aside = SetAsideRecord(folder);
        messages.Show("The record of what is installed could not be trusted, and is set aside as " +
                      platform::Utf8FromPath(aside) + ": " + read.problem);
    } else if (read.record) {
        record = *read.record;
        // The loop walks the record as it was read while ForgetFile changes the copy, so removing
        // entries cannot disturb the iteration.
        for (const FileRecord& known : read.record->files) ForgetFile(*record, known.file);
        for (const std::string& plain : PlainFilesOf(*read.record)) {
            // Files are matched by identity, not by the spelling of their names. GP4.exe with no
            // GP4.exe.orig beside it is not among `files`, so its ranges stay recorded.
            const platform::FileLook look = platform::LookAt(folder.File(plain).path);
            if (std::any_of(files.begin(), files.end(), [&](const fs::path& f) { return platform::LookAt(f).SameFile(look); }))
                ForgetFile(*record, plain);
        }
        LockStore(folder, locks, messages);
    }
    // All of them at once, or none.
    platform::FileCommit commit(locks, changing);
    // The commit was given the full list of files first; each is then staged with the writer at
    // the same index.
    for (std::size_t i = 0; i < changing.size(); ++i) commit.Stage(changing[i], writers[i]);
    if (record) StageRecord(commit, folder, *record);
    // Runs even when no file differs from its original, since the emptied record still has to be
    // written.
    commit.Commit();
    if (record) TidyStore(folder, *record, messages, false);
    return steps;
}

}  // namespace game
