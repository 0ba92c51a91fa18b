/*
 * Rebuilds the bytes that settings runs wrote into a file, and rewrites the runs' history when one
 * of them goes. ReplayRanges merges the ranges into disjoint pieces, fills these with the shipped
 * bytes, then lays the after-bytes of the remaining runs over them. WithoutRun touches only the
 * history: it hands the before-bytes of the dropped run on to later runs. Both rely on getting the
 * runs in the order they ran, and check each range before computing with its offsets.
 */
#include "game/range_replay.h"

#include <algorithm>
#include <limits>
#include <string>

namespace game {

namespace {

void Require(const WrittenRange& range, int number) {
    if (range.before.size() != range.after.size())
        throw UnreplayableRanges("#" + std::to_string(number) + " holds a range at " + std::to_string(range.at) +
                                 " whose bytes before and after differ in length");
    // Subtracting keeps the test itself from wrapping: `at + size` could pass 2^64 and look small.
    if (range.before.size() > std::numeric_limits<std::uint64_t>::max() - range.at)
        throw UnreplayableRanges("#" + std::to_string(number) + " holds a range at " + std::to_string(range.at) +
                                 " that ends past any file");
}

// A stretch of the file that some run wrote.
struct Stretch {
    std::uint64_t at = 0;
    std::uint64_t end = 0;
};

std::vector<Stretch> StretchesOf(std::span<const RunRanges> runs) {
    std::vector<Stretch> all;
    for (const RunRanges& run : runs)
        for (const WrittenRange& range : run.ranges) {
            Require(range, run.number);
            if (!range.before.empty()) all.push_back({range.at, range.at + range.before.size()});
        }
    std::sort(all.begin(), all.end(), [](const Stretch& a, const Stretch& b) { return a.at < b.at; });
    std::vector<Stretch> merged;
    for (const Stretch& s : all) {
        // Only the last stretch is looked at, so they have to come sorted by offset. With `<=`, 10
        // to 14 and 14 to 20 become one stretch from 10 to 20; `max` keeps the longer end when one
        // lies inside the other.
        if (!merged.empty() && s.at <= merged.back().end)
            merged.back().end = std::max(merged.back().end, s.end);
        else
            merged.push_back(s);
    }
    return merged;
}

// The piece of `pieces` that holds `at`; every range lies inside one.
PlacedBytes& PieceHolding(std::vector<PlacedBytes>& pieces, std::uint64_t at) {
    // The last piece that starts at or before `at`. This needs sorted pieces and an `at` from a
    // range that is not empty: empty ranges made no stretch, and with no piece before it
    // `std::prev` would step in front of the vector.
    auto it = std::upper_bound(pieces.begin(), pieces.end(), at,
                               [](std::uint64_t offset, const PlacedBytes& p) { return offset < p.at; });
    return *std::prev(it);
}

}  // namespace

std::vector<PlacedBytes> ReplayRanges(std::span<const RunRanges> runs, const std::set<int>& takenOut) {
    std::vector<PlacedBytes> pieces;
    // One flag per byte, in step with `pieces`: once set, later runs' before-bytes no longer
    // count.
    std::vector<std::vector<bool>> shippedKnown;
    for (const Stretch& s : StretchesOf(runs)) {
        pieces.push_back({s.at, std::vector<std::uint8_t>(static_cast<std::size_t>(s.end - s.at))});
        shippedKnown.emplace_back(pieces.back().bytes.size(), false);
    }
    // The shipped bytes: what the first run that wrote each byte found there.
    for (const RunRanges& run : runs)
        for (const WrittenRange& range : run.ranges) {
            if (range.before.empty()) continue;
            PlacedBytes& piece = PieceHolding(pieces, range.at);
            std::vector<bool>& known = shippedKnown[static_cast<std::size_t>(&piece - pieces.data())];
            const std::size_t from = static_cast<std::size_t>(range.at - piece.at);
            for (std::size_t i = 0; i < range.before.size(); ++i)
                if (!known[from + i]) {
                    piece.bytes[from + i] = range.before[i];
                    known[from + i] = true;
                }
        }
    // The remaining runs over them, in order.
    for (const RunRanges& run : runs) {
        if (takenOut.count(run.number)) continue;
        for (const WrittenRange& range : run.ranges) {
            if (range.after.empty()) continue;
            PlacedBytes& piece = PieceHolding(pieces, range.at);
            std::copy(range.after.begin(), range.after.end(),
                      piece.bytes.begin() + static_cast<std::ptrdiff_t>(range.at - piece.at));
        }
    }
    return pieces;
}

std::vector<RunRanges> WithoutRun(std::span<const RunRanges> runs, int number) {
    std::vector<RunRanges> left;
    const RunRanges* gone = nullptr;
    for (const RunRanges& run : runs) {
        for (const WrittenRange& range : run.ranges) Require(range, run.number);
        if (run.number == number && !gone)
            gone = &run;
        else
            left.push_back(run);
    }
    if (!gone) return left;
    // Each byte the run wrote, by offset, with what it found there.
    std::vector<std::pair<std::uint64_t, std::uint8_t>> found;
    for (const WrittenRange& range : gone->ranges)
        for (std::size_t i = 0; i < range.before.size(); ++i) found.push_back({range.at + i, range.before[i]});
    std::sort(found.begin(), found.end());
    // Only the runs after it found what it wrote.
    const std::size_t place = static_cast<std::size_t>(gone - runs.data());
    // `left` lacks the dropped run, so its old index is now that of the run after it: dropping
    // index 1 of 3 leaves the former index 2 at 1.
    for (std::size_t r = place; r < left.size(); ++r)
        for (WrittenRange& range : left[r].ranges) {
            auto it = std::lower_bound(found.begin(), found.end(), std::make_pair(range.at, std::uint8_t{0}));
            while (it != found.end() && it->first < range.at + range.before.size()) {
                range.before[static_cast<std::size_t>(it->first - range.at)] = it->second;
                // Each byte passes to one run only, the next that wrote it; later writers found
                // that run's bytes, not the dropped one's.
                it = found.erase(it);
            }
        }
    return left;
}

}  // namespace game
