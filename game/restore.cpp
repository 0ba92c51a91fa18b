/*
 * Puts a file's backup back in its place through ReplaceFile, after taking the lock and, for a
 * .wad, checking the backup's directory, so a bad backup throws before the file is touched.
 */
#include "game/restore.h"

#include "game/game_lock.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "wad/directory.h"

namespace game {

void RestoreBackup(const GameFolder& folder, const GameFile& file, platform::MessageSink& messages) {
    const auto missing = [&] {
        return platform::FileError(file.path, "has no backup to restore (" + platform::Utf8FromPath(file.backup) +
                                                  " not found)");
    };
    // A backup an interrupted install left under its second name counts.
    if (!platform::FileExists(file.backup) && !platform::FileExists(platform::TemporaryPathFor(file.backup)))
        throw missing();
    const auto locks = LockGameFiles(folder, {file}, "restoring an archive", messages);
    // Looked for again because the first look came before the lock: another run may have removed
    // the backup since, or it may exist just under its temporary name, which is not what gets
    // opened below.
    if (!platform::FileExists(file.backup)) throw missing();
    auto backup = platform::BinaryFile::OpenRead(file.backup);
    // A backup that is not a sound archive would break the game.
    if (platform::EndsWithIgnoringAsciiCase(platform::Utf8FromPath(file.path.filename()), ".wad"))
        wad::ReadCheckedDirectory(backup);

    platform::ReplaceFile(file.path, [&](platform::BinaryFile& out) {
        platform::CopyBytes(backup, 0, backup.Length(), out);
        backup.Close();
    });
}

}  // namespace game
