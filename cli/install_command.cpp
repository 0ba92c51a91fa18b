// gp4mod install: the installer window's Install, without a window.

#include "cli/commands.h"
#include "cli/terminal_progress.h"
#include "installer/archive_rebuild.h"
#include "installer/package_file.h"
#include "platform/file_system.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace cli {

namespace {

// The game folder as the installer's window keeps it: the folder text and a
// "\". A relative folder counts from where gp4mod was started.
std::string GameFolderText(const std::string& game) {
    const bool absolute =
        !game.empty() && (game[0] == '/' || game[0] == '\\' || platform::StartsWithDriveLetter(game));
    return (absolute ? game : platform::ExpandPath(game).string()) + "\\";
}

void RunInstall(const std::string& packageArgument, const std::string& gameArgument) {
    const std::string gameFolder = GameFolderText(gameArgument);
    const auto package = platform::ExpandPath(packageArgument);
    // Loaded first, so that a package that is not there is reported by its
    // own path.
    installer::PackageFile model;
    installer::LoadPackage(package, model);
    // Source paths of a package count from the folder that holds it.
    std::filesystem::current_path(package.parent_path());
    std::cout << "Package: " << model.title << '\n';
    for (const auto& missing : installer::FindMissingSources(model))
        std::cerr << "The required file doesn't exist:\n" << missing << '\n';
    std::cout.flush();

    {
        TerminalProgress progress("Installing...");
        installer::InstallPackage(model, gameFolder, progress);
    }
    for (const auto& target : model.targets) {
        const std::string name(installer::FieldText(target.archiveName));
        std::cout << name << ": " << target.entryCount << " entries; the archive as it was is kept as " << name
                  << ".bak\n";
    }
    std::cout << "Installation Done!\n";
    if (!model.command.empty()) std::cout << "Follow-up command (not started): " << model.command << '\n';
    installer::ReleaseTargets(model);
}

}  // namespace

void AddInstallCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "install", "Install a mod package (*.wii) into the game's WAD archives, keeping each archive as it was "
                   "beside it with .bak appended.");
    auto package = std::make_shared<std::string>();
    auto game = std::make_shared<std::string>();
    command->add_option("PACKAGE", *package, "the package file; its relative source paths count from its folder")
        ->required();
    command->add_option("--game", *game, "the game folder, which holds the WAD archives")->required();
    command->callback([package, game] { RunInstall(*package, *game); });
}

}  // namespace cli
