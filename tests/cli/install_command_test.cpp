// gp4mod install, run as the shell runs it.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::AtFolder;
using test_support::Bytes;
using test_support::Gp4modRun;
using test_support::ReadAll;
using test_support::RunGp4mod;
using test_support::TempFolder;
using test_support::ToBytes;

namespace {

const Bytes kCars = MakeWad({{"Car_Collision_Mesh.ct", Pattern(256, 1)}});

}  // namespace

TEST(InstallCommand, InstallsOrFailsWithTheRightStatusAndText) {
    struct Case {
        std::string label;
        fixtures::PackageLayout package;
        std::vector<std::string> arguments;
        Gp4modRun run;  // "@" stands for the test's folder
        Bytes carsAfter;
    };
    const fixtures::PackageLayout good{
        "Blue tyres", "me", {{"cars.wad", {{"files\\mesh.ct", "car_collision_mesh.CT"}}}}, "readme.txt"};
    const fixtures::PackageLayout missingSource{
        "Broken", "me", {{"cars.wad", {{"files\\gone.ct", "x"}}}}, ""};
    const fixtures::PackageLayout missingArchive{"No such", "me", {{"nope.wad", {}}}, ""};
    const Case cases[] = {
        {"install from another folder", good, {"install", "mods/pack.wii", "--game", "game"},
         {0,
          "Package: Blue tyres\ncars.wad: 1 entries; the archive as it was is kept as cars.wad.bak\n"
          "Installation Done!\nFollow-up command (not started): readme.txt\n",
          ""},
         MakeWad({{"car_collision_mesh.ct", ToBytes("new mesh")}})},
        {"a missing source warns, then fails", missingSource, {"install", "mods/pack.wii", "--game", "game"},
         {1, "Package: Broken\n",
          "The required file doesn't exist:\nfiles\\gone.ct\ngp4mod: Cannot open file @/mods/files/gone.ct\n"},
         kCars},
        {"a missing archive", missingArchive, {"install", "mods/pack.wii", "--game", "game"},
         {1, "Package: No such\n", "gp4mod: The required file doesn't exist:\n@/game\\nope.wad\n"}, kCars},
        {"a package that is not there", good, {"install", "mods/other.wii", "--game", "game"},
         {1, "", "gp4mod: @/mods/other.wii: file not found\n"}, kCars},
        {"a package in a folder that is not there", good, {"install", "gone/pack.wii", "--game", "game"},
         {1, "", "gp4mod: @/gone/pack.wii: file not found\n"}, kCars},
        {"no game folder", good, {"install", "mods/pack.wii"},
         {2, "", "--game is required\nRun with --help for more information.\n"}, kCars},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.Write("game/cars.wad", kCars);
        folder.Write("mods/files/mesh.ct", "new mesh");
        folder.Write("mods/pack.wii", MakePackage(c.package));
        Gp4modRun expected = c.run;
        expected.err = AtFolder(expected.err, folder.path());
        EXPECT_EQ(RunGp4mod(folder.path(), c.arguments), expected);
        EXPECT_EQ(ReadAll(folder / "game/cars.wad"), c.carsAfter);
    }
}
