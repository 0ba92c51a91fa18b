// gp4mod restore: undo an install of one archive, or go back to the kept
// originals of the game.

#include "cli/commands.h"
#include "cli/game_folder.h"
#include "cli/standard_output.h"
#include "cli/text_output.h"
#include "game/snapshot.h"
#include "game/restore.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/file_commit.h"

#include <memory>
#include <string>

namespace cli {

namespace {

// What `path` names depends on the flags: an archive with neither, a file with `original`, a game
// folder with `all`. The parser lets `all` through only together with `original`.
struct RestoreOptions {
    std::string path;
    bool original = false;
    bool all = false;
};

// Holding returns the game folder and fills `file`, whose backup path the message then names. That
// message is reached only when RestoreBackup has returned without throwing.
void RestoreFromBackup(const std::string& argument) {
    game::GameFile file;
    const auto folder = game::GameFolder::Holding(argument, file);
    StdoutMessages messages;
    game::RestoreBackup(folder, file, messages);
    Say(argument + ": restored from " + platform::Utf8FromPath(file.backup) + ", which is kept");
}

// How `step`'s file went back, the file named as `name`; true when it was
// written.
bool PrintRestored(const game::RestoreStep& step, const std::string& name) {
    const std::string original = platform::Utf8FromPath(game::OriginalPathOf(step.file).filename());
    // Each case but the last returns by itself; AsKeptAlready breaks out to the message below the
    // switch. A new enumerator without a case of its own would land there too and be reported as
    // nothing written.
    switch (step.how) {
    case game::Restored::Whole:
        Say(name + ": put back as kept in " + original + ", which stays");
        return true;
    case game::Restored::WholeKeepingCurrent:
        Say(name + ": put back as kept in " + original + ", which stays; the save as it was is kept as " +
            platform::Utf8FromPath(platform::BackupPathOf(step.file).filename()));
        return true;
    case game::Restored::TyreCodes:
        Say(name + ": the teams' tyre codes put back as kept in " + original +
            " and its checksum renewed; the rest of the save, the progress since the snapshot, is kept (gp4mod restore "
            "--original " +
            platform::Utf8FromPath(step.file) + " puts back the whole kept save)");
        return true;
    case game::Restored::SaveLeftAlone:
        Say(name + ": left as it is: it or " + original + " is too short for a GP4 save");
        return false;
    case game::Restored::AsKeptAlready: break;
    }
    Say(name + ": holds what " + original + " keeps already; nothing written");
    return false;
}

// Prints the path Holding found, not the argument as typed. Whether the file was written is
// ignored, since one file needs no count.
void RestoreOriginalFile(const std::string& argument) {
    game::GameFile file;
    const auto folder = game::GameFolder::Holding(argument, file);
    StdoutMessages messages;
    PrintRestored(game::RestoreOriginal(folder, file, messages), platform::Utf8FromPath(file.path));
}

void RestoreAllOriginals(const std::string& game) {
    const auto folder = game::GameFolder::FromText(game);
    // Checked first, so that a folder without kept originals is an error and not a run that
    // reports 0 files put back.
    if (game::KeptFiles(folder.Path()).empty())
        throw platform::FileError(folder.Path(), "has no kept originals (NAME.orig beside its files); gp4mod snapshot " +
                                                     game + " keeps them");
    StdoutMessages messages;
    // A save left alone counts in neither number, so the two need not add up to the steps. One
    // file put back whole, one as kept already and one save left alone give "1 file put back" and
    // "1 as kept already".
    std::size_t written = 0, asKept = 0;
    // The game:: is needed: without it the name would mean the function this line stands in.
    for (const auto& step : game::RestoreAllOriginals(folder, messages)) {
        // The folder is named once, below.
        const bool changed = PrintRestored(step, platform::Utf8FromPath(step.file.filename()));
        // A bool adds 0 or 1, here and in the next line.
        written += changed;
        asKept += step.how == game::Restored::AsKeptAlready;
    }
    Say(Counted(written, "file", "files") + " put back in " + game + ", " + std::to_string(asKept) + " as kept already");
}

}  // namespace

void AddRestoreCommand(CLI::App& app) {
    auto options = std::make_shared<RestoreOptions>();
    auto* restore = app.add_subcommand(
        "restore", "Put back the archive as it was before the last install, from the backup the install kept beside "
                   "it (ARCHIVE.bak); the backup stays, so the restore can be repeated. With --original, put back "
                   "a file as gp4mod snapshot kept it (FILE.orig; the save f1gstate.sav as it is now is kept as "
                   "f1gstate.sav.bak first), or with --all every file so kept in a game folder, all together, but of "
                   "the save only the teams' tyre codes, so that the player's progress stays; the kept originals "
                   "stay.");
    // Not marked required, because --all can do without it; the callback asks for it in the other
    // cases.
    auto* path = restore->add_option("FILE", options->path,
                                     "the archive; with --original, the file; with --original --all, the game "
                                     "folder (without it, the folder the game's registry entry names)")
                     ->check(NotStandardOutput("a game file or folder"));
    auto* original = restore->add_flag("--original", options->original,
                                       "put back the kept original (NAME.orig) instead of the last backup");
    // Makes --all without --original a usage error, so the callback can test `all` alone.
    restore->add_flag("--all", options->all, "with --original: every kept original of the game folder")
        ->needs(original);
    // `path` is a plain pointer to an option the app owns, and the app is still there while it
    // parses. It is captured because the option, unlike the string, tells whether FILE was given
    // at all.
    restore->callback([options, path] {
        if (options->all) return RestoreAllOriginals(GameFolderFor(*path, options->path));
        // Stands in for required() and must come after the --all case. RequiredError is a
        // ParseError, so main answers with the usage text and status, as for any other argument
        // left out.
        if (path->count() == 0) throw CLI::RequiredError("FILE");
        // Must be tested after `all`, as both flags are set when --all is given.
        if (options->original) return RestoreOriginalFile(options->path);
        RestoreFromBackup(options->path);
    });
}

}  // namespace cli
