#pragma once

// What a game folder's record says is installed, read for display: by
// gp4mod installed and by a window over the record. Every run that changed
// the game through these tools has a place in one ordered list: a package
// install (the archives it changed, the entries it replaced or added
// there) or a settings run (the game files it patched, the ranges it
// wrote). For each entry and range the list says which later run
// overrode it, and for each file whether it changed outside the record
// since, and what to do about it.

#include "game/game_folder.h"
#include "platform/message_sink.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace game {

// The file that holds the record, in the game folder.
inline constexpr std::string_view kRecordFileName = "gp4tools.record.json";
// The folder beside it that keeps a copy of every source installed.
inline constexpr std::string_view kStoreFolderName = "gp4tools.store";

enum class RunKind {
    Package,   // a package (*.wii) installed into the archives
    Settings,  // team settings (*.car) applied to GP4.exe, cars.wad and the save
};

// A later run that wrote the same entry or range again.
struct Overrider {
    int number = 0;
    std::string title;  // UTF-8
};

// An entry a package replaced or added in an archive.
struct InstalledEntry {
    std::string name;  // the entry name, UTF-8, as the archive lists it
    bool added = false;  // false: it replaced an entry of that name
    std::string source;  // the source file as the package named it, UTF-8
    // The latest later run that wrote this entry again: its data is in the
    // game now. None when this run's data stands.
    std::optional<Overrider> overriddenBy;
};

// A range a settings run wrote into a game file.
struct InstalledRange {
    std::string entry;   // for a range inside an archive's entry (cars.wad's collision mesh); "" in a plain file
    std::uint64_t at = 0;   // from the start of the file, or of the entry's data
    std::uint64_t length = 0;
    std::optional<Overrider> overriddenBy;
};

// One file a run changed.
struct InstalledChange {
    std::string file;  // as the record names it below the game folder, "cars.wad", "data/cars.wad", "GP4.exe"
    std::vector<InstalledEntry> entries;  // package runs
    std::vector<InstalledRange> ranges;   // settings runs
};

struct InstalledRun {
    int number = 0;  // stays the run's own: numbers of runs taken out are not given again
    RunKind kind = RunKind::Package;
    // A package's title; for a settings run the names of the settings files
    // applied, one after another ("classic.car, season.car"). UTF-8.
    std::string title;
    std::string author;  // a package's author text; "" for a settings run
    std::string file;    // the package file's name, or the settings files' names
    std::string when;    // when it ran, UTC, as "2024-05-01T17:03:12Z"
    std::vector<InstalledChange> changes;
    // True when every entry and range it wrote was written again by later
    // runs: nothing of it is in the game now. A run whose changes hold no
    // entry (a target without files still rebuilt its archive) is not.
    bool allOverridden = false;
};

// A file that changed outside the record: its bytes are not what the
// recorded runs left there.
struct DriftLine {
    std::string file;  // as the record names it
    // The last recorded run that changed the file before it changed outside
    // the record; none when it differed already when the record began.
    std::optional<Overrider> since;
    // The whole line for the user: the file, since when, and what to do.
    std::string text;
};

struct InstalledList {
    enum class State {
        NoRecord,    // nothing has been installed through these tools here yet
        Read,        // the record was read and checked
        Unreadable,  // the record is there but cannot be trusted: `problem` says why
    };
    State state = State::NoRecord;
    std::filesystem::path recordPath;
    // For Unreadable: the file, the place in it and what is wrong, then
    // what to do. Nothing can be uninstalled then; installs still work.
    std::string problem;
    std::vector<InstalledRun> runs;  // in the order they ran
    std::vector<DriftLine> drift;
};

// Reads the record of `folder` and, with `lookAtFiles`, reads each file it
// names whole to tell whether it changed outside the record (`drift`).
// Takes the folder's lock for the while (platform::FolderBusy when another
// run holds it), and first puts right what an interrupted run left, said
// through `messages`; changes nothing else. A damaged record gives
// Unreadable, not an error.
InstalledList ReadInstalled(const GameFolder& folder, platform::MessageSink& messages, bool lookAtFiles = true);

}  // namespace game
