/*
 * Settles which game folder or executable a command works on. The option's count on the command
 * line decides between the given text and the registry; a folder from either source then passes
 * one check on the disk, while a named executable goes back as typed. GameFolderNamed makes the
 * folder text into the game::GameFolder that the commands work with, and SuggestSnapshot speaks up
 * after a run that changed the game.
 */
#include "cli/game_folder.h"

#include "cli/text_output.h"
#include "game/snapshot.h"
#include "platform/code_page.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/game_install.h"

#include <cstdio>
#include <system_error>

namespace cli {

namespace {

// A game folder that is missing, or is a file, is told as such at once,
// not as a file the run then fails to find in it.
const std::string& CheckedGameFolder(const std::string& game) {
    const auto folder = platform::ResolveWindowsPath(game);
    // With an error code the look does not throw. A status that could not be read counts as not
    // existing below, so it is told as not there.
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    // This is the caller's own string by reference; GameFolderFor copies it at once by returning
    // it by value.
    if (std::filesystem::is_directory(status)) return game;
    if (!std::filesystem::exists(status))
        throw platform::FileError(folder, "is not there, so it cannot be the game folder");
    if (!std::filesystem::is_regular_file(status)) throw platform::FileError(folder, "is not a folder");
    // For /games/gp4/GP4.exe the hint names /games/gp4; a path of one component has an empty
    // parent.
    const auto holder = folder.parent_path();
    throw platform::FileError(folder, "is a file, not the game folder; the game folder is the one that holds it, " +
                                          (holder.empty() ? std::string("the current folder")
                                                          : platform::Utf8FromPath(holder)));
}

// What kept the registry from being read, on the error stream among
// gp4mod's other notes.
struct RegistryProblems : platform::MessageSink {
    void Show(const std::string& text) override { std::fprintf(stderr, "gp4mod: %s\n", text.c_str()); }
};

}  // namespace

std::string GameFolderFor(const CLI::Option& given, const std::string& value) {
    // The count, not the text, tells whether the option was given, so an empty value is checked
    // and never replaced by the registry's.
    if (given.count() > 0) return CheckedGameFolder(value);
    const std::string option = given.get_name();
    RegistryProblems problems;
    const auto folder = platform::RegisteredGameFolder(problems);
    if (!folder)
        throw CLI::ValidationError("no " + option + " given, and the game's registry key " +
                                   platform::GameInstallKeyPlace() + " does not open; name the game folder with " +
                                   option);
    if (folder->empty())
        throw CLI::ValidationError("no " + option + " given, and the game's registry key " +
                                   platform::GameInstallKeyPlace() +
                                   " holds no Directory; name the game folder with " + option);
    // Said before the check, so that a registered folder that fails it has its source on stderr
    // already.
    Note("game folder from the registry: " + *folder);
    return CheckedGameFolder(*folder);
}

std::string GameExeFor(const CLI::Option& given, const std::string& value) {
    if (given.count() > 0) return value;
    RegistryProblems problems;
    const std::string folder = platform::RegisteredGameFolderWithExe(problems);
    if (folder.empty())
        throw CLI::ValidationError("no --exe given, and no game was found through the registry: the key " +
                                   platform::GameInstallKeyPlace() +
                                   " does not open, holds no Directory, or no GP4.exe lies in that folder; name "
                                   "the executable with --exe");
    // As the patcher's path box reads it.
    const std::string exe = folder + "\\GP4.exe";
    Note("game executable from the registry: " + platform::Utf8FromPath(platform::ResolveWindowsPath(exe)));
    return exe;
}

game::GameFolder GameFolderNamed(const std::string& game) {
    // Text such as C:\GP4 or /games/gp4 is kept as written; only a relative one is expanded.
    const bool absolute =
        !game.empty() && (game[0] == '/' || game[0] == '\\' || platform::StartsWithDriveLetter(game));
    return game::GameFolder::FromText(
        (absolute ? game : platform::Utf8FromPath(platform::ExpandPath(platform::PathFromUtf8(game)))) + "\\");
}

void SuggestSnapshot(const std::filesystem::path& folder) {
    SuggestSnapshot(game::GameFolder::FromText(platform::Utf8FromPath(folder)));
}

void SuggestSnapshot(const game::GameFolder& folder, bool always) {
    std::error_code ec;
    // `always` skips only the snapshot test; a folder that is not there is still passed over in
    // silence.
    if (!std::filesystem::is_directory(folder.Path(), ec) || (!always && game::HasSnapshot(folder))) return;
    std::filesystem::path named = folder.Path().lexically_normal();
    // A path that ends in a separator has an empty file name, and its parent is the same folder
    // without the separator.
    if (!named.has_filename()) named = named.parent_path();
    const std::string text = platform::Utf8FromPath(named);
    Note(text + " has no snapshot of its files; gp4mod snapshot " + text +
         " keeps one, which gp4mod restore --original --all goes back to after any number of installs");
}

}  // namespace cli
