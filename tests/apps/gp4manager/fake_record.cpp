/*
 * Answers from the fields a test has set. Read, Plan and Uninstall note the request before they
 * throw, so a test sees it even when it failed.
 */
#include "tests/apps/gp4manager/fake_record.h"

#include <stdexcept>

namespace test_support {

game::InstalledList FakeRecord::Read(const game::GameFolder& folder, platform::MessageSink& messages) {
    reads.push_back(folder.Path());
    // The exchange empties the message, so a single read shows it, even one that then throws.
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
    // The field is the loop counter: it holds 0, 1 and 2 during the steps and 3 when a failure is
    // thrown.
    for (steps = 0; steps < 3; ++steps) progress.Step();
    if (uninstallFailure) throw std::runtime_error(*uninstallFailure);
    progress.Reset();
    if (afterUninstall) list = *afterUninstall;
    return plan;
}

}  // namespace test_support
