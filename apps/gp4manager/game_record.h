#pragma once

// The record of what is installed in a game folder, as the manager window
// uses it: read for display, and a run taken out. The program's is the
// game room's own; the window's tests hand it one of theirs.

#include "game/game_folder.h"
#include "game/installed.h"
#include "game/record_run.h"
#include "game/snapshot.h"
#include "game/uninstall.h"
#include "installer/progress_sink.h"
#include "platform/message_sink.h"

#include <filesystem>
#include <future>
#include <vector>

namespace gp4manager {

class GameRecord {
public:
    virtual ~GameRecord() = default;

    // Told of the folder the window starts on before its controls are
    // made, which takes a while: a record read at once needs nothing.
    virtual void ReadAhead(const game::GameFolder& /*folder*/) {}
    // What the record of `folder` says is installed (game::ReadInstalled).
    virtual game::InstalledList Read(const game::GameFolder& folder, platform::MessageSink& messages) = 0;
    // The archives of a folder that has no record, as shipped or changed.
    virtual std::vector<game::ArchiveLook> LookAtArchives(const game::GameFolder& folder) = 0;
    // What taking run `number` out would do; throws game::UninstallRefused.
    virtual game::UninstallPlan Plan(const game::GameFolder& folder, const game::InstalledList& list, int number) = 0;
    // Takes run `number` out of the game; what was done.
    virtual game::UninstallPlan Uninstall(const game::GameFolder& folder, int number,
                                          installer::ProgressSink& progress, platform::MessageSink& messages) = 0;
};

// The record as the game room keeps it, the one gp4mod installed and
// uninstall use.
class RecordInGameFolder : public GameRecord {
public:
    // Reads the record on a thread of its own; the first Read of the same
    // folder takes it up, and reads it again if it changed meanwhile.
    void ReadAhead(const game::GameFolder& folder) override;
    game::InstalledList Read(const game::GameFolder& folder, platform::MessageSink& messages) override;
    std::vector<game::ArchiveLook> LookAtArchives(const game::GameFolder& folder) override;
    game::UninstallPlan Plan(const game::GameFolder& folder, const game::InstalledList& list, int number) override;
    game::UninstallPlan Uninstall(const game::GameFolder& folder, int number, installer::ProgressSink& progress,
                                  platform::MessageSink& messages) override;

private:
    std::filesystem::path aheadFolder_;
    std::future<game::RecordRead> ahead_;
};

}  // namespace gp4manager
