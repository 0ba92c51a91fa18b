#pragma once

// Taking recorded runs out of the game, in any order, long after their
// downloads are gone. The game's state is a replay: each file as its
// recorded starting point (an archive as shipped, NAME.orig) with the
// recorded runs laid over it in their order. Taking runs out makes every
// file they changed equal that replay of the runs that remain, byte for
// byte as installing those again one by one would leave it, each archive
// rebuilt once; an archive no remaining run names becomes its starting
// point itself. NAME.bak then holds the archive as it was before.

#include "game/game_folder.h"
#include "game/installed.h"
#include "installer/progress_sink.h"
#include "platform/file_commit.h"
#include "platform/message_sink.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace game {

// A WHICH that names no recorded run, or more than one. `Usage()` is true
// for words that cannot name a run as written (a number that is no run's,
// a title two runs share), false for a package that is not installed.
class UnknownRun : public std::runtime_error {
public:
    UnknownRun(const std::string& text, bool usage) : std::runtime_error(text), usage_(usage) {}
    bool Usage() const { return usage_; }

private:
    bool usage_;
};

// An uninstall refused before anything changed: the record cannot be
// trusted, or a file it needs changed outside the record. The text names
// the file, says what is wrong and how to go on.
class UninstallRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The run numbers that `which` names, in the order of the list: a number
// from the list, a package file's name (any case), or a title that one run
// alone has. Throws UnknownRun.
std::vector<int> RunsNamed(const InstalledList& list, const std::vector<std::string>& which);

// What taking runs out would do: the question a window asks, and the dry
// run's answer.
struct UninstallPlan {
    std::vector<InstalledRun> runs;  // the runs taken out, in list order
    struct File {
        std::string file;  // as the record names it
        // True: rebuilt from its starting point with the remaining runs;
        // false: it becomes its starting point itself, as no remaining run
        // names it.
        bool rebuilt = true;
        // True for a file the settings runs taken out wrote in place, and no
        // package taken out changed: only the bytes they wrote are written
        // back, as the runs that remain left them (in the save, its tyre
        // codes, then its checksum renewed).
        bool inPlace = false;
        std::vector<int> remaining;  // the runs laid over the starting point, in order
        // Each entry the runs taken out had in the game, and what it holds
        // afterwards: a remaining run's data, or the starting point's.
        struct Entry {
            std::string name;
            std::optional<Overrider> from;  // none: as in the starting point, or gone when it was added
            bool gone = false;  // an added entry no remaining run adds
        };
        std::vector<Entry> entries;
    };
    std::vector<File> files;
    // One line each: "Taking out #2 'Blue liveries' rebuilds cars.wad and
    // tracks.wad." A window asks it as its question.
    std::string Question() const;
};

// Works out the uninstall of `numbers` from `list` without writing
// anything. Throws UninstallRefused when the record cannot be trusted or a
// file the runs changed is not what the record says; UnknownRun for a
// number that is no run's.
UninstallPlan PlanUninstall(const GameFolder& folder, const InstalledList& list, const std::vector<int>& numbers);

// Takes `numbers` out of the game in one commit with the record: either
// every file, its backup and the record change, or nothing does, however
// the run ends. Settings runs among packages go first, in a commit of
// their own: what they wrote in place is put back in place, while the
// archives the packages changed are rebuilt. Takes the lock (platform::FolderBusy), puts right what
// interrupted runs left (said through `messages`), reads the record anew
// and refuses as PlanUninstall does before anything is written. The meter
// steps as an install's does, once per entry laid over and per entry
// written. Returns what was done; `watch` sees each step of the commit (for
// tests).
UninstallPlan Uninstall(const GameFolder& folder, const std::vector<int>& numbers, installer::ProgressSink& progress,
                        platform::MessageSink& messages, const platform::CommitWatch& watch = {});

// Makes `file` (as the record names it) as it is now the record's new
// starting point for it, for a file that changed outside the record: a
// copy of it is kept in the store, and what the recorded runs changed in
// it goes from the record. Those changes stay in the file, but can no
// longer be taken out of it; a run that changed nothing else leaves the
// list. Later runs and uninstalls replay from the copy; restore --original
// still goes back to the archive as shipped. Returns the runs that left
// the list. Locks and puts right first, as Uninstall does.
std::vector<InstalledRun> AcceptAsStart(const GameFolder& folder, const std::string& file,
                                        platform::MessageSink& messages);

}  // namespace game
