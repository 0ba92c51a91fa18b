#pragma once

// The rule by which the record puts back what settings runs wrote in place:
// a file's state is its shipped bytes with the recorded runs' ranges laid
// over them in order. Each recorded range keeps the bytes it held before
// its run and the bytes the run put there; no other copy of the file is
// needed. Taking a run out leaves in every byte it wrote the after-bytes of
// the last remaining run that wrote it, else the shipped bytes, which are
// the before-bytes of the first recorded run that wrote it.

#include <cstdint>
#include <set>
#include <span>
#include <stdexcept>
#include <vector>

namespace game {

// A range a run wrote: `before` and `after` are as long as each other.
struct WrittenRange {
    std::uint64_t at = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    bool operator==(const WrittenRange&) const = default;
};

// What one run wrote into one file, its ranges by offset, none touching
// another.
struct RunRanges {
    int number = 0;
    std::vector<WrittenRange> ranges;
    bool operator==(const RunRanges&) const = default;
};

// Bytes that belong at `at` of the file.
struct PlacedBytes {
    std::uint64_t at = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const PlacedBytes&) const = default;
};

// Ranges that cannot be replayed: of unequal lengths, or past the end of
// any file.
class UnreplayableRanges : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// What every byte that any of `runs` (in the order they ran) wrote holds
// once the runs numbered in `takenOut` are gone and the rest are replayed
// over the shipped bytes. One piece per stretch of bytes some run wrote,
// by offset; stretches that overlap or touch make one piece.
std::vector<PlacedBytes> ReplayRanges(std::span<const RunRanges> runs, const std::set<int>& takenOut = {});

// The runs without run `number`: what it found in each byte it wrote
// passes on to the next run that wrote that byte, whose before-bytes then
// say what it found had the taken-out run never run. This is the record
// once ReplayRanges with that run taken out has been laid over the file:
// replayed, it gives what the file then holds, and every run taken out
// later still finds the shipped bytes beneath it.
std::vector<RunRanges> WithoutRun(std::span<const RunRanges> runs, int number);

}  // namespace game
