// gp4mod snapshot: the game as shipped, kept once beside its files.

#include "cli/commands.h"
#include "cli/game_folder.h"
#include "cli/standard_output.h"
#include "cli/text_output.h"
#include "game/snapshot.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/file_commit.h"

#include <memory>
#include <string>

namespace cli {

namespace {

// Reports each step TakeSnapshot returns, both files copied now and files whose original was kept
// before. Only the first kind is counted, so a second run over an unchanged folder tells of every
// file but ends with 0 files kept now.
void Snapshot(const std::string& game) {
    // Found as the install finds it: a drive letter maps, names match apart
    // from case.
    const auto folder = game::GameFolder::FromText(game);
    // An empty list is an error here, before anything is copied; otherwise a wrong folder would
    // look like a finished snapshot of 0 files.
    if (game::SnapshotFiles(folder.Path()).empty())
        throw platform::FileError(folder.Path(), "holds no *.wad, GP4.exe or f1gstate.sav, so there is nothing to keep");
    StdoutMessages messages;
    std::size_t copied = 0;
    for (const auto& step : game::TakeSnapshot(folder, messages)) {
        const std::string name = platform::Utf8FromPath(step.file.filename());
        const std::string original = platform::Utf8FromPath(game::OriginalPathOf(step.file).filename());
        // Skips the count and the backup hint below: the hint speaks of the copy just made, and
        // here none was.
        if (!step.copied) {
            Say(name + ": kept before as " + original + ", which stays as it is");
            continue;
        }
        ++copied;
        Say(name + ": kept as " + original);
        // A .bak beside the file is a sign and no proof of an earlier install, hence "may have
        // changed". The copy is kept all the same.
        if (platform::FileExists(platform::BackupPathOf(step.file)))
            Say("  (" + platform::Utf8FromPath(platform::BackupPathOf(step.file).filename()) +
                " is there: an install may have changed " + name +
                " already, and the copy holds it as it is now)");
    }
    Say(Counted(copied, "file", "files") + " kept now in " + game + "; gp4mod restore --original --all " + game +
        " puts them back");
}

}  // namespace

void AddSnapshotCommand(CLI::App& app) {
    // Shared with the callback, which runs during parsing, when this function has long returned.
    auto game = std::make_shared<std::string>();
    auto* command = app.add_subcommand(
        "snapshot", "Keep the game files as they are now (taken before the first install, as they were shipped): "
                    "each *.wad, GP4.exe and f1gstate.sav of the game folder is copied to NAME.orig beside it. A file that has its "
                    "NAME.orig already keeps it: nothing overwrites a kept original. gp4mod restore --original "
                    "goes back to them. The copies take as much room as the files.");
    // GAME is optional, so the option itself goes to GameFolderFor together with the text.
    auto* folder = command->add_option("GAME", *game, "the game folder; without it, the folder the game's registry "
                                                      "entry names")
                       ->check(NotStandardOutput("a game folder"));
    command->callback([game, folder] { Snapshot(GameFolderFor(*folder, *game)); });
}

}  // namespace cli
