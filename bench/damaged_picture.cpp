// Decodes damaged pictures of under 1 KB whose headers claim 8192 x 8192
// pixels, as the window's GP4Image.jpg might be, and reports how long the
// refusal takes and the peak memory it costs. Usage: damaged_picture [FOLDER].

#include "bench/peak_memory.h"
#include "fixtures/jpeg_file.h"
#include "platform/jpeg_picture.h"
#include "platform/file_error.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// An exception that escapes the rounds ends in the handler below with status 1 and leaves the
// folder with its pictures in place.
int main(int argc, char** argv) try {
    const fs::path folder = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path().string()) / "gp4-damaged-picture";
    fs::create_directories(folder);
    // Odd, so that one middle time exists: index 21 / 2 = 10 has ten times on each side once
    // sorted.
    constexpr int kRounds = 21;
    for (const bool progressive : {false, true}) {
        const fs::path path = folder / (progressive ? "progressive.jpg" : "baseline.jpg");
        const fixtures::Bytes bytes = fixtures::JpegClaimingSide(8192, progressive);
        fixtures::WriteFile(path, bytes);
        std::vector<double> milliseconds;
        long peakKiB = 0;
        // Stays as it is when no round throws, so the report also shows a picture that was
        // accepted.
        std::string refusal = "decoded";
        for (int round = 0; round < kRounds; ++round) {
            // Reset before the reading, or an earlier round's higher peak would hide what this
            // decode adds.
            bench::ResetPeak();
            const long before = bench::PeakKiB();
            const auto start = std::chrono::steady_clock::now();
            try {
                platform::DecodeJpegFile(path);
            } catch (const platform::FileError& e) {
                refusal = e.problem();
            }
            // Read after the catch, so the time includes throwing and unwinding the refusal.
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            // Keeps the worst round; where the peak is unknown both readings are -1 and the result
            // stays 0.
            peakKiB = std::max(peakKiB, bench::PeakKiB() - before);
        }
        std::sort(milliseconds.begin(), milliseconds.end());
        std::cout << (progressive ? "progressive" : "baseline") << ", " << bytes.size()
                  << " bytes claiming 8192 x 8192: median " << milliseconds[kRounds / 2] << " ms (max "
                  << milliseconds.back() << " ms) over " << kRounds << " decodes, peak memory above the start "
                  << peakKiB / 1024.0 << " MiB; " << refusal << "\n";
    }
    fs::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "damaged_picture: " << e.what() << '\n';
    return 1;
}
