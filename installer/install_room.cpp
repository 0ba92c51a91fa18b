/*
 * Adds up, folder by folder, the bytes the planned archives will take, then asks `look` about each
 * folder and words a problem where no file can be made or too little is free. Targets without a
 * resolved path or a length are passed over.
 */
#include "installer/install_room.h"

#include "platform/code_page.h"

#include <map>

namespace installer {

std::vector<FolderNeed> FolderNeeds(const InstallPlan& plan,
                                    const std::function<FolderLook(const std::filesystem::path& folder)>& look) {
    std::vector<FolderNeed> needs;
    // Each archive's length after the last target that names it.
    std::map<std::filesystem::path, std::uint64_t> lengths;
    for (const PlannedTarget& target : plan.targets) {
        if (target.resolved.empty() || target.lengthAfter == 0) continue;
        const auto folder = target.resolved.parent_path();
        auto need = needs.begin();
        while (need != needs.end() && need->folder != folder) ++need;
        if (need == needs.end()) need = needs.insert(needs.end(), FolderNeed{folder, {}, 0, {}, {}});
        const auto [known, fresh] = lengths.emplace(target.resolved, target.lengthAfter);
        if (fresh) {
            need->archives.push_back(target.archiveName);
        } else {
            // The earlier length comes off the sum before it is overwritten: lengths of 1000 and
            // then 1200 make 1000 - 1000 + 1200 = 1200 bytes, not 2200.
            need->needed -= known->second;
            known->second = target.lengthAfter;
        }
        need->needed += target.lengthAfter;
    }
    for (FolderNeed& need : needs) {
        const FolderLook seen = look(need.folder);
        need.available = seen.available;
        const std::string folder = platform::Utf8FromPath(need.folder);
        // A folder that takes no file is reported ahead of a shortage; when the free bytes are not
        // told, no shortage is reported.
        if (seen.whyNoFile)
            need.problem = folder + ": no file can be made in it (" + *seen.whyNoFile +
                           "), so the install cannot write its new archives there";
        else if (seen.available && *seen.available < need.needed)
            need.problem = folder + ": " + NewArchivesText(need) + " take " + std::to_string(need.needed) +
                           " bytes beside the old ones, and the disk has " + std::to_string(*seen.available) +
                           " bytes free";
    }
    return needs;
}

std::string NewArchivesText(const FolderNeed& need) {
    std::string text = "the new ";
    for (std::size_t i = 0; i < need.archives.size(); ++i) {
        // Three names read "a, b and c": i = 1 puts the comma, and i = 2, the last, puts " and ".
        if (i > 0) text += i + 1 == need.archives.size() ? " and " : ", ";
        text += platform::AnsiToUtf8Escaped(need.archives[i]);
    }
    return text;
}

}  // namespace installer
