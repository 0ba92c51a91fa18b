// gp4mod restore: undo an install of one archive, or go back to the kept
// originals of the game.

#include "cli/commands.h"
#include "cli/game_folder.h"
#include "cli/standard_output.h"
#include "cli/text_output.h"
#include "game/snapshot.h"
#include "installer/archive_restore.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/rollback_journal.h"

#include <memory>
#include <string>

namespace cli {

namespace {

struct RestoreOptions {
    std::string path;
    bool original = false;
    bool all = false;
};

void RestoreFromBackup(const std::string& archive) {
    const auto path = platform::PathFromUtf8(archive);
    StdoutMessages messages;
    installer::RestoreArchive(path, messages);
    Say(archive + ": restored from " + platform::Utf8FromPath(installer::BackupPathOf(path)) + ", which is kept");
}

// `file` named as `name`.
void PrintRestored(const std::filesystem::path& file, const std::string& name, bool written) {
    const std::string original = platform::Utf8FromPath(game::OriginalPathOf(file).filename());
    if (written)
        Say(name + ": put back as kept in " + original + ", which stays");
    else
        Say(name + ": holds what " + original + " keeps already; nothing written");
}

void RestoreOriginalFile(const std::string& fileArgument) {
    // A drive letter maps and names match apart from case, as the game's
    // files are found.
    const auto file = platform::ExpandPath(platform::ResolveWindowsPath(fileArgument));
    const auto lock = platform::FolderLock::Take(file.parent_path(), "putting back a kept original");
    StdoutMessages messages;
    for (const std::string& note : platform::RecoverRollbackJournal(lock)) messages.ShowRecovery(note);
    PrintRestored(file, platform::Utf8FromPath(file), game::RestoreOriginal(lock, file, messages));
}

void RestoreAllOriginals(const std::string& game) {
    const auto folder = platform::ResolveWindowsPath(game);
    const auto lock = platform::FolderLock::Take(folder, "putting back the kept originals");
    StdoutMessages messages;
    for (const std::string& note : platform::RecoverRollbackJournal(lock)) messages.ShowRecovery(note);
    const auto files = game::KeptFiles(folder);
    if (files.empty())
        throw platform::FileError(folder, "has no kept originals (NAME.orig beside its files); gp4mod snapshot " +
                                              game + " keeps them");
    std::size_t written = 0;
    for (const auto& file : files) {
        const bool changed = game::RestoreOriginal(lock, file, messages);
        written += changed;
        // The folder is named once, below.
        PrintRestored(file, platform::Utf8FromPath(file.filename()), changed);
    }
    Say(Counted(written, "file", "files") + " put back in " + game + ", " + std::to_string(files.size() - written) +
        " as kept already");
}

}  // namespace

void AddRestoreCommand(CLI::App& app) {
    auto options = std::make_shared<RestoreOptions>();
    auto* restore = app.add_subcommand(
        "restore", "Put back the archive as it was before the last install, from the backup the install kept beside "
                   "it (ARCHIVE.bak); the backup stays, so the restore can be repeated. With --original, put back "
                   "a file as gp4mod snapshot kept it (FILE.orig), or with --all every file so kept in a game "
                   "folder; the kept originals stay.");
    auto* path = restore->add_option("FILE", options->path,
                                     "the archive; with --original, the file; with --original --all, the game "
                                     "folder (without it, the folder the game's registry entry names)")
                     ->check(NotStandardOutput("a game file or folder"));
    auto* original = restore->add_flag("--original", options->original,
                                       "put back the kept original (NAME.orig) instead of the last backup");
    restore->add_flag("--all", options->all, "with --original: every kept original of the game folder")
        ->needs(original);
    restore->callback([options, path] {
        if (options->all) return RestoreAllOriginals(GameFolderFor(*path, options->path));
        if (path->count() == 0) throw CLI::RequiredError("FILE");
        if (options->original) return RestoreOriginalFile(options->path);
        RestoreFromBackup(options->path);
    });
}

}  // namespace cli
