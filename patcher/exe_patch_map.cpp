#include "patcher/exe_patch_map.h"

#include "patcher/car_archive_tyres.h"
#include "patcher/save_checksum.h"
#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/le_fields.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace patcher {

namespace {

// The patch map, one row per block: its offset in the 102 set and in the
// base set. The last row is the number each set adds to team 5's rim colour.
struct MapRow {
    std::uint32_t ExeOffsets::*block;
    std::uint32_t in102Set;
    std::uint32_t inBaseSet;
};

constexpr MapRow kPatchMap[] = {
    {&ExeOffsets::CockpitBase, 458212, 453316},
    {&ExeOffsets::CameraBase, 2595848, 2572840},
    {&ExeOffsets::TCamPositions, 2378576, 2356696},
    {&ExeOffsets::HelmetPositions, 2378400, 2356520},
    {&ExeOffsets::ArmColors, 2378688, 2356808},
    {&ExeOffsets::Team5RimColor, 579211, 572299},
    {&ExeOffsets::Team5RimReference, 579229, 572317},
    {&ExeOffsets::RimColorSlots, 579237, 572325},
    {&ExeOffsets::ExternalWheelPositions, 2378224, 2356344},
    {&ExeOffsets::TeamNames, 2374568, 2352688},
    {&ExeOffsets::RimReferenceAddend, 6573951, 6552071},
};
static_assert(std::size(kPatchMap) * sizeof(std::uint32_t) == sizeof(ExeOffsets), "a row for every block");

constexpr ExeOffsets OffsetSet(bool is102Set) {
    ExeOffsets offsets{};
    for (const MapRow& row : kPatchMap) offsets.*row.block = is102Set ? row.in102Set : row.inBaseSet;
    return offsets;
}

constexpr ExeOffsets kOffsets102 = OffsetSet(true);
constexpr ExeOffsets kBaseOffsets = OffsetSet(false);

constexpr std::uint32_t kRimSlotSize = 8;
constexpr std::uint16_t kRimOwnOffsetTeam = 5;

// The writes of one run, gathered before the first of them is made.
class WritePlan {
public:
    void Add(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
        writes_.push_back({offset, std::vector<std::uint8_t>(data, data + size)});
    }
    template <std::size_t N>
    void Add(std::uint64_t offset, const std::array<std::uint8_t, N>& bytes) {
        Add(offset, bytes.data(), bytes.size());
    }
    void AddU16(std::uint64_t offset, std::uint16_t value) {
        std::uint8_t bytes[2];
        platform::StoreU16LE(bytes, value);
        Add(offset, bytes, sizeof bytes);
    }
    void AddU32(std::uint64_t offset, std::uint32_t value) {
        std::uint8_t bytes[4];
        platform::StoreU32LE(bytes, value);
        Add(offset, bytes, sizeof bytes);
    }

    void ApplyTo(platform::BinaryFile& file) const {
        for (const auto& w : writes_) {
            file.Seek(w.offset);
            file.Write(w.bytes.data(), w.bytes.size());
        }
    }

private:
    struct Write {
        std::uint64_t offset;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Write> writes_;
};

// Teams have numbers 1 to 11; a twelfth has no place in any table.
bool IsTeam(std::uint16_t number) { return number >= 1 && number <= kTeamCount; }

void AddDashBoard(WritePlan& plan, const ExeOffsets& o, const TeamSettings& s) {
    plan.AddU32(o.CockpitBase + 0, s.DashBoard[0]);
    plan.AddU32(o.CockpitBase + 16, s.DashBoard[1]);
    plan.AddU32(o.CockpitBase + 26, s.DashBoard[2]);
}

void AddCockpitWheel(WritePlan& plan, const ExeOffsets& o, const TeamSettings& s) {
    plan.AddU32(o.CockpitBase + 36, s.CockpitWheel[0]);
    plan.AddU32(o.CockpitBase + 46, s.CockpitWheel[1]);
    plan.AddU32(o.CockpitBase + 56, s.CockpitWheel[2]);
}

void AddChaseCameras(WritePlan& plan, const ExeOffsets& o, const TeamSettings& s) {
    plan.AddU16(o.CameraBase + 0, s.ChaseCamera1);
    plan.AddU16(o.CameraBase + 24, s.ChaseCamera2);
}

void AddCamera(WritePlan& plan, const ExeOffsets& o, const TeamSettings& s, std::uint16_t camera) {
    const CameraRecord& record = s.Cameras[camera - 1];
    std::array<std::uint8_t, kCameraRecordSize> bytes{};
    for (std::size_t i = 0; i < record.Values.size(); ++i) platform::StoreU16LE(&bytes[2 * i], record.Values[i]);
    std::copy(record.Rest.begin(), record.Rest.end(), bytes.begin() + 6);
    plan.Add(o.CameraBase + 12 + kCameraRecordSize * camera, bytes);
}

template <std::size_t N>
void AddTeamElement(WritePlan& plan, std::uint32_t base, const std::array<std::array<std::uint8_t, N>, kTeamCount>& elements,
                    std::uint16_t team) {
    plan.Add(base + N * (team - 1u), elements[team - 1]);
}

// Team 5's colour lies at its own offset, followed by a reference computed
// from it; every other team has a slot of 8 bytes whose first 4 take it.
void AddRimColor(WritePlan& plan, const ExeOffsets& o, const TeamSettings& s, std::uint16_t team) {
    if (team == kRimOwnOffsetTeam) {
        plan.Add(o.Team5RimColor, s.RimColors[team - 1]);
        const std::uint32_t colour = platform::LoadU32LE(s.RimColors[team - 1].data());
        plan.AddU32(o.Team5RimReference, colour + o.RimReferenceAddend);
        return;
    }
    const std::uint32_t slot = team < kRimOwnOffsetTeam ? team - 1u : team - 2u;
    plan.Add(o.RimColorSlots + kRimSlotSize * slot, s.RimColors[team - 1]);
}

void AddTeamName(WritePlan& plan, const ExeOffsets& o, const TeamSettings& s, std::size_t index) {
    std::array<std::uint8_t, kTeamNameSize> field{};
    const std::string& name = s.TeamNames[index];
    std::copy_n(name.begin(), std::min(name.size(), field.size()), field.begin());
    plan.Add(o.TeamNames + kTeamNameSize * index, field);
}

void PlanWholeWrite(WritePlan& plan, const ExeOffsets& o, const TeamSettings& s) {
    if (s.Version == 2) {
        AddDashBoard(plan, o, s);
        AddCockpitWheel(plan, o, s);
    }
    AddChaseCameras(plan, o, s);
    for (std::uint16_t camera = 1; camera <= kCameraCount; ++camera) AddCamera(plan, o, s, camera);
    for (std::uint16_t team = 1; team <= kTeamCount; ++team) AddTeamElement(plan, o.TCamPositions, s.TCamPositions, team);
    for (std::uint16_t team = 1; team <= kTeamCount; ++team)
        AddTeamElement(plan, o.HelmetPositions, s.HelmetPositions, team);
    for (std::uint16_t team = 1; team <= kTeamCount; ++team) AddTeamElement(plan, o.ArmColors, s.ArmColors, team);
    AddRimColor(plan, o, s, kRimOwnOffsetTeam);
    for (std::uint16_t team = 1; team <= kTeamCount; ++team)
        if (team != kRimOwnOffsetTeam) AddRimColor(plan, o, s, team);
}

void PlanSelectiveWrite(WritePlan& plan, const ExeOffsets& o, const TeamSettings& s) {
    const TChecks& c = s.Checks;
    for (std::uint16_t item : c.CarItemList.Items) {
        if (item == kDashBoardItem) AddDashBoard(plan, o, s);
        if (item == kCockpitWheelItem) AddCockpitWheel(plan, o, s);
    }
    for (std::uint16_t item : c.CarItemList.Items)
        if (item == kChaseCamerasItem) AddChaseCameras(plan, o, s);
    for (std::uint16_t camera : c.CameraList.Items) AddCamera(plan, o, s, camera);
    if (s.Version == 4) {
        for (std::uint16_t team : c.ExternalWheelList.Items)
            if (IsTeam(team)) AddTeamElement(plan, o.ExternalWheelPositions, s.ExternalWheelPositions, team);
        const std::size_t names = std::min(c.TeamNameList.Items.size(), s.TeamNames.size());
        for (std::size_t i = 0; i < names; ++i) AddTeamName(plan, o, s, i);
    }
    for (std::uint16_t team : c.TCamList.Items)
        if (IsTeam(team)) AddTeamElement(plan, o.TCamPositions, s.TCamPositions, team);
    for (std::uint16_t team : c.HelmetList.Items)
        if (IsTeam(team)) AddTeamElement(plan, o.HelmetPositions, s.HelmetPositions, team);
    for (std::uint16_t team : c.ArmColorList.Items)
        if (IsTeam(team)) AddTeamElement(plan, o.ArmColors, s.ArmColors, team);
    for (std::uint16_t team : c.RimColorList.Items)
        if (IsTeam(team)) AddRimColor(plan, o, s, team);
}

}  // namespace

const ExeOffsets& ExeOffsetsFor(std::uint8_t gameExeVersion) {
    return gameExeVersion == kGameExeVersion102 ? kOffsets102 : kBaseOffsets;
}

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

std::string GameFolderOf(std::string_view exePathText) {
    std::string folder = CutToLastBackslash(exePathText);
    return folder.empty() ? std::string(".\\") : folder;
}

void PatchExecutable(platform::BinaryFile& exe, std::uint8_t gameExeVersion, const TeamSettings& settings) {
    const ExeOffsets& offsets = ExeOffsetsFor(gameExeVersion);
    const std::uint64_t needed = RequiredExeLength(offsets);
    const std::uint64_t length = exe.Length();
    if (length < needed)
        throw platform::FileError(exe.path(), "is too short for a GP4 executable (" + std::to_string(length) +
                                                  " bytes, at least " + std::to_string(needed) +
                                                  " needed); nothing was written");
    WritePlan plan;
    if (IsVersionedLayout(settings))
        PlanSelectiveWrite(plan, offsets, settings);
    else
        PlanWholeWrite(plan, offsets, settings);
    plan.ApplyTo(exe);
}

void Exportcols(const std::string& pathBoxText, const std::string& settingsBoxText, const TeamSettings& settings,
                MessageSink& messages) {
    const std::string gameFolder = GameFolderOf(pathBoxText);
    const bool wholeWrite = !IsVersionedLayout(settings);

    auto exe = platform::BinaryFile::OpenReadWrite(platform::ResolveWindowsPath(pathBoxText));
    const std::uint8_t version = GameExeVersion(exe);
    // A brand executable too short must stop the run before anything is written.
    CheckBrandExecutable(gameFolder, version);
    PatchExecutable(exe, version, settings);
    exe.Close();

    if (wholeWrite || settings.Checks.CarItemList.Holds(kTyrePositionsItem))
        PatchTyrePositions(gameFolder, settings, messages);

    PatchSaveAndBrand(gameFolder, settings, version, wholeWrite, messages);

    messages.Show("Datas from " + settingsBoxText + " have been successfully installed.");
}

}  // namespace patcher
