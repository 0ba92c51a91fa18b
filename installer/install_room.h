#pragma once

// What an install needs of each folder whose archives it rebuilds, for its
// dry run to tell: that a file can be made there (the new archive, the lock
// file), and room on the disk for the largest new archive beside the old
// one, as the rebuilds go one after another and each old archive stays
// until its new one has taken its place.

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
    std::string largestArchive;  // the archive name of the largest new archive there
    std::uint64_t needed = 0;    // its bytes
    std::optional<std::uint64_t> available;
    std::string problem;  // why the install would fail there (UTF-8); "" when it would not
};

// Each folder of the plan's archives that could be read, in the order of
// their first target, with what `look` says of it.
std::vector<FolderNeed> FolderNeeds(const InstallPlan& plan,
                                    const std::function<FolderLook(const std::filesystem::path& folder)>& look);

}  // namespace installer
