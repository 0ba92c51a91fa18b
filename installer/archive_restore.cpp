#include "installer/archive_restore.h"

#include "installer/wad_archive.h"
#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/replace_file.h"
#include "platform/rollback_journal.h"

namespace installer {

namespace {

// The archive as the install names files: a drive letter maps as Windows
// maps it, and names match without regard to case.
std::filesystem::path ResolveNative(const std::filesystem::path& path) {
    return platform::ExpandPath(platform::ResolveWindowsPath(platform::Utf8FromPath(path)));
}

}  // namespace

std::filesystem::path BackupPathOf(const std::filesystem::path& archive) {
    return platform::BackupPathOf(ResolveNative(archive));
}

void RestoreArchive(const std::filesystem::path& archiveArgument, platform::MessageSink& messages) {
    const auto archive = ResolveNative(archiveArgument);
    const auto missing = [&] {
        return platform::FileError(
            archive, "has no backup to restore (" + platform::Utf8FromPath(platform::BackupPathOf(archive)) + " not found)");
    };
    // A backup an interrupted install left under its second name counts.
    if (!platform::FileExists(platform::BackupPathOf(archive)) &&
        !platform::FileExists(platform::TemporaryPathFor(platform::BackupPathOf(archive))))
        throw missing();
    const auto lock = platform::FolderLock::Take(archive.parent_path(), "restoring an archive");
    for (const std::string& note : platform::RecoverRollbackJournal(lock)) messages.ShowRecovery(note);
    for (const std::string& note : platform::RecoverInterruptedReplacement(lock, archive)) messages.ShowRecovery(note);
    const auto backupPath = platform::BackupPathOf(archive);
    if (!platform::FileExists(backupPath)) throw missing();
    auto backup = platform::BinaryFile::OpenRead(backupPath);
    // A backup that is not a sound archive would break the game.
    wad::ReadCheckedDirectory(backup);

    platform::ReplaceFile(archive, [&](platform::BinaryFile& out) {
        platform::CopyBytes(backup, 0, backup.Length(), out);
        backup.Close();
    });
}

}  // namespace installer
