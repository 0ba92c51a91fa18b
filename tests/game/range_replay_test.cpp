// Putting back what settings runs wrote in place, from the bytes the record
// keeps of each range: against the file itself, with the runs that remain
// written into it one after another from its shipped bytes.

#include "game/range_replay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

using game::PlacedBytes;
using game::ReplayRanges;
using game::RunRanges;
using game::WithoutRun;
using game::WrittenRange;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A write a run makes: `length` bytes of `fill` at `at`.
struct Write {
    std::uint64_t at;
    std::size_t length;
    std::uint8_t fill;
};
using Run = std::vector<Write>;

Bytes Shipped() {
    Bytes file(64);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(0x80 + i);
    return file;
}

// The file once `runs` wrote into it one after another, skipping those in
// `skipped` (numbered from 1).
Bytes Written(const std::vector<Run>& runs, const std::set<int>& skipped = {}) {
    Bytes file = Shipped();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (skipped.count(static_cast<int>(r + 1))) continue;
        for (const Write& w : runs[r]) std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(w.at), w.length, w.fill);
    }
    return file;
}

// The record of `runs` as they ran, each range with what it found.
std::vector<RunRanges> Recorded(const std::vector<Run>& runs) {
    std::vector<RunRanges> recorded;
    Bytes file = Shipped();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        RunRanges run{static_cast<int>(r + 1), {}};
        for (const Write& w : runs[r]) {
            const auto from = file.begin() + static_cast<std::ptrdiff_t>(w.at);
            run.ranges.push_back({w.at, Bytes(from, from + static_cast<std::ptrdiff_t>(w.length)), Bytes(w.length, w.fill)});
            std::fill_n(from, w.length, w.fill);
        }
        recorded.push_back(std::move(run));
    }
    return recorded;
}

// Every piece of `placed` laid over `file`.
Bytes LaidOver(Bytes file, const std::vector<PlacedBytes>& placed) {
    for (const PlacedBytes& p : placed) std::copy(p.bytes.begin(), p.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(p.at));
    return file;
}

struct Case {
    const char* name;
    std::vector<Run> runs;
};

const Case kCases[] = {
    {"apart", {{{2, 4, 1}}, {{20, 3, 2}}, {{40, 5, 3}}}},
    {"the same range three times", {{{8, 6, 1}}, {{8, 6, 2}}, {{8, 6, 3}}}},
    {"overlapping on both sides", {{{4, 10, 1}}, {{10, 10, 2}}, {{0, 6, 3}, {18, 4, 3}}}},
    {"one inside another", {{{4, 20, 1}}, {{10, 2, 2}}, {{2, 30, 3}}, {{11, 1, 4}}}},
    {"touching, not overlapping", {{{4, 4, 1}}, {{8, 4, 2}}, {{0, 4, 3}, {12, 4, 3}}}},
    {"a run writing the bytes it found", {{{4, 4, 0x84}}, {{4, 8, 2}}}},
    {"several ranges per run", {{{1, 2, 1}, {5, 2, 1}, {9, 2, 1}}, {{2, 4, 2}, {8, 2, 2}}, {{0, 12, 3}}}},
};

TEST(RangeReplay, TakingOutRunsLeavesWhatTheRemainingRunsWriteOverTheShippedFile) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto recorded = Recorded(c.runs);
        const int count = static_cast<int>(c.runs.size());
        // Nothing taken out: what the file holds now.
        EXPECT_EQ(LaidOver(Shipped(), ReplayRanges(recorded)), Written(c.runs));
        // All taken out: the shipped file.
        std::set<int> all;
        for (int n = 1; n <= count; ++n) all.insert(n);
        EXPECT_EQ(LaidOver(Written(c.runs), ReplayRanges(recorded, all)), Shipped());
        for (int gone = 1; gone <= count; ++gone) {
            SCOPED_TRACE("#" + std::to_string(gone) + " out");
            // Laid over the file as it is now, as an uninstall lays them.
            const Bytes now = LaidOver(Written(c.runs), ReplayRanges(recorded, {gone}));
            EXPECT_EQ(now, Written(c.runs, {gone}));
            // The record without the run says what the file now holds.
            const auto left = WithoutRun(recorded, gone);
            ASSERT_EQ(left.size(), c.runs.size() - 1);
            EXPECT_EQ(LaidOver(now, ReplayRanges(left)), now);
            // What the run taken out found passes on, so that a second run
            // taken out afterwards still brings back the right bytes.
            for (int next = 1; next <= count; ++next) {
                if (next == gone) continue;
                SCOPED_TRACE("then #" + std::to_string(next) + " out");
                const Bytes then = LaidOver(now, ReplayRanges(left, {next}));
                EXPECT_EQ(then, Written(c.runs, {gone, next}));
                EXPECT_EQ(LaidOver(then, ReplayRanges(WithoutRun(left, next))), then);
            }
        }
    }
}

TEST(RangeReplay, PiecesCoverEachStretchSomeRunWroteOnce) {
    const auto pieces = ReplayRanges(Recorded({{{4, 4, 1}}, {{8, 4, 2}}, {{20, 2, 3}}, {{6, 4, 4}}}));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].at, 4u);
    EXPECT_EQ(pieces[0].bytes, (Bytes{1, 1, 4, 4, 4, 4, 2, 2}));
    EXPECT_EQ(pieces[1].at, 20u);
    EXPECT_EQ(pieces[1].bytes, (Bytes{3, 3}));
}

TEST(RangeReplay, RangesThatCannotBeReplayedAreRefused) {
    const struct {
        const char* name;
        WrittenRange range;
    } rows[] = {
        {"before longer than after", {0, {1, 2}, {1}}},
        {"after longer than before", {0, {1}, {1, 2}}},
        {"ending past any file", {UINT64_MAX - 1, {1, 2}, {3, 4}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<RunRanges> runs{{1, {{0, {9}, {8}}}}, {2, {row.range}}};
        EXPECT_THROW(ReplayRanges(runs), game::UnreplayableRanges);
        EXPECT_THROW(WithoutRun(runs, 1), game::UnreplayableRanges);
    }
}

}  // namespace
