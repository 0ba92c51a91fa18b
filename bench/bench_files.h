#pragma once

// Large game files for the benchmarks, written in pieces so that making them
// does not fill the memory the benchmarks measure.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "game/install.h"
#include "installer/package_file.h"
#include "installer/progress_sink.h"
#include "platform/binary_file.h"
#include "platform/message_sink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline std::string EntryName(std::size_t i) { return "data\\entry" + std::to_string(i) + ".bin"; }

// Writes `size` pattern bytes to `out` through a 1 MiB piece.
inline void WritePattern(platform::BinaryFile& out, std::uint64_t size, std::uint8_t seed) {
    static const fixtures::Bytes piece = fixtures::Pattern(1 << 20, 0);
    while (size > 0) {
        auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, piece.size() - seed));
        out.Write(piece.data() + seed, n);
        size -= n;
    }
}

// An archive of `count` entries of `entrySize` bytes each.
inline void MakeArchive(const std::filesystem::path& path, std::size_t count, std::uint32_t entrySize) {
    std::vector<fixtures::WadDirectoryEntry> entries;
    for (std::size_t i = 0; i < count; ++i) entries.push_back({EntryName(i), entrySize});
    const fixtures::Bytes directory = fixtures::MakeWadDirectory(entries);
    auto out = platform::BinaryFile::Create(path);
    out.Write(directory.data(), directory.size());
    for (std::size_t i = 0; i < count; ++i) WritePattern(out, entrySize, static_cast<std::uint8_t>(i % 251));
    out.FlushToDisk();
    out.Close();
}

inline void MakeFile(const std::filesystem::path& path, std::uint64_t size, std::uint8_t seed) {
    auto out = platform::BinaryFile::Create(path);
    WritePattern(out, size, seed);
    out.FlushToDisk();
    out.Close();
}

inline void MakePackageFile(const std::filesystem::path& path, const fixtures::PackageLayout& package) {
    auto bytes = fixtures::MakePackage(package);
    auto out = platform::BinaryFile::Create(path);
    out.Write(bytes.data(), bytes.size());
    out.FlushToDisk();
    out.Close();
}

// The middle one of a few timings, which one slow or lucky round does not move.
inline double Median(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Loads `package` and installs it into `gameFolder`; returns the seconds the
// install took, the loading left out.
inline double TimedInstall(const std::filesystem::path& package, const std::filesystem::path& gameFolder) {
    installer::PackageFile model;
    installer::LoadPackage(package, model);
    installer::NoProgress progress;
    struct : platform::MessageSink {
        void Show(const std::string& text) override { std::printf("%s\n", text.c_str()); }
    } messages;
    const auto start = std::chrono::steady_clock::now();
    const auto installed = game::InstallPackage(model, game::GameFolder::FromText(gameFolder.string()), progress, messages);
    return SecondsSince(start);
}

}  // namespace bench
