#include "apps/gp4manager/game_record.h"

namespace gp4manager {

game::InstalledList RecordInGameFolder::Read(const game::GameFolder& folder, platform::MessageSink& messages) {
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
