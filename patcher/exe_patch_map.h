#pragma once

// The patch run: the loaded team settings go into the game executable at
// fixed offsets, then into cars.wad and f1gstate.sav. The executable is a
// flat array of bytes; one version byte chooses between two offset sets.

#include "patcher/team_settings.h"
#include "platform/message_sink.h"
#include "platform/rollback_journal.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {
class BinaryFile;
}

namespace patcher {

inline constexpr std::uint64_t kGameExeVersionOffset = 312;
inline constexpr std::uint8_t kGameExeVersion102 = 102;

// Block offsets of one offset set of the executable.
struct ExeOffsets {
    std::uint32_t CockpitBase;        // dash board at +0, +16, +26; cockpit wheel at +36, +46, +56
    std::uint32_t CameraBase;         // ChaseCamera1 at +0, ChaseCamera2 at +24, camera n at +12 + 20n
    std::uint32_t TCamPositions;      // 4 bytes per team
    std::uint32_t HelmetPositions;    // 8 bytes per team
    std::uint32_t ArmColors;          // 4 bytes per team
    std::uint32_t Team5RimColor;      // 4 bytes
    std::uint32_t Team5RimReference;  // 4 bytes: team 5's rim colour + RimReferenceAddend
    std::uint32_t RimColorSlots;      // ten slots of 8 bytes; the colour fills the first 4
    std::uint32_t ExternalWheelPositions;  // 8 bytes per team
    std::uint32_t TeamNames;          // 32-byte fields
    std::uint32_t RimReferenceAddend;
};

// The 102 set for version byte 102, the base set for every other value.
const ExeOffsets& ExeOffsetsFor(std::uint8_t gameExeVersion);

// The length an executable needs to hold every block of its offset set.
std::uint64_t RequiredExeLength(const ExeOffsets& offsets);

// The version byte at offset 312 of an open executable.
std::uint8_t GameExeVersion(platform::BinaryFile& exe);

// Cuts `path` back to its last separator ("\" or "/"), which the result
// keeps. A path without any separator gives the empty text.
std::string CutToLastBackslash(std::string_view path);

// The game folder of the path box's text, ending in a separator; for a bare
// file name this is the current folder, ".\".
std::string GameFolderOf(std::string_view exePathText);

// Adds to `writes` the team settings' writes into the open executable with
// the given version byte: the whole map for Version 0 or 2, only what the
// lists name for Version 3 or 4. An executable too short for its offset set
// throws platform::FileError.
void PatchExecutable(platform::BinaryFile& exe, std::uint8_t gameExeVersion, const TeamSettings& settings,
                     platform::InPlaceWrites& writes);

// Every write of steps 2 to 6 of the patch run, planned: the blocks for the
// executable at `exePath` (refused when it is no Windows executable), then
// the tyre positions in cars.wad and the save codes, the save's checksum and
// the tyre brand, each file found in `gameFolder`. The steps' messages go to
// `messages` as they are planned; a step that cannot be planned throws
// platform::FileError. The caller holds the game folder's lock and makes the
// writes (game::ApplyTeamSettings).
platform::InPlaceWrites PlanSettingsRun(const std::filesystem::path& exePath, const std::string& gameFolder,
                                        const TeamSettings& settings, platform::MessageSink& messages);

}  // namespace patcher
