// Extracts a 1 GiB archive of 10,000 entries with gp4mod wad extract and
// times it against tar xf of the same files, each into an empty folder
// after the disk has taken everything written before. gp4mod's time
// includes making the files durable once at the end; tar's does not, so
// tar followed by sync is shown too. Usage: extract_speed [FOLDER] (default:
// the temporary folder); needs tar on the PATH.

#include "bench/bench_files.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFiles = 10000;
constexpr std::uint32_t kFileSize = (1u << 30) / kFiles;
constexpr int kRounds = 3;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Seconds `command` takes, started with nothing left to write back.
double Timed(const std::string& command) {
    Run("sync");
    const auto start = std::chrono::steady_clock::now();
    Run(command);
    return bench::SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) try {
    const fs::path folder = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path().string()) / "gp4-extract-speed";
    fs::remove_all(folder);
    fs::create_directories(folder / "files" / "data");
    std::cout << "Making " << kFiles << " files of " << kFileSize << " bytes, their tar and their archive in "
              << folder << "\n";
    for (std::size_t i = 0; i < kFiles; ++i)
        bench::MakeFile(folder / "files" / "data" / ("entry" + std::to_string(i) + ".bin"), kFileSize,
                        static_cast<std::uint8_t>(i % 251));
    Run("tar cf " + Quoted(folder / "files.tar") + " -C " + Quoted(folder / "files") + " data");
    Run(Quoted(GP4MOD) + " wad create " + Quoted(folder / "files") + " -o " + Quoted(folder / "files.wad") +
        " >/dev/null");
    fs::remove_all(folder / "files");

    const fs::path out = folder / "out";
    std::vector<double> tar, tarSynced, extract;
    for (int round = 0; round < kRounds; ++round) {
        fs::remove_all(out);
        fs::create_directories(out);
        tar.push_back(Timed("tar xf " + Quoted(folder / "files.tar") + " -C " + Quoted(out)));
        fs::remove_all(out);
        fs::create_directories(out);
        tarSynced.push_back(Timed("tar xf " + Quoted(folder / "files.tar") + " -C " + Quoted(out) + " && sync"));
        fs::remove_all(out);
        extract.push_back(
            Timed(Quoted(GP4MOD) + " wad extract " + Quoted(folder / "files.wad") + " -C " + Quoted(out) +
                  " >/dev/null"));
    }
    std::cout << "median of " << kRounds << " rounds:\n"
              << "  tar xf:                  " << bench::Median(tar) << " s\n"
              << "  tar xf + sync:           " << bench::Median(tarSynced) << " s\n"
              << "  gp4mod wad extract:      " << bench::Median(extract) << " s\n"
              << "  extract / tar:           " << bench::Median(extract) / bench::Median(tar) << "\n"
              << "  extract / (tar + sync):  " << bench::Median(extract) / bench::Median(tarSynced) << "\n";
    fs::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "extract_speed: " << e.what() << '\n';
    return 1;
}
