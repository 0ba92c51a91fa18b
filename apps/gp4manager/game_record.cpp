/*
 * Answers the window's questions about a game folder through the game room's functions, and can
 * start one read before it is asked for. ReadAhead runs that read on a thread and notes its
 * folder; the next Read replays its messages and result when the folder matches, and reads afresh
 * otherwise.
 */
#include "apps/gp4manager/game_record.h"

#include <exception>
#include <string>
#include <system_error>
#include <vector>

namespace gp4manager {

RecordInGameFolder::RecordInGameFolder() = default;

// Waits for a read ahead that no Read took up.
RecordInGameFolder::~RecordInGameFolder() = default;

void RecordInGameFolder::ReadAhead(const game::GameFolder& folder) {
    std::error_code ec;
    if ((ahead_.valid() && aheadFolder_ == folder.Path()) || !std::filesystem::is_directory(folder.Path(), ec)) return;
    try {
        ahead_ = std::async(std::launch::async, [folder] {
            ReadAheadOf read;
            try {
                // `read` is both the sink and the result, so messages wait here until Read shows
                // them on its caller's thread.
                read.list = game::ReadInstalled(folder, read);
            } catch (...) {
                read.error = std::current_exception();
            }
            return read;
        });
        // Set only once the thread has started, so that it names the folder ahead_ is reading.
        aheadFolder_ = folder.Path();
    } catch (const std::system_error&) {
        // No thread to be had: the folder is read when it is asked for.
    }
}

game::InstalledList RecordInGameFolder::Read(const game::GameFolder& folder, platform::MessageSink& messages) {
    if (ahead_.valid()) {
        // Moving the future out empties ahead_, so one result serves one Read at most. For another
        // folder, the future's destructor waits for that read to end before the new one starts.
        std::future<ReadAheadOf> ahead = std::move(ahead_);
        if (folder.Path() == aheadFolder_) {
            ReadAheadOf read = ahead.get();
            for (const ReadAheadOf::Said& said : read.said) {
                if (said.recovery) messages.ShowRecovery(said.text);
                else messages.Show(said.text);
            }
            if (read.error) std::rethrow_exception(read.error);
            return std::move(read.list);
        }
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
