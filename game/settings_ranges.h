#pragma once

// What the recorded settings runs wrote in place, and how later runs keep
// it: the ranges in the plain files (GP4.exe, the save) and in cars.wad's
// collision mesh, how they are checked against the files, laid back over a
// rebuilt archive, and taken out again.
//
// A plain file's state is the replay of its ranges (see range_replay.h). In
// an archive the ranges lie in one entry's data: a package that replaces
// that entry later writes over all of them, and a rebuild lays again, over
// the entry the rebuild gives, the ranges of the settings runs that come
// after the last package that replaced it.

#include "game/content_hash.h"
#include "game/game_folder.h"
#include "game/range_replay.h"
#include "game/record.h"
#include "platform/binary_file.h"
#include "platform/rollback_journal.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The save, whose checksum follows its tyre codes.
inline constexpr std::string_view kSaveFileName = "f1gstate.sav";

// The ranges the settings runs of `record` wrote into `file`'s entry
// `entry` ("" for a plain file), run by run, in order.
std::vector<RunRanges> SettingsRangesOf(const Record& record, std::string_view file, std::string_view entry = {});

// The plain files settings runs of `record` wrote, in the order each was
// first written.
std::vector<std::string> PlainFilesOf(const Record& record);

// True when settings runs of `record` wrote into `file` as a plain file.
bool IsPlainFile(const Record& record, std::string_view file);

// Why the plain file `file` does not hold, in the ranges settings runs
// wrote, what the record says they left there: missing, too short, or
// other bytes; "" when it does. Only those ranges count: other tools may
// patch the rest of the file.
std::string PlainFileProblem(const GameFolder& folder, const Record& record, std::string_view file);

// Lays over `archive`, the archive `file` just rebuilt from the runs of
// `record` (open for writing), the ranges of the settings runs that come
// after the last package that replaced the entry they lie in. A range the
// entry is too short for, or an entry the archive no longer holds, is not
// laid: what would have taken it is gone.
void LaySettingsRanges(const Record& record, std::string_view file, platform::BinaryFile& archive);

// The fingerprints of the file at `path` now and once `writes` are made,
// from one reading of it.
struct PrintsAround {
    Fingerprint before, after;
};
PrintsAround FingerprintsAround(const std::filesystem::path& path, const platform::InPlaceWrites& writes);

// Adds to `writes` what taking the settings runs `taken` out of the game
// writes in place: in every byte they wrote, what the runs that remain put
// there, else what lay there before any recorded run; in the save, its
// checksum renewed after. Returns the record without them, what each taken
// run found passed on to the next run that wrote the same bytes. The files
// must be as the record says (see PlainFileProblem and DriftOf).
Record TakeOutSettingsRuns(const GameFolder& folder, const Record& record, const std::set<int>& taken,
                           platform::InPlaceWrites& writes);

}  // namespace game
