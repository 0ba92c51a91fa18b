// Writes sample team settings files into a folder: one of each layout
// (fixed 556 bytes, fixed 580 bytes, version 3, version 4 with team names)
// and a description text for the first, as a modder's folder would hold.

#include "fixtures/bytes.h"
#include "fixtures/settings_file.h"

#include <filesystem>
#include <iostream>
#include <string>

using fixtures::Bytes;
using fixtures::WriteFile;

int main(int argc, char** argv) {
    // An option is not a folder: --help once made one of that name.
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: make_sample_settings FOLDER\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        WriteFile(folder / "classic.car", fixtures::SampleFixedSettingsFile(false));
        WriteFile(folder / "cockpit.car", fixtures::SampleFixedSettingsFile(true));
        WriteFile(folder / "season.car", fixtures::SampleVersion3SettingsFile());
        WriteFile(folder / "names.car", fixtures::SampleVersion4SettingsFile());
        const std::string description =
            "- classic will install :\r\n  - all 12 Cameras and the Chase Cameras\r\n"
            "  - t-cam, helmet, arm and rim colours of all 11 teams\r\n  - Tyres Positions and tyre types\r\n";
        WriteFile(folder / "classic.txt", Bytes(description.begin(), description.end()));
    } catch (const std::exception& e) {
        std::cerr << "make_sample_settings: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
