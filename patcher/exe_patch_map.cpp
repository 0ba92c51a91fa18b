/*
 * Turns loaded team settings into planned writes at fixed offsets of the game executable, then
 * lets the tyre position and save steps add theirs to the same plan. PlanSettingsRun opens the
 * executable read-only, takes its version byte and calls PatchExecutable, which picks an offset
 * set, checks the file's length once and hands over to the whole or the selective writer. The
 * small writers test no bounds of their own: they lean on that one length check and on team
 * numbers already filtered by their callers. The plan goes back to the caller, who carries it out.
 */
#include "patcher/exe_patch_map.h"

#include "patcher/car_archive_tyres.h"
#include "patcher/file_kind.h"
#include "patcher/save_checksum.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/le_fields.h"
#include "platform/rollback_journal.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <vector>

namespace patcher {

namespace {

// The patch map: the blocks of the executable that version byte 102 names,
// and those of every other version.
constexpr ExeOffsets kOffsets102{
    .CockpitBase = 458212,
    .CameraBase = 2595848,
    .TCamPositions = 2378576,
    .HelmetPositions = 2378400,
    .ArmColors = 2378688,
    .Team5RimColor = 579211,
    .Team5RimReference = 579229,
    .RimColorSlots = 579237,
    .ExternalWheelPositions = 2378224,
    .TeamNames = 2374568,
    .RimReferenceAddend = 6573951,
};

// The two sets do not differ by one constant shift: the T-cam, helmet, arm, wheel and name tables
// lie 21880 bytes apart, the rim blocks 6912, the cockpit 4896 and the cameras 23008. A further
// set would need each offset found on its own.
constexpr ExeOffsets kBaseOffsets{
    .CockpitBase = 453316,
    .CameraBase = 2572840,
    .TCamPositions = 2356696,
    .HelmetPositions = 2356520,
    .ArmColors = 2356808,
    .Team5RimColor = 572299,
    .Team5RimReference = 572317,
    .RimColorSlots = 572325,
    .ExternalWheelPositions = 2356344,
    .TeamNames = 2352688,
    .RimReferenceAddend = 6552071,
};

// Slots start 8 bytes apart but a colour fills 4, so the second half of each slot keeps what the
// file holds.
constexpr std::uint32_t kRimSlotSize = 8;
// The slot table has no place for this team, which shifts the slot numbers of the teams after it
// by one.
constexpr std::uint16_t kRimOwnOffsetTeam = 5;

// The executable's writes, at offsets that PatchExecutable has checked
// against the file.
struct ExeWrites {
    // Both members are references: the struct owns nothing and lives for one PatchExecutable call.
    platform::InPlaceWrites& writes;
    const std::filesystem::path& path;
};

void WriteAt(const ExeWrites& exe, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    exe.writes.Write(exe.path, offset, bytes);
}

// Stored low byte first whatever the host's byte order: 0x0102 becomes 02 01.
void WriteU16At(const ExeWrites& exe, std::uint64_t offset, std::uint16_t value) {
    std::uint8_t bytes[2];
    platform::StoreU16LE(bytes, value);
    WriteAt(exe, offset, bytes);
}

void WriteU32At(const ExeWrites& exe, std::uint64_t offset, std::uint32_t value) {
    std::uint8_t bytes[4];
    platform::StoreU32LE(bytes, value);
    WriteAt(exe, offset, bytes);
}

// Teams have numbers 1 to 11; a twelfth has no place in any table.
bool IsTeam(std::uint16_t number) { return number >= 1 && number <= kTeamCount; }

// Three separate 4-byte values with uneven gaps; the bytes between them, such as +4 to +15, must
// stay untouched, so this cannot become one block write.
void WriteDashBoard(const ExeWrites& exe, const ExeOffsets& o, const TeamSettings& s) {
    WriteU32At(exe, o.CockpitBase + 0, s.DashBoard[0]);
    WriteU32At(exe, o.CockpitBase + 16, s.DashBoard[1]);
    WriteU32At(exe, o.CockpitBase + 26, s.DashBoard[2]);
}

// The last value ends at +60, the end that RequiredExeLength counts for the cockpit block.
void WriteCockpitWheel(const ExeWrites& exe, const ExeOffsets& o, const TeamSettings& s) {
    WriteU32At(exe, o.CockpitBase + 36, s.CockpitWheel[0]);
    WriteU32At(exe, o.CockpitBase + 46, s.CockpitWheel[1]);
    WriteU32At(exe, o.CockpitBase + 56, s.CockpitWheel[2]);
}

void WriteChaseCameras(const ExeWrites& exe, const ExeOffsets& o, const TeamSettings& s) {
    WriteU16At(exe, o.CameraBase + 0, s.ChaseCamera1);
    WriteU16At(exe, o.CameraBase + 24, s.ChaseCamera2);
}

// Camera numbers start at 1 while the array starts at 0: camera 1 takes Cameras[0] and lands at
// CameraBase + 32, camera 2 at + 52. The record is built in memory and planned as a single write.
void WriteCamera(const ExeWrites& exe, const ExeOffsets& o, const TeamSettings& s, std::uint16_t camera) {
    const CameraRecord& record = s.Cameras[camera - 1];
    std::array<std::uint8_t, kCameraRecordSize> bytes{};
    for (std::size_t i = 0; i < record.Values.size(); ++i) platform::StoreU16LE(&bytes[2 * i], record.Values[i]);
    // Rest is plain bytes with no byte order to settle, so it is copied as it is behind the 16-bit
    // values.
    std::copy(record.Rest.begin(), record.Rest.end(), bytes.begin() + 6);
    WriteAt(exe, o.CameraBase + 12 + kCameraRecordSize * camera, bytes);
}

// N comes from the table's element type and is also the stride in the file: with 8-byte helmet
// positions, team 3 goes to base + 16. The team must be 1 to kTeamCount, since a 0 would index
// before the array.
template <std::size_t N>
void WriteTeamElement(const ExeWrites& exe, std::uint32_t base,
                      const std::array<std::array<std::uint8_t, N>, kTeamCount>& elements, std::uint16_t team) {
    WriteAt(exe, base + N * (team - 1u), elements[team - 1]);
}

// Team 5's colour lies at its own offset, followed by a reference computed
// from it; every other team has a slot of 8 bytes whose first 4 take it.
void WriteRimColor(const ExeWrites& exe, const ExeOffsets& o, const TeamSettings& s, std::uint16_t team) {
    if (team == kRimOwnOffsetTeam) {
        WriteAt(exe, o.Team5RimColor, s.RimColors[team - 1]);
        // The reference depends on the colour, so the two must change together. The colour's 4
        // bytes are read as a little-endian number and the addend is added in 32-bit arithmetic:
        // colour 16 in the 102 set gives 16 + 6573951 = 6573967.
        const std::uint32_t colour = platform::LoadU32LE(s.RimColors[team - 1].data());
        WriteU32At(exe, o.Team5RimReference, colour + o.RimReferenceAddend);
        return;
    }
    // Closes the gap left by team 5: teams 1 to 4 take slots 0 to 3, teams 6 to 11 slots 4 to 9.
    // Team 6 thus lands at RimColorSlots + 32.
    const std::uint32_t slot = team < kRimOwnOffsetTeam ? team - 1u : team - 2u;
    WriteAt(exe, o.RimColorSlots + kRimSlotSize * slot, s.RimColors[team - 1]);
}

// The whole field is written, zeros included, so a short name leaves no tail of a longer one
// before it. A name longer than the field is cut to its size. The index counts from 0, unlike the
// team numbers above.
void WriteTeamName(const ExeWrites& exe, const ExeOffsets& o, const TeamSettings& s, std::size_t index) {
    std::array<std::uint8_t, kTeamNameSize> field{};
    const std::string& name = s.TeamNames[index];
    std::copy_n(name.begin(), std::min(name.size(), field.size()), field.begin());
    WriteAt(exe, o.TeamNames + kTeamNameSize * index, field);
}

// For settings without lists. The cockpit values go in for Version 2 alone, and external wheel
// positions and team names are not part of this path at all.
void WriteWhole(const ExeWrites& exe, const ExeOffsets& o, const TeamSettings& s) {
    if (s.Version == 2) {
        WriteDashBoard(exe, o, s);
        WriteCockpitWheel(exe, o, s);
    }
    WriteChaseCameras(exe, o, s);
    for (std::uint16_t camera = 1; camera <= kCameraCount; ++camera) WriteCamera(exe, o, s, camera);
    for (std::uint16_t team = 1; team <= kTeamCount; ++team) WriteTeamElement(exe, o.TCamPositions, s.TCamPositions, team);
    for (std::uint16_t team = 1; team <= kTeamCount; ++team)
        WriteTeamElement(exe, o.HelmetPositions, s.HelmetPositions, team);
    for (std::uint16_t team = 1; team <= kTeamCount; ++team) WriteTeamElement(exe, o.ArmColors, s.ArmColors, team);
    WriteRimColor(exe, o, s, kRimOwnOffsetTeam);
    // Team 5 was planned just above, so it is skipped here and not planned twice.
    for (std::uint16_t team = 1; team <= kTeamCount; ++team)
        if (team != kRimOwnOffsetTeam) WriteRimColor(exe, o, s, team);
}

// Whatever the lists leave out keeps its bytes in the file. An entry listed twice plans the same
// bytes for the same place again, which changes nothing in the result. The tyre positions item is
// handled in PlanSettingsRun, not here.
void WriteSelective(const ExeWrites& exe, const ExeOffsets& o, const TeamSettings& s) {
    const CarriedLists& c = s.Carried;
    for (std::uint16_t item : c.CarItemList.Items) {
        if (item == kDashBoardItem) WriteDashBoard(exe, o, s);
        if (item == kCockpitWheelItem) WriteCockpitWheel(exe, o, s);
    }
    // A second pass over the same list puts the chase cameras after all cockpit writes, whatever
    // order the items have.
    for (std::uint16_t item : c.CarItemList.Items)
        if (item == kChaseCamerasItem) WriteChaseCameras(exe, o, s);
    for (std::uint16_t camera : c.CameraList.Items) WriteCamera(exe, o, s, camera);
    if (s.Version == 4) {
        for (std::uint16_t team : c.ExternalWheelList.Items)
            if (IsTeam(team)) WriteTeamElement(exe, o.ExternalWheelPositions, s.ExternalWheelPositions, team);
        // Only the length of the list counts, not the values in it: three items write the first
        // three names. The minimum keeps the index inside TeamNames.
        const std::size_t names = std::min(c.TeamNameList.Items.size(), s.TeamNames.size());
        for (std::size_t i = 0; i < names; ++i) WriteTeamName(exe, o, s, i);
    }
    for (std::uint16_t team : c.TCamList.Items)
        if (IsTeam(team)) WriteTeamElement(exe, o.TCamPositions, s.TCamPositions, team);
    for (std::uint16_t team : c.HelmetList.Items)
        if (IsTeam(team)) WriteTeamElement(exe, o.HelmetPositions, s.HelmetPositions, team);
    for (std::uint16_t team : c.ArmColorList.Items)
        if (IsTeam(team)) WriteTeamElement(exe, o.ArmColors, s.ArmColors, team);
    for (std::uint16_t team : c.RimColorList.Items)
        if (IsTeam(team)) WriteRimColor(exe, o, s, team);
}

}  // namespace

// The result refers to a constant of this file, so it stays valid for the whole run.
const ExeOffsets& ExeOffsetsFor(std::uint8_t gameExeVersion) {
    return gameExeVersion == kGameExeVersion102 ? kOffsets102 : kBaseOffsets;
}

// Each entry is the end of one block, and the largest decides, so the blocks may lie in any order.
// The camera block is last in both sets; its 32 is where camera 1 starts. A block added to
// ExeOffsets needs its end here too, or its writes could run past the file.
std::uint64_t RequiredExeLength(const ExeOffsets& o) {
    const std::uint64_t ends[] = {
        o.CockpitBase + 60ull,
        o.CameraBase + 32ull + kCameraRecordSize * kCameraCount,
        o.TCamPositions + 4ull * kTeamCount,
        o.HelmetPositions + 8ull * kTeamCount,
        o.ArmColors + 4ull * kTeamCount,
        o.Team5RimColor + 4ull,
        o.Team5RimReference + 4ull,
        o.RimColorSlots + kRimSlotSize * (kTeamCount - 1ull),
        o.ExternalWheelPositions + 8ull * kTeamCount,
        o.TeamNames + kTeamNameSize * kTeamCount,
    };
    return *std::max_element(std::begin(ends), std::end(ends));
}

// Any value is accepted here; ExeOffsetsFor and BrandFieldOffset decide what an unknown one means.
std::uint8_t GameExeVersion(platform::BinaryFile& exe) {
    exe.Seek(kGameExeVersionOffset);
    return exe.ReadU8();
}

std::string CutToLastBackslash(std::string_view path) {
    // "/" counts too: paths typed on Linux, and valid on Windows as well.
    const std::size_t last = path.find_last_of("\\/");
    if (last == std::string_view::npos) return {};
    return std::string(path.substr(0, last + 1));
}

// With an empty folder, gameFolder + "\cars.wad" would name the root of the drive; "GP4.exe" alone
// therefore gives ".\".
std::string GameFolderOf(std::string_view exePathText) {
    std::string folder = CutToLastBackslash(exePathText);
    return folder.empty() ? std::string(".\\") : folder;
}

// The length is checked before the first write is added, so a refused file leaves the plan as it
// was. The whole offset set must fit even when the lists name a single item.
void PatchExecutable(platform::BinaryFile& exe, std::uint8_t gameExeVersion, const TeamSettings& settings,
                     platform::InPlaceWrites& writes) {
    const ExeOffsets& offsets = ExeOffsetsFor(gameExeVersion);
    const std::uint64_t needed = RequiredExeLength(offsets);
    const std::uint64_t length = exe.Length();
    if (length < needed)
        throw platform::FileError(exe.path(), "is too short for a GP4 executable (" + std::to_string(length) +
                                                  " bytes, at least " + std::to_string(needed) +
                                                  " needed); nothing was written");
    const ExeWrites target{writes, exe.path()};
    if (IsVersionedLayout(settings))
        WriteSelective(target, offsets, settings);
    else
        WriteWhole(target, offsets, settings);
}

// The plan is local until the end: when a step throws, the caller receives no writes, not even
// those of the earlier steps.
platform::InPlaceWrites PlanSettingsRun(const std::filesystem::path& exePath, const std::string& gameFolder,
                                        const TeamSettings& settings, platform::MessageSink& messages) {
    const bool wholeWrite = !IsVersionedLayout(settings);
    platform::InPlaceWrites writes;
    std::uint8_t version = 0;
    {
        // This handle's scope ends before PatchSaveAndBrand opens GP4.exe for writing, which may
        // be the same file.
        auto exe = platform::BinaryFile::OpenRead(exePath);
        // Must come before the version byte is read, or byte 312 of some other kind of file would
        // pass for a version.
        RequireGameExecutable(exe);
        version = GameExeVersion(exe);
        PatchExecutable(exe, version, settings, writes);
    }
    // A whole write always includes the tyre positions; otherwise their item must be in the list.
    if (wholeWrite || settings.Carried.CarItemList.Holds(kTyrePositionsItem))
        PatchTyrePositions(gameFolder, settings, messages, writes);
    // Runs for every layout; wholeWrite only decides whether a missing save is reported.
    PatchSaveAndBrand(gameFolder, settings, version, wholeWrite, messages, writes);
    return writes;
}

}  // namespace patcher
