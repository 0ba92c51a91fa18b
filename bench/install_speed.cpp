// Installs a package that replaces 100 entries and adds 10 into a 1 GiB
// archive of 10,000 entries, and times it, round by round, against the
// system's cp of the same archive and against that cp followed by a sync of
// the copy, which is what an install that is on the disk when it says so
// has to beat. Usage: install_speed [FOLDER] (default: the temporary folder).

#include "bench/bench_files.h"
#include "fixtures/package_file.h"

#include <algorithm>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs a program of the system with `arguments` and waits for it; returns
// the seconds it took.
double TimedProgram(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    int status = 0;
    if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed");
    return bench::SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) try {
    const fs::path folder = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path().string()) / "gp4-install-speed";
    constexpr std::size_t kEntries = 10000;
    constexpr std::uint32_t kEntrySize = (1u << 30) / kEntries;
    constexpr int kRounds = 7;
    fs::remove_all(folder);
    fs::create_directories(folder / "game");
    fs::create_directories(folder / "pack");

    std::cout << "Making a " << kEntries << "-entry archive of " << (std::uint64_t{kEntries} * kEntrySize >> 20)
              << " MiB in " << folder << "\n";
    const fs::path archive = folder / "game" / "cars.wad";
    bench::MakeArchive(archive, kEntries, kEntrySize);
    fixtures::PackageLayout package{"bench", "bench", {{"cars.wad", {}}}, ""};
    for (std::size_t i = 0; i < 110; ++i) {
        std::string source = "file" + std::to_string(i) + ".bin";
        bench::MakeFile(folder / "pack" / source, kEntrySize + 1000, static_cast<std::uint8_t>(i));
        // 100 replace entries spread over the archive, 10 are new.
        std::string entry = i < 100 ? bench::EntryName(i * 100 + 7) : "added\\file" + std::to_string(i) + ".bin";
        package.targets[0].pairs.push_back({source, entry});
    }
    bench::MakePackageFile(folder / "pack" / "bench.wii", package);
    fs::current_path(folder / "pack");

    const fs::path copyPath = folder / "copy.wad";
    std::vector<double> copy, copySynced, install, toCopy, toCopySynced;
    // Round 0 warms up the caches and is not counted.
    for (int round = 0; round <= kRounds; ++round) {
        // Each run starts with nothing of an earlier one left to write.
        ::sync();
        copy.push_back(TimedProgram({"cp", archive.string(), copyPath.string()}));
        copySynced.push_back(copy.back() + TimedProgram({"sync", copyPath.string()}));
        fs::remove(copyPath);
        ::sync();

        install.push_back(bench::TimedInstall("bench.wii", folder / "game"));
        toCopy.push_back(install.back() / copy.back());
        toCopySynced.push_back(install.back() / copySynced.back());
        std::cout << "round " << round << ": cp " << copy.back() << " s, cp + sync " << copySynced.back()
                  << " s, install " << install.back() << " s\n";
        if (round == 0) {
            for (auto* figures : {&copy, &copySynced, &install, &toCopy, &toCopySynced}) figures->clear();
        }
        // Back to the archive as it was, for the next round.
        fs::rename(folder / "game" / "cars.wad.bak", archive);
    }
    std::cout << "median of " << kRounds << " rounds:\n"
              << "  cp:                      " << bench::Median(copy) << " s\n"
              << "  cp + sync of the copy:   " << bench::Median(copySynced) << " s\n"
              << "  install (on the disk):   " << bench::Median(install) << " s\n"
              << "  install / cp, round by round:          " << bench::Median(toCopy) << " (target 1.15 at most)\n"
              << "  install / (cp + sync), round by round: " << bench::Median(toCopySynced)
              << " (target 0.70 at most)\n";
    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "install_speed: " << e.what() << '\n';
    return 1;
}
