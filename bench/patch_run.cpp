// Measures the patch run on a full-size game folder: time per run and the
// memory it adds, which stay small because the executable is never read
// whole, only the directory of cars.wad is read, and the save is summed in
// blocks. Two settings take turns, so that every run changes the three
// files and journals what it overwrites. Also times the save checksum alone.
//
//   patch_run [RUNS] [FOLDER]
//
// The game folder is made in FOLDER (the temporary folder without it); one
// on a file system in memory (/dev/shm) shows the time beside the flushes.

#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "fixtures/wad_file.h"
#include "game/settings_run.h"
#include "patcher/exe_patch_map.h"
#include "patcher/save_checksum.h"
#include "patcher/team_settings.h"
#include "platform/message_sink.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kExeLength = 2'700'000;
constexpr std::size_t kSaveLength = 97'000;
constexpr std::size_t kWadEntries = 4000;  // the collision mesh last
constexpr std::size_t kWadEntryData = 4096;

// Written in pieces, so that laying the folder down raises no peak of its own.
void WriteCarsWad(const std::filesystem::path& path) {
    std::vector<fixtures::WadDirectoryEntry> entries;
    for (std::size_t i = 0; i < kWadEntries; ++i)
        entries.push_back({i + 1 == kWadEntries ? "car_collision_mesh.ct" : "entry_" + std::to_string(i) + ".gpx",
                           kWadEntryData});
    fixtures::WriteFile(path, fixtures::MakeWadDirectory(entries));
    std::ofstream out(path, std::ios::binary | std::ios::app);
    const std::vector<char> data(kWadEntryData, 0x5A);
    for (std::size_t i = 0; i < kWadEntries; ++i) out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Quiet : platform::MessageSink {
    void Show(const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) try {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const std::filesystem::path base = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    const auto folder = base / ("gp4-patch-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    fixtures::WriteFile(folder / "GP4.exe", fixtures::FakeExecutable(patcher::kGameExeVersion102, kExeLength));
    WriteCarsWad(folder / "cars.wad");
    fixtures::WriteFile(folder / "f1gstate.sav", fixtures::FakeSave(kSaveLength));
    // The whole write: every block of the map, from two settings that differ
    // in every value.
    patcher::TeamSettings settings[2];
    for (int k = 0; k < 2; ++k) {
        settings[k].Version = 2;
        settings[k].ChaseCamera1 = static_cast<std::uint16_t>(k + 1);
        for (auto& camera : settings[k].Cameras) camera.Values = {std::uint16_t(k), std::uint16_t(k), std::uint16_t(k)};
        for (auto& e : settings[k].TCamPositions) e.fill(static_cast<std::uint8_t>(k));
        for (auto& e : settings[k].TyrePositions) e.fill(static_cast<std::uint8_t>(k));
        settings[k].TyreTypes.fill(k);
    }
    Quiet messages;
    const std::string pathBox = (folder / "GP4.exe").string();

    const long peakBefore = PeakKilobytes();
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) game::ApplyTeamSettings(pathBox, "bench.car", settings[i % 2], messages);
    const std::chrono::duration<double, std::milli> runTime = Clock::now() - start;
    const long peakAfter = PeakKilobytes();

    const int sums = runs * 20;
    const auto sumStart = Clock::now();
    for (int i = 0; i < sums; ++i) patcher::SaveChecksum(folder / "f1gstate.sav");
    const std::chrono::duration<double, std::milli> sumTime = Clock::now() - sumStart;

    std::printf("game folder in %s: GP4.exe %zu bytes, cars.wad %zu entries (mesh last), f1gstate.sav %zu bytes\n",
                base.string().c_str(), kExeLength, kWadEntries, kSaveLength);
    std::printf("patch run (whole write): %.3f ms per run over %d runs\n", runTime.count() / runs, runs);
    std::printf("peak memory: %ld KiB before the runs, %ld KiB after (+%ld KiB)\n", peakBefore, peakAfter,
                peakAfter - peakBefore);
    std::printf("save checksum: %.3f ms per %zu-byte save over %d runs\n", sumTime.count() / sums, kSaveLength, sums);

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "patch_run: %s\n", e.what());
    return 1;
}
