// What a dry run says an install needs of its folders: a file made there,
// and room for the largest new archive beside the old one.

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

PlannedTarget Target(const std::string& name, const fs::path& resolved, std::uint64_t lengthAfter) {
    PlannedTarget target;
    target.archiveName = name;
    target.resolved = resolved;
    target.lengthAfter = lengthAfter;
    return target;
}

struct Need {
    std::string folder, largest;
    std::uint64_t needed;
    std::string problem;
    bool operator==(const Need&) const = default;
};

void PrintTo(const Need& need, std::ostream* out) {
    *out << need.folder << " " << need.largest << " " << need.needed << " \"" << need.problem << "\"";
}

}  // namespace

TEST(InstallRoom, EachFolderNeedsAFileMadeAndRoomForItsLargestNewArchive) {
    const fs::path game = fs::path("game"), data = game / "data";
    const std::string gameText = game.string(), dataText = data.string();
    struct Case {
        const char* label;
        std::vector<PlannedTarget> targets;
        std::map<fs::path, FolderLook> looks;
        std::vector<Need> needs;
    };
    const Case cases[] = {
        {"room enough", {Target("cars.wad", game / "cars.wad", 1000), Target("tracks.wad", game / "tracks.wad", 3000)},
         {{game, {5000, std::nullopt}}},
         {{gameText, "tracks.wad", 3000, ""}}},
        // The rebuilds go one after another: the largest has to fit, not all.
        {"room for the largest only", {Target("cars.wad", game / "cars.wad", 3000), Target("a.wad", game / "a.wad", 2000)},
         {{game, {3000, std::nullopt}}},
         {{gameText, "cars.wad", 3000, ""}}},
        {"too little room", {Target("cars.wad", game / "cars.wad", 3000)}, {{game, {2999, std::nullopt}}},
         {{gameText, "cars.wad", 3000,
           gameText + ": the new cars.wad takes 3000 bytes beside the old one, and the disk has 2999 bytes free"}}},
        {"no file made", {Target("cars.wad", game / "cars.wad", 3000)}, {{game, {1u << 30, "the folder is read-only"}}},
         {{gameText, "cars.wad", 3000,
           gameText + ": no file can be made in it (the folder is read-only), so the install cannot write its new "
                      "archives there"}}},
        {"a disk that does not tell its room", {Target("cars.wad", game / "cars.wad", 3000)},
         {{game, {std::nullopt, std::nullopt}}},
         {{gameText, "cars.wad", 3000, ""}}},
        {"a folder each, in the order of their first target",
         {Target("data\\a.wad", data / "a.wad", 10), Target("cars.wad", game / "cars.wad", 20),
          Target("data\\b.wad", data / "b.wad", 30)},
         {{game, {100, std::nullopt}}, {data, {20, std::nullopt}}},
         {{dataText, "data\\b.wad", 30,
           dataText + ": the new data\\b.wad takes 30 bytes beside the old one, and the disk has 20 bytes free"},
          {gameText, "cars.wad", 20, ""}}},
        {"an archive not read needs nothing", {Target("nope.wad", game / "nope.wad", 0), Target("..\\x.wad", {}, 0)},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        InstallPlan plan;
        plan.targets = c.targets;
        std::vector<Need> got;
        for (const FolderNeed& need : installer::FolderNeeds(plan, [&](const fs::path& folder) { return c.looks.at(folder); }))
            got.push_back({need.folder.string(), need.largestArchive, need.needed, need.problem});
        EXPECT_EQ(got, c.needs);
    }
}
