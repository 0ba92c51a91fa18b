// Writes sample team settings files into a folder: one of each layout
// (fixed 556 bytes, fixed 580 bytes, version 3, version 4 with team names)
// and a description text for the first, as a modder's folder would hold.

#include "fixtures/bytes.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using fixtures::ByteWriter;
using fixtures::Bytes;
using fixtures::WriteFile;

// A camera record as the file stores it: three values the load doubles,
// then 14 bytes kept as they are.
void Camera(ByteWriter& w, int n) {
    w.U16(static_cast<std::uint16_t>(60 + n)).U16(static_cast<std::uint16_t>(20 + 2 * n)).U16(static_cast<std::uint16_t>(100 + n));
    for (int i = 0; i < 7; ++i) w.U16(static_cast<std::uint16_t>(n * 16 + i));
}

void TyrePositions(ByteWriter& w, std::int32_t spread) {
    const std::int32_t wheels[4][3] = {{-spread, 0, 1400}, {spread, 0, 1400}, {-spread, 0, -1500}, {spread, 0, -1500}};
    for (const auto& wheel : wheels)
        for (std::int32_t v : wheel) w.U32(static_cast<std::uint32_t>(v));
}

// Fixed layout: every camera, chase values, per-team data of all 11 teams.
Bytes FixedLayout(bool withCockpit) {
    ByteWriter w;
    for (int n = 1; n <= 12; ++n) Camera(w, n);
    w.U16(450).U16(90);
    for (int t = 1; t <= 11; ++t) w.U32(0x00100000u + static_cast<std::uint32_t>(t));  // t-cam
    for (int t = 1; t <= 11; ++t) w.U32(0x00200000u + static_cast<std::uint32_t>(t)).U32(0x300);  // helmet
    for (int t = 1; t <= 11; ++t) w.U32(0xFF000000u | static_cast<std::uint32_t>(t * 0x111111));  // arm colour
    for (int t = 1; t <= 11; ++t) w.U32(0xFF000000u | static_cast<std::uint32_t>(t * 0x0A0B0C));  // rim colour
    TyrePositions(w, 760);
    for (int t = 1; t <= 11; ++t) w.U32(t == 2 ? 1 : 0);  // tyre types: team 2 on michelin
    if (withCockpit) {
        w.U32(12).U32(340).U32(910);  // dash board
        w.U32(0).U32(420).U32(880);   // cockpit steering wheel
    }
    return w.bytes();
}

// Version 3: cameras 2 and 1, the chase cameras and tyre positions, rims of
// teams 7 and 5, tyre types of every team.
Bytes Version3() {
    ByteWriter w;
    w.U16(3).U16(0x0003).U16(0).U16(0).U16(0).U16((1 << 6) | (1 << 4)).U16(0x07FF).U16((1 << 3) | 1);
    Camera(w, 2);
    Camera(w, 1);
    w.U16(470).U16(95);                        // chase cameras
    w.U32(0xFF20A0F0).U32(0xFFC0C0C0);         // rims of teams 7 and 5
    for (int t = 11; t >= 1; --t) w.U32(t == 2 ? 2 : t % 2);  // tyre types, team 11 first
    TyrePositions(w, 775);
    return w.bytes();
}

// Version 4: external wheels of teams 2 and 1, the cockpit items, and the
// names of all eleven teams.
Bytes Version4WithTeamNames() {
    const char* names[11] = {"ALPHA RACING", "BRABO F1", "\xC9" "CURIE BLEUE", "DELTA MOTORSPORT", "EAGLE GP",
                             "FALCON", "GRIFFIN RACING", "HORIZON", "IBIS", "JAGUAR ROUGE", "KESTREL"};
    ByteWriter w;
    w.U16(4).U16(0).U16(0).U16(0).U16(0).U16(0).U16(0).U16((1 << 2) | (1 << 1)).U16(0x0003).U16(0x07FF);
    w.U32(0x00000500).U32(0x00000600);  // external wheel of team 2
    w.U32(0x00000501).U32(0x00000601);  // external wheel of team 1
    w.U32(14).U32(342).U32(905);        // dash board (item 3)
    w.U32(0).U32(418).U32(884);         // cockpit steering wheel (item 2)
    for (const char* name : names) w.Field(name, 32);
    return w.bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sample_settings FOLDER\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        WriteFile(folder / "classic.car", FixedLayout(false));
        WriteFile(folder / "cockpit.car", FixedLayout(true));
        WriteFile(folder / "season.car", Version3());
        WriteFile(folder / "names.car", Version4WithTeamNames());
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
