#include "installer/install_room.h"

#include "platform/code_page.h"

namespace installer {

std::vector<FolderNeed> FolderNeeds(const InstallPlan& plan,
                                    const std::function<FolderLook(const std::filesystem::path& folder)>& look) {
    std::vector<FolderNeed> needs;
    for (const PlannedTarget& target : plan.targets) {
        if (target.resolved.empty() || target.lengthAfter == 0) continue;
        const auto folder = target.resolved.parent_path();
        auto need = needs.begin();
        while (need != needs.end() && need->folder != folder) ++need;
        if (need == needs.end()) need = needs.insert(needs.end(), FolderNeed{folder, {}, 0, {}, {}});
        if (target.lengthAfter > need->needed) {
            need->needed = target.lengthAfter;
            need->largestArchive = target.archiveName;
        }
    }
    for (FolderNeed& need : needs) {
        const FolderLook seen = look(need.folder);
        need.available = seen.available;
        const std::string folder = platform::Utf8FromPath(need.folder);
        if (seen.whyNoFile)
            need.problem = folder + ": no file can be made in it (" + *seen.whyNoFile +
                           "), so the install cannot write its new archives there";
        else if (seen.available && *seen.available < need.needed)
            need.problem = folder + ": the new " + platform::AnsiToUtf8Escaped(need.largestArchive) + " takes " +
                           std::to_string(need.needed) + " bytes beside the old one, and the disk has " +
                           std::to_string(*seen.available) + " bytes free";
    }
    return needs;
}

}  // namespace installer
