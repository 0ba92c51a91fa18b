#include "installer/archive_restore.h"

#include "installer/wad_archive.h"
#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"

namespace installer {

namespace {

// The archive as the install names files: a drive letter maps as Windows
// maps it, and names match without regard to case.
std::filesystem::path ResolveNative(const std::filesystem::path& path) {
    return platform::ExpandPath(platform::ResolveWindowsPath(platform::Utf8FromPath(path)));
}

}  // namespace

std::filesystem::path BackupPathOf(const std::filesystem::path& archive) {
    return platform::ResolveWindowsPath(platform::Utf8FromPath(ResolveNative(archive)) + ".bak");
}

void RestoreArchive(const std::filesystem::path& archiveArgument) {
    const auto archive = ResolveNative(archiveArgument);
    const auto backupPath = BackupPathOf(archive);
    if (!platform::FileExists(backupPath))
        throw platform::FileError(archive, "has no backup to restore (" + platform::Utf8FromPath(backupPath) + " not found)");
    auto backup = platform::BinaryFile::OpenRead(backupPath);
    // A backup that is not a sound archive would break the game.
    ReadCheckedDirectory(backup);

    platform::ReplacementFile replacement(archive);
    platform::CopyBytes(backup, 0, backup.Length(), replacement.file());
    backup.Close();
    replacement.Commit();
}

}  // namespace installer
