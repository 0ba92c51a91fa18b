#include "apps/gp4manager/game_record.h"

#include <system_error>

namespace gp4manager {

void RecordInGameFolder::ReadAhead(const game::GameFolder& folder) {
    try {
        ahead_ = std::async(std::launch::async, [folder] { return game::ReadRecordOf(folder); });
        aheadFolder_ = folder.Path();
    } catch (const std::system_error&) {
        // No thread to be had: the record is read when it is asked for.
    }
}

game::InstalledList RecordInGameFolder::Read(const game::GameFolder& folder, platform::MessageSink& messages) {
    if (ahead_.valid()) {
        std::future<game::RecordRead> ahead = std::move(ahead_);
        if (folder.Path() == aheadFolder_) return game::ReadInstalled(folder, ahead.get(), messages);
    }
    return game::ReadInstalled(folder, messages);
}

std::vector<game::ArchiveLook> RecordInGameFolder::LookAtArchives(const game::GameFolder& folder) {
    return game::LookAtArchives(folder);
}

game::UninstallPlan RecordInGameFolder::Plan(const game::GameFolder& folder, const game::InstalledList& list,
                                             int number) {
    return game::PlanUninstall(folder, list, {number});
}

game::UninstallPlan RecordInGameFolder::Uninstall(const game::GameFolder& folder, int number,
                                                  installer::ProgressSink& progress, platform::MessageSink& messages) {
    return game::Uninstall(folder, {number}, progress, messages);
}

}  // namespace gp4manager
