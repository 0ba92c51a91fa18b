// Writes a small sample game folder and sample mod packages into the folder
// given on the command line:
//   game/      cars.wad (with car_collision_mesh.ct), tracks.wad, sounds.wad,
//              GP4.exe (version byte 102) and f1gstate.sav (valid checksum)
//   packages/  three packages (*.wii) and the loose files they name

#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "patcher/save_checksum.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using fixtures::WriteFile;

namespace {

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

void MakeGame(const fs::path& game) {
    WriteFile(game / "cars.wad", MakeWad({{"car_collision_mesh.ct", Pattern(512, 1)},
                                          {"cars\\williams.tex", Pattern(2048, 2)},
                                          {"cars\\ferrari.tex", Pattern(2048, 3)},
                                          {"cars\\helmets.tex", Pattern(1024, 4)}}));
    WriteFile(game / "tracks.wad",
              MakeWad({{"tracks\\monaco.dat", Pattern(4096, 5)}, {"tracks\\monza.dat", Pattern(4096, 6)}}));
    WriteFile(game / "sounds.wad", MakeWad({{"sounds\\engine.wav", Pattern(3000, 7)}}));

    WriteFile(game / "GP4.exe", fixtures::FakeExecutable(102));
    WriteFile(game / "f1gstate.sav", fixtures::FakeSave());
    // Sealed as the game checks it, so that gp4mod save check finds it right.
    patcher::SaveChecksum(game / "f1gstate.sav");
}

void MakePackages(const fs::path& packages) {
    WriteFile(packages / "liveries" / "Williams.tex", Pattern(2500, 20));
    WriteFile(packages / "liveries" / "Sauber.tex", Pattern(1800, 21));
    WriteFile(packages / "liveries" / "readme.txt", Text("Williams and Sauber liveries for the 2002 season.\n"));
    WriteFile(packages / "new_liveries.wii",
              MakePackage({"New liveries 2002",
                           "Liveries by the sample team\r\nwww.example.org",
                           {{"cars.wad",
                             {{"liveries\\Williams.tex", "Cars\\Williams.TEX"},
                              {"liveries\\Sauber.tex", "cars\\sauber.tex"}}}},
                           "liveries\\readme.txt"}));

    WriteFile(packages / "monaco" / "monaco.dat", Pattern(5000, 22));
    WriteFile(packages / "monaco_update.wii",
              MakePackage({"Monaco update", "Track data by the sample team",
                           {{"tracks.wad", {{"monaco\\monaco.dat", "Tracks\\Monaco.dat"}}}}, ""}));

    WriteFile(packages / "season" / "engine.wav", Pattern(3500, 23));
    WriteFile(packages / "season" / "helmets.tex", Pattern(1200, 24));
    WriteFile(packages / "full_season.wii",
              MakePackage({"Full season sounds and helmets",
                           "Sounds and helmets by the sample team",
                           {{"sounds.wad", {{"season\\engine.wav", "sounds\\engine.wav"}}},
                            {"cars.wad", {{"season\\helmets.tex", "cars\\helmets.tex"}}}},
                           ""}));
}

}  // namespace

int main(int argc, char** argv) try {
    // An option is not a folder: --help once made one of that name.
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: make_sample_game FOLDER\n";
        return 2;
    }
    const fs::path folder = argv[1];
    MakeGame(folder / "game");
    MakePackages(folder / "packages");
    std::cout << "Sample game folder in " << (folder / "game").string() << ", packages in "
              << (folder / "packages").string() << "\n";
    return 0;
} catch (const std::exception& e) {
    std::cerr << "make_sample_game: " << e.what() << '\n';
    return 1;
}
