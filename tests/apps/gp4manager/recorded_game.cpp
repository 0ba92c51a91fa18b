/*
 * Builds a small game folder with two archives, writes three packages to a second folder and puts
 * the chosen ones in through the game's real install code, one run for each. The result can be
 * read back as archive contents by file name. The same steps in a temporary folder give the
 * contents to expect after an uninstall: installing {0, 1, 2} and taking out 1 must leave what
 * installing {0, 2} leaves.
 */
#include "tests/apps/gp4manager/recorded_game.h"

#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "game/game_folder.h"
#include "game/install.h"
#include "installer/package_file.h"
#include "installer/progress_sink.h"
#include "platform/code_page.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"

#include <memory>

namespace test_support {

namespace {

namespace fs = std::filesystem;
using fixtures::Pattern;

// Each package replaces what the one before it added or replaced, so that
// taking one out of the middle shows through in the others' entries.
const std::vector<fixtures::PackageLayout> kPackages = {
    {"Blue liveries", "a", {{"cars.wad", {{"blue.tex", "cars\\a.tex"}, {"blue.tex", "cars\\new.tex"}}}}, ""},
    {"Loud sounds", "b",
     {{"sounds.wad", {{"loud.wav", "engine.wav"}}}, {"cars.wad", {{"loud.wav", "cars\\new.tex"}}}}, ""},
    {"Red liveries", "c", {{"cars.wad", {{"red.tex", "cars\\a.tex"}, {"red.tex", "cars\\b.tex"}}}}, ""},
};

std::string PackageName(std::size_t i) { return "pack" + std::to_string(i + 1) + ".wii"; }

}  // namespace

void InstallRecorded(const fs::path& game, const fs::path& packs, const std::vector<std::size_t>& which) {
    fs::create_directories(game);
    fs::create_directories(packs);
    fixtures::WriteFile(game / "cars.wad",
                        fixtures::MakeWad({{"cars\\a.tex", Pattern(300, 1)}, {"cars\\b.tex", Pattern(120, 2)}}));
    fixtures::WriteFile(game / "sounds.wad", fixtures::MakeWad({{"engine.wav", Pattern(90, 3)}}));
    fixtures::WriteFile(packs / "blue.tex", Pattern(200, 11));
    fixtures::WriteFile(packs / "loud.wav", Pattern(70, 12));
    fixtures::WriteFile(packs / "red.tex", Pattern(150, 13));
    // Every package is written whatever `which` names. The entries of `which` are indexes into
    // kPackages, so 0 is pack1.wii, and their order is the order of installing.
    for (std::size_t i = 0; i < kPackages.size(); ++i)
        fixtures::WriteFile(packs / PackageName(i), fixtures::MakePackage(kPackages[i]));

    const game::GameFolder folder = game::GameFolder::FromText(platform::Utf8FromPath(game));
    for (std::size_t i : which) {
        installer::PackageFile model;
        installer::LoadPackage(packs / PackageName(i), model);
        model.sourceFolder = packs;
        installer::NoProgress progress;
        RecordingSink messages;
        // Its receipt goes at once, as when the player has been told.
        game::InstallResult result = game::InstallPackages({&model}, folder, progress, messages);
        result.receipt = {};
    }
}

// Keyed by file name, not by path, so that the archives of two folders can be compared. A copy
// such as cars.wad.orig has the extension .orig and is left out.
Archives ArchivesOf(const fs::path& game) {
    Archives archives;
    for (const auto& entry : fs::directory_iterator(game))
        if (entry.path().extension() == ".wad") archives[entry.path().filename().string()] = ReadAll(entry.path());
    return archives;
}

Archives ArchivesInstalling(const std::vector<std::size_t>& which) {
    const TempFolder reference;
    InstallRecorded(reference / "game", reference / "packs", which);
    return ArchivesOf(reference / "game");
}

}  // namespace test_support
