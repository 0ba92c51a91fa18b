#pragma once

// The working folders the window start-up benchmarks open: package files
// for packsmith, settings files without description texts for Gridmender.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/settings_file.h"

#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace bench
