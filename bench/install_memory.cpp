// Installs into an archive that holds one 512 MiB entry and reports the peak
// memory of the install: once copying that entry from the old archive, once
// replacing it with a 512 MiB source file. Usage: install_memory [FOLDER].

#include "bench/bench_files.h"
#include "bench/peak_memory.h"

#include <iostream>
#include <sys/resource.h>

namespace fs = std::filesystem;

int main(int argc, char** argv) try {
    const fs::path folder = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path().string()) / "gp4-install-memory";
    constexpr std::uint32_t kEntrySize = 512u << 20;
    fs::remove_all(folder);
    fs::create_directories(folder / "game");
    fs::create_directories(folder / "pack");
    bench::MakeArchive(folder / "game" / "big.wad", 1, kEntrySize);
    bench::MakeFile(folder / "pack" / "small.bin", 1000, 1);
    bench::MakeFile(folder / "pack" / "big.bin", kEntrySize, 2);
    bench::MakePackageFile(folder / "pack" / "copy.wii",
                           {"copy", "", {{"big.wad", {{"small.bin", "added.bin"}}}}, ""});
    bench::MakePackageFile(folder / "pack" / "replace.wii",
                           {"replace", "", {{"big.wad", {{"big.bin", bench::EntryName(0)}}}}, ""});
    fs::current_path(folder / "pack");

    for (const char* package : {"copy.wii", "replace.wii"}) {
        bench::ResetPeak();
        long before = bench::PeakKiB();
        double seconds = bench::TimedInstall(package, folder / "game");
        std::cout << package << ": peak resident memory " << bench::PeakKiB() / 1024.0 << " MiB (" << before / 1024.0
                  << " MiB before the install), " << seconds << " s\n";
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::cout << "whole run, making the files included: ru_maxrss " << usage.ru_maxrss / 1024.0 << " MiB\n";
    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "install_memory: " << e.what() << '\n';
    return 1;
}
