// Installs a package that replaces 100 entries and adds 10 into a 1 GiB
// archive of 10,000 entries, and times it against a plain copy of the same
// archive. Usage: install_speed [FOLDER] (default: the temporary folder).

#include "bench/bench_files.h"
#include "fixtures/package_file.h"

#include <algorithm>
#include <iostream>

namespace fs = std::filesystem;

int main(int argc, char** argv) try {
    const fs::path folder = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path().string()) / "gp4-install-speed";
    constexpr std::size_t kEntries = 10000;
    constexpr std::uint32_t kEntrySize = (1u << 30) / kEntries;
    constexpr int kRounds = 3;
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

    std::vector<double> copy, copySynced, install;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path copyPath = folder / "copy.wad";
        auto start = std::chrono::steady_clock::now();
        fs::copy_file(archive, copyPath, fs::copy_options::overwrite_existing);
        copy.push_back(bench::SecondsSince(start));
        {
            auto file = platform::BinaryFile::OpenReadWrite(copyPath);
            file.FlushToDisk();
        }
        copySynced.push_back(bench::SecondsSince(start));
        fs::remove(copyPath);

        install.push_back(bench::TimedInstall("bench.wii", folder / "game"));
        // Back to the archive as it was, for the next round.
        fs::rename(folder / "game" / "cars.wad.bak", archive);
    }
    std::cout << "median of " << kRounds << " rounds:\n"
              << "  plain copy:              " << bench::Median(copy) << " s\n"
              << "  plain copy + fsync:      " << bench::Median(copySynced) << " s\n"
              << "  install (fsync'd):       " << bench::Median(install) << " s\n"
              << "  install / copy:          " << bench::Median(install) / bench::Median(copy) << "\n"
              << "  install / (copy+fsync):  " << bench::Median(install) / bench::Median(copySynced) << "\n";
    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "install_speed: " << e.what() << '\n';
    return 1;
}
