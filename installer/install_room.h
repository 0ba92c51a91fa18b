#pragma once

// What an install needs of each folder whose archives it rebuilds, for its
// dry run to tell: that a file can be made there (the new archives, the
// lock file), and room on the disk for every new archive beside its old
// one, as the install writes them all before any takes its place.

#include "installer/install_plan.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace installer {

// What the system says of a folder.
struct FolderLook {
    std::optional<std::uint64_t> available;  // bytes free for new files; none when not told
    std::optional<std::string> whyNoFile;    // why no file can be made there; none when one can
};

struct FolderNeed {
    std::filesystem::path folder;
    std::vector<std::string> archives;  // the archive names of the new archives there, once each
    std::uint64_t needed = 0;           // their bytes together
    std::optional<std::uint64_t> available;
    std::string problem;  // why the install would fail there (UTF-8); "" when it would not
};

// Each folder of the plan's archives that could be read, in the order of
// their first target, with what `look` says of it. An archive that several
// targets name counts once, as it is after the last of them.
std::vector<FolderNeed> FolderNeeds(const InstallPlan& plan,
                                    const std::function<FolderLook(const std::filesystem::path& folder)>& look);

// "the new cars.wad", "the new cars.wad and tracks.wad", as messages name
// what a folder needs room for.
std::string NewArchivesText(const FolderNeed& need);

}  // namespace installer
