// The record of what is installed, on a 1 GiB archive of 10,000 entries
// with 20 recorded packages, each replacing 50 entries and adding 5. Round
// by round it times one install of one package, the uninstall of the 3rd
// package, and an install of 10 packages in one run, and prints the two
// against the one install, with the peak memory of them all.
// Usage: record_speed [FOLDER] (default: the temporary folder; give a
// folder on a real disk).

#include "bench/bench_files.h"
#include "bench/peak_memory.h"
#include "fixtures/package_file.h"
#include "game/installed.h"
#include "game/uninstall.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kEntries = 10000;
constexpr std::uint32_t kEntrySize = (1u << 30) / kEntries;
constexpr int kRecorded = 20;
constexpr int kRounds = 3;

struct Quiet : platform::MessageSink {
    void Show(const std::string& text) override { std::cout << text << "\n"; }
};

// Package `p`: 50 entries spread over the archive, a few of them shared with
// the packages next to it, and 5 of its own added.
fixtures::PackageLayout PackageOf(int p, const fs::path& folder) {
    fixtures::PackageLayout package{"package " + std::to_string(p), "bench", {{"cars.wad", {}}}, ""};
    for (int k = 0; k < 55; ++k) {
        const std::string source = "p" + std::to_string(p) + "_" + std::to_string(k) + ".bin";
        bench::MakeFile(folder / source, kEntrySize + 100 + static_cast<std::uint32_t>(k),
                        static_cast<std::uint8_t>((p * 55 + k) % 251));
        const std::string entry = k < 50 ? bench::EntryName(static_cast<std::size_t>((k * 199 + p * 37) % kEntries))
                                         : "added\\p" + std::to_string(p) + "_" + std::to_string(k) + ".bin";
        package.targets[0].pairs.push_back({source, entry});
    }
    return package;
}

class Bench {
public:
    explicit Bench(const fs::path& folder) : folder_(folder) {}

    double Install(const std::vector<int>& packages) {
        std::vector<std::unique_ptr<installer::PackageFile>> models;
        std::vector<installer::PackageFile*> pointers;
        for (int p : packages) {
            models.push_back(std::make_unique<installer::PackageFile>());
            installer::LoadPackage(folder_ / "pack" / ("p" + std::to_string(p) + ".wii"), *models.back());
            models.back()->sourceFolder = folder_ / "pack";
            pointers.push_back(models.back().get());
        }
        return Timed([&] { auto result = game::InstallPackages(pointers, Game(), progress_, messages_); });
    }

    double Uninstall(const std::vector<int>& numbers) {
        return Timed([&] { game::Uninstall(Game(), numbers, progress_, messages_); });
    }

    std::vector<game::InstalledRun> Runs() { return game::ReadInstalled(Game(), messages_, false).runs; }

    long peak = 0;

private:
    game::GameFolder Game() const { return game::GameFolder::FromText((folder_ / "game").string()); }

    template <typename Run>
    double Timed(const Run& run) {
        // Each run starts with nothing of an earlier one left to write.
        ::sync();
        bench::ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        run();
        const double seconds = bench::SecondsSince(start);
        peak = std::max(peak, bench::PeakKiB());
        return seconds;
    }

    fs::path folder_;
    installer::NoProgress progress_;
    Quiet messages_;
};

}  // namespace

int main(int argc, char** argv) try {
    const fs::path folder = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path().string()) / "gp4-record-speed";
    fs::remove_all(folder);
    fs::create_directories(folder / "game");
    fs::create_directories(folder / "pack");

    std::cout << "Making a " << kEntries << "-entry archive of " << (std::uint64_t{kEntries} * kEntrySize >> 20)
              << " MiB and " << kRecorded + 11 << " packages in " << folder << "\n";
    bench::MakeArchive(folder / "game" / "cars.wad", kEntries, kEntrySize);
    // 1 to 20 are recorded; 21 is the one installed alone, 22 to 31 the ten.
    for (int p = 1; p <= kRecorded + 11; ++p)
        bench::MakePackageFile(folder / "pack" / ("p" + std::to_string(p) + ".wii"), PackageOf(p, folder / "pack"));

    Bench bench(folder);
    std::vector<int> recorded;
    for (int p = 1; p <= kRecorded; ++p) recorded.push_back(p);
    std::cout << "Recording " << kRecorded << " packages: " << bench.Install(recorded) << " s\n";

    std::vector<double> one, third, ten;
    // Round 0 warms up the caches and is not counted.
    for (int round = 0; round <= kRounds; ++round) {
        // One package alone, then out again.
        one.push_back(bench.Install({kRecorded + 1}));
        bench.Uninstall({bench.Runs().back().number});
        // The 3rd of the 20 out, then in again at the end, so that 20 remain.
        const game::InstalledRun out = bench.Runs().at(2);
        third.push_back(bench.Uninstall({out.number}));
        bench.Install({std::stoi(out.file.substr(1))});
        // Ten in one run, then out again in one.
        std::vector<int> tenPackages;
        for (int p = kRecorded + 2; p <= kRecorded + 11; ++p) tenPackages.push_back(p);
        ten.push_back(bench.Install(tenPackages));
        const auto runs = bench.Runs();
        std::vector<int> numbers;
        for (std::size_t i = runs.size() - 10; i < runs.size(); ++i) numbers.push_back(runs[i].number);
        bench.Uninstall(numbers);
        std::cout << "round " << round << ": one install " << one.back() << " s, uninstall of the 3rd "
                  << third.back() << " s, ten in one run " << ten.back() << " s\n";
        if (round == 0) {
            one.clear();
            third.clear();
            ten.clear();
        }
    }
    const double base = bench::Median(one);
    std::cout << "median of " << kRounds << " rounds: one install " << base << " s\n"
              << "uninstall of the 3rd / one install: " << bench::Median(third) / base << " (target <= 1.3)\n"
              << "install of 10 in one run / one install: " << bench::Median(ten) / base << " (target <= 1.3)\n"
              << "peak memory: " << bench.peak / 1024.0 << " MiB (target <= 64)\n";
    fs::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "record_speed: " << e.what() << "\n";
    return 1;
}
