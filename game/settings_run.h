#pragma once

// The runs that change the game's files in place: team settings into
// GP4.exe, cars.wad and f1gstate.sav (Gridmender's Install, gp4mod apply),
// and a save's checksum renewed on its own (gp4mod save fix). Each takes
// the game folder's lock through LockGameFiles, as every run does, so that
// what an interrupted run of any kind left there is put right first.

#include "patcher/save_checksum.h"
#include "patcher/team_settings.h"
#include "platform/message_sink.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// The patch run of the Install button, steps 1 to 7: the executable named
// by `pathBoxText`, then cars.wad, then the save and tyre brand, then the
// final message naming `settingsBoxText`. The run holds the lock of the
// executable's folder (platform::FolderBusy when another run holds it) and
// first puts right what an interrupted run left there. Every write is
// planned before the first is made, and all are made or none; the messages
// come once the folder is free again, the final one last. An input/output
// failure or a file that is not the game's throws platform::FileError,
// after the messages of the steps planned before it, and the game's files
// are as they were.
//
// The run is recorded in the game folder's record of what is installed,
// titled by the names of the settings files `applied` (by default the
// settings box's file), with every range it writes and what the range held
// before; the record takes its new content in the same step as the files.
void ApplyTeamSettings(const std::string& pathBoxText, const std::string& settingsBoxText,
                       const patcher::TeamSettings& settings, platform::MessageSink& messages,
                       const std::vector<std::string>& applied = {});

// Renews the checksum of the save `saveText` names (found as the game's
// files are, a relative path from the working folder) as
// patcher::FixSaveChecksum does, under the lock of its folder; a file that
// is no save is refused before the folder is locked, so that nothing at all
// changes. What the lock's recovery put right is said through `messages`.
// Returns the new checksum.
patcher::SaveChecksumValue FixSaveChecksum(std::string_view saveText, platform::MessageSink& messages);

}  // namespace game
