#pragma once

// The patch run: the loaded team settings go into the game executable at
// fixed offsets, then into cars.wad and f1gstate.sav. The executable is a
// flat array of bytes; one version byte chooses between two offset sets.

#include "patcher/team_settings.h"
#include "platform/message_sink.h"

#include <cstdint>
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

// Writes the team settings into the open executable with the given version
// byte: the whole map for Version 0 or 2, only what the lists name for
// Version 3 or 4. Every offset is checked against the file before the first
// write; an executable too short throws platform::FileError untouched.
void PatchExecutable(platform::BinaryFile& exe, std::uint8_t gameExeVersion, const TeamSettings& settings);

// The patch run of the Install button, steps 1 to 7: the executable named by
// `pathBoxText`, then cars.wad, then the save and tyre brand, then the final
// message naming `settingsBoxText`. The run holds the game folder's lock
// (platform::FolderBusy when another run holds it) and first puts right
// what an interrupted run left beside the files it changes. Each file it
// changes is on the disk before the final message. An input/output failure
// throws platform::FileError and ends the run; what was written stays
// written, and the text then names the files already changed.
void ApplyTeamSettings(const std::string& pathBoxText, const std::string& settingsBoxText, const TeamSettings& settings,
                       platform::MessageSink& messages);

}  // namespace patcher
