#pragma once

// The record of what is installed in a game folder, as the manager window
// uses it: read for display, and a run taken out. The program's is the
// game room's own; the window's tests hand it one of theirs.

#include "game/game_folder.h"
#include "game/installed.h"
#include "game/snapshot.h"
#include "game/uninstall.h"
#include "installer/progress_sink.h"
#include "platform/message_sink.h"

#include <exception>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace gp4manager {

class GameRecord {
public:
    virtual ~GameRecord() = default;

    // Told of the folder the window starts on as early as it is known: by
    // the program before the toolkit starts when it is named, by the window
    // before its controls are made. A record read at once needs nothing.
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
    RecordInGameFolder();
    ~RecordInGameFolder() override;

    // Reads what is installed on a thread of its own, its messages kept;
    // the first Read of the same folder takes it up and shows them. Once
    // for a folder, and not for one that is not there.
    void ReadAhead(const game::GameFolder& folder) override;
    game::InstalledList Read(const game::GameFolder& folder, platform::MessageSink& messages) override;
    std::vector<game::ArchiveLook> LookAtArchives(const game::GameFolder& folder) override;
    game::UninstallPlan Plan(const game::GameFolder& folder, const game::InstalledList& list, int number) override;
    game::UninstallPlan Uninstall(const game::GameFolder& folder, int number, installer::ProgressSink& progress,
                                  platform::MessageSink& messages) override;

private:
    // What a read ahead found, or the error it ended in, with the messages
    // it said on the way, in their order.
    struct ReadAheadOf : platform::MessageSink {
        struct Said {
            bool recovery;
            std::string text;
        };
        void Show(const std::string& text) override { said.push_back({false, text}); }
        void ShowRecovery(const std::string& text) override { said.push_back({true, text}); }

        std::vector<Said> said;
        game::InstalledList list;
        std::exception_ptr error;
    };

    std::filesystem::path aheadFolder_;
    std::future<ReadAheadOf> ahead_;
};

}  // namespace gp4manager
