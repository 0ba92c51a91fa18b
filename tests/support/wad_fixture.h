#pragma once

// WAD archives and package files built in code, byte for byte as the game
// and the package tools lay them out, for tests, benchmarks and the sample
// game folder.

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

struct WadEntry {
    std::string name;
    Bytes data;
};

// An archive as the installer writes it: names zero-padded, data packed in
// directory order.
Bytes MakeWad(const std::vector<WadEntry>& entries);

// Position of directory entry i and of its fields, for damaging an archive.
constexpr std::size_t WadEntryAt(std::size_t i) { return 4 + 136 * i; }
constexpr std::size_t WadOffsetAt(std::size_t i) { return WadEntryAt(i) + 128; }
constexpr std::size_t WadSizeAt(std::size_t i) { return WadEntryAt(i) + 132; }

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value);
std::uint32_t GetU32(const Bytes& bytes, std::size_t at);

struct PackagePair {
    std::string source;
    std::string entry;
    bool operator==(const PackagePair&) const = default;
};

struct PackageTargetLayout {
    std::string archive;
    std::vector<PackagePair> pairs;
    bool operator==(const PackageTargetLayout&) const = default;
};

struct PackageLayout {
    std::string title;
    std::string author;
    std::vector<PackageTargetLayout> targets;
    std::string command;
    bool operator==(const PackageLayout&) const = default;
};

// A package file; each text ends with a NUL inside its length.
Bytes MakePackage(const PackageLayout& package);

// `size` bytes of a pattern that differs with `seed`, so that misplaced data
// shows.
Bytes BytePattern(std::size_t size, std::uint8_t seed);

}  // namespace test_support
