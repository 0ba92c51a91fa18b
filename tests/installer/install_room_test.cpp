// What a dry run says an install needs of its folders: a file made there,
// and room for all of the new archives beside the old ones, as the install
// writes them all before any takes its place.

#include "installer/install_room.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using installer::FolderLook;
using installer::FolderNeed;
using installer::InstallPlan;
using installer::PlannedTarget;

namespace {

namespace fs = std::filesystem;

// Sets just the three fields these cases vary and leaves the others at their defaults. The name is
// what the messages quote; the folder an archive is counted under comes from the resolved path.
PlannedTarget Target(const std::string& name, const fs::path& resolved, std::uint64_t lengthAfter) {
    PlannedTarget target;
    target.archiveName = name;
    target.resolved = resolved;
    target.lengthAfter = lengthAfter;
    return target;
}

// Mirrors FolderNeed with the folder as text, so that a whole list of needs can be compared in one
// check.
struct Need {
    std::string folder;
    std::vector<std::string> archives;
    std::uint64_t needed;
    std::string problem;
    bool operator==(const Need&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Need.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Need& need, std::ostream* out) {
    *out << need.folder << " " << testing::PrintToString(need.archives) << " " << need.needed << " \"" << need.problem
         << "\"";
}

}  // namespace

TEST(InstallRoom, EachFolderNeedsAFileMadeAndRoomForAllOfItsNewArchives) {
    // Neither folder has to exist on disk: the looks table of each case answers for it.
    const fs::path game = fs::path("game"), data = game / "data";
    const std::string gameText = game.string(), dataText = data.string();
    struct Case {
        const char* label;
        std::vector<PlannedTarget> targets;
        std::map<fs::path, FolderLook> looks;
        std::vector<Need> needs;
    };
    // The limits are tight on purpose. 3000 + 2000 = 5000 bytes do not fit in 4999, and 10 + 30 =
    // 40 do not fit in 39. The archive named twice fits in 2600 only because it counts as 2500,
    // not as 3000 or 5500. An empty problem means the folder will do, which is also the result
    // when the free room is unknown.
    const Case cases[] = {
        {"room enough", {Target("cars.wad", game / "cars.wad", 1000), Target("tracks.wad", game / "tracks.wad", 3000)},
         {{game, {5000, std::nullopt}}},
         {{gameText, {"cars.wad", "tracks.wad"}, 4000, ""}}},
        // All new archives stand beside their old ones at once.
        {"room for one but not both", {Target("cars.wad", game / "cars.wad", 3000), Target("a.wad", game / "a.wad", 2000)},
         {{game, {4999, std::nullopt}}},
         {{gameText, {"cars.wad", "a.wad"}, 5000,
           gameText + ": the new cars.wad and a.wad take 5000 bytes beside the old ones, and the disk has 4999 bytes "
                      "free"}}},
        // Named twice: one rebuild, counted as the last target leaves it.
        {"an archive named twice", {Target("cars.wad", game / "cars.wad", 3000), Target("CARS.WAD", game / "cars.wad", 2500)},
         {{game, {2600, std::nullopt}}},
         {{gameText, {"cars.wad"}, 2500, ""}}},
        {"no file made", {Target("cars.wad", game / "cars.wad", 3000)}, {{game, {1u << 30, "the folder is read-only"}}},
         {{gameText, {"cars.wad"}, 3000,
           gameText + ": no file can be made in it (the folder is read-only), so the install cannot write its new "
                      "archives there"}}},
        {"a disk that does not tell its room", {Target("cars.wad", game / "cars.wad", 3000)},
         {{game, {std::nullopt, std::nullopt}}},
         {{gameText, {"cars.wad"}, 3000, ""}}},
        {"a folder each, in the order of their first target",
         {Target("data\\a.wad", data / "a.wad", 10), Target("cars.wad", game / "cars.wad", 20),
          Target("data\\b.wad", data / "b.wad", 30)},
         {{game, {100, std::nullopt}}, {data, {39, std::nullopt}}},
         {{dataText, {"data\\a.wad", "data\\b.wad"}, 40,
           dataText + ": the new data\\a.wad and data\\b.wad take 40 bytes beside the old ones, and the disk has 39 "
                      "bytes free"},
          {gameText, {"cars.wad"}, 20, ""}}},
        {"an archive not read needs nothing", {Target("nope.wad", game / "nope.wad", 0), Target("..\\x.wad", {}, 0)},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        InstallPlan plan;
        plan.targets = c.targets;
        std::vector<Need> got;
        // The lookup throws for a folder the case does not list, so asking about an unexpected
        // folder fails the test. The last case has no looks at all and so also checks that no
        // folder is asked about.
        for (const FolderNeed& need : installer::FolderNeeds(plan, [&](const fs::path& folder) { return c.looks.at(folder); }))
            got.push_back({need.folder.string(), need.archives, need.needed, need.problem});
        // The order counts too. The map sorts game before game/data, yet the case with two folders
        // expects data first, as its target comes first.
        EXPECT_EQ(got, c.needs);
    }
}
