#include "tests/apps/gp4manager/fake_record.h"

#include <stdexcept>

namespace test_support {

game::InstalledList FakeRecord::Read(const game::GameFolder& folder, platform::MessageSink& messages) {
    reads.push_back(folder.Path());
    if (recoveryMessage) messages.ShowRecovery(*std::exchange(recoveryMessage, std::nullopt));
    if (readFailure) throw std::runtime_error(*readFailure);
    return list;
}

std::vector<game::ArchiveLook> FakeRecord::LookAtArchives(const game::GameFolder&) { return archives; }

game::UninstallPlan FakeRecord::Plan(const game::GameFolder&, const game::InstalledList&, int number) {
    planned.push_back(number);
    if (refusal) throw game::UninstallRefused(*refusal);
    return plan;
}

game::UninstallPlan FakeRecord::Uninstall(const game::GameFolder&, int number, installer::ProgressSink& progress,
                                          platform::MessageSink&) {
    uninstalled.push_back(number);
    maximumSet = 4;
    progress.SetMaximum(maximumSet);
    for (steps = 0; steps < 3; ++steps) progress.Step();
    if (uninstallFailure) throw std::runtime_error(*uninstallFailure);
    progress.Reset();
    if (afterUninstall) list = *afterUninstall;
    return plan;
}

}  // namespace test_support

#ifndef GP4_RECORD_CORE
// Until the record's core is linked in, its question as it words it.
std::string game::UninstallPlan::Question() const {
    std::string question;
    for (const InstalledRun& run : runs) {
        question += "Taking out #" + std::to_string(run.number) + " '" + run.title + "' rebuilds";
        for (std::size_t i = 0; i < files.size(); ++i)
            question += (i == 0 ? " " : i + 1 == files.size() ? " and " : ", ") + files[i].file;
        question += ".";
    }
    return question;
}
#endif
