#pragma once

// The working folders the window start-up benchmarks open: package files
// for packsmith, settings files without description texts for Gridmender,
// a game folder whose record holds that many runs for gp4manager.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/settings_file.h"
#include "fixtures/wad_file.h"
#include "game/game_folder.h"
#include "game/install.h"
#include "installer/package_file.h"
#include "installer/progress_sink.h"
#include "platform/code_page.h"
#include "platform/message_sink.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

inline std::string Numbered(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", i);
    return text;
}

inline void MakePackages(const std::filesystem::path& folder, int count) {
    for (int i = 0; i < count; ++i)
        fixtures::WriteFile(folder / ("pack" + Numbered(i) + ".wii"),
                            fixtures::MakePackage({"Package " + Numbered(i) + " - new liveries", "by a modder",
                                                   {{"cars.wad", {{"files\\car.tex", "cars\\car" + Numbered(i) + ".tex"}}}},
                                                   "readme.txt"}));
}

// The four layouts in turn, none with a description text, so that the
// summary loads every one.
inline void MakeSettings(const std::filesystem::path& folder, int count) {
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path path = folder / ("team" + Numbered(i) + ".car");
        switch (i % 4) {
        case 0: fixtures::WriteFile(path, fixtures::SampleFixedSettingsFile(false)); break;
        case 1: fixtures::WriteFile(path, fixtures::SampleFixedSettingsFile(true)); break;
        case 2: fixtures::WriteFile(path, fixtures::SampleVersion3SettingsFile()); break;
        default: fixtures::WriteFile(path, fixtures::SampleVersion4SettingsFile()); break;
        }
    }
}

// The game folder gp4manager opens in `folder`: folder/game, whose record
// holds `count` package runs. Each package adds an entry of its own to
// cars.wad, and every fourth also replaces the shipped one that the one
// before it replaced, so that the list shows overrides as a player's does.
inline std::filesystem::path MakeRecordedGame(const std::filesystem::path& folder, int count) {
    const std::filesystem::path game = folder / "game", packs = folder / "packs";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(packs);
    fixtures::WriteFile(game / "cars.wad", fixtures::MakeWad({{"cars\\shared.tex", fixtures::Pattern(4000, 1)}}));
    std::vector<std::unique_ptr<installer::PackageFile>> models;
    std::vector<installer::PackageFile*> pointers;
    for (int i = 0; i < count; ++i) {
        const std::string source = "car" + Numbered(i) + ".tex";
        fixtures::WriteFile(packs / source, fixtures::Pattern(2000, static_cast<std::uint8_t>(i % 251)));
        fixtures::PackageLayout layout{"Package " + Numbered(i) + " - new liveries", "by a modder",
                                       {{"cars.wad", {{source, "cars\\car" + Numbered(i) + ".tex"}}}}, ""};
        if (i % 4 == 0) layout.targets[0].pairs.push_back({source, "cars\\shared.tex"});
        const std::filesystem::path file = packs / ("pack" + Numbered(i) + ".wii");
        fixtures::WriteFile(file, fixtures::MakePackage(layout));
        models.push_back(std::make_unique<installer::PackageFile>());
        installer::LoadPackage(file, *models.back());
        models.back()->sourceFolder = packs;
        pointers.push_back(models.back().get());
    }
    struct Quiet : platform::MessageSink {
        void Show(const std::string&) override {}
    } quiet;
    installer::NoProgress progress;
    const game::InstallResult result =
        game::InstallPackages(pointers, game::GameFolder::FromText(platform::Utf8FromPath(game)), progress, quiet);
    if (result.packages.size() != static_cast<std::size_t>(count) || !result.notes.empty())
        throw std::runtime_error("the record of " + game.string() + " does not hold every package");
    return game;
}

}  // namespace bench
