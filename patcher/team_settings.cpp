/*
 * Loads a team settings file into a model that outlives the load. The first 16-bit value picks the
 * path: 3 or 4 means a header of masks followed by the blocks those masks announce, anything else
 * a fixed sequence of fields. Masks become descending number lists, and these lists alone tell how
 * many bytes each block takes, so reads must follow the file's order exactly. Camera and chase
 * values are doubled on the way in, which means that the model does not hold them as stored.
 */
#include "patcher/team_settings.h"

#include "patcher/file_kind.h"
#include "platform/buffered_reader.h"
#include "platform/code_page.h"
#include "platform/file_error.h"
#include "platform/file_system.h"

#include <algorithm>

namespace patcher {

bool NumberList::Holds(std::uint16_t number) const {
    return std::find(Items.begin(), Items.end(), number) != Items.end();
}

std::vector<std::uint16_t> DecodeMask(std::uint16_t mask) {
    std::vector<std::uint16_t> numbers;
    unsigned remainder = mask;
    // Subtracts weights from the largest down instead of testing bits. Mask 5 gives 3 (weight 4)
    // and then 1. The two ways differ from 4096 up: 4096 has none of the twelve low bits set, yet
    // the remainder stays at or above each weight and all twelve numbers are listed.
    for (std::uint16_t number = 12; number >= 1; --number) {
        const unsigned weight = 1u << (number - 1);
        if (remainder >= weight) {
            numbers.push_back(number);
            remainder -= weight;
        }
    }
    return numbers;
}

std::string StripNulls(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != '\0') result.push_back(c);
    return result;
}

namespace {

constexpr std::uint64_t kFixedLayoutWithCockpitLength = 580;
constexpr std::size_t kFixedLayoutLength = 556;

// Every fixed-layout file of 556 bytes loads, a README too; real settings
// files hold binary values (tyre types 0 to 2 among them), so one whose
// first 556 bytes are all text is refused before the model changes.
void RefuseText(platform::BufferedReader& file) {
    // A file shorter than 556 bytes is judged by what it has.
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(file.Length(), kFixedLayoutLength));
    // An empty file is not called text here; it is left to the layout read that follows.
    if (size == 0) return;
    std::vector<std::uint8_t> start(size);
    file.ReadExact(start.data(), start.size());
    // The caller reads the layout number next and expects to stand at the start.
    file.Seek(0);
    if (IsPlainText(start))
        throw platform::FileError(file.path(), "is text, not a team settings file: its first " + std::to_string(size) +
                                                   " bytes hold only printable characters, line ends and tabs, where "
                                                   "a settings file holds binary values");
}

template <std::size_t N>
void ReadBytes(platform::BufferedReader& file, std::array<std::uint8_t, N>& into) {
    file.ReadExact(into.data(), into.size());
}

void ReadCamera(platform::BufferedReader& file, CameraRecord& camera) {
    for (auto& value : camera.Values) value = file.ReadU16();
    ReadBytes(file, camera.Rest);
}

void ReadTriple(platform::BufferedReader& file, std::array<std::uint32_t, 3>& triple) {
    for (auto& value : triple) value = file.ReadU32();
}

// The product is an int and the cast keeps its low 16 bits: 40000 becomes 80000 and is stored as
// 14464. The lost top bit is why the file's value cannot be worked back.
std::uint16_t Doubled(std::uint16_t value) { return static_cast<std::uint16_t>(value * 2); }

// Camera 1's third value is also raised by 10, the others are only doubled.
void TransformCamera(CameraRecord& camera, std::size_t cameraNumber) {
    camera.Values[0] = Doubled(camera.Values[0]);
    camera.Values[1] = Doubled(camera.Values[1]);
    camera.Values[2] = Doubled(camera.Values[2]);
    // The sum wraps at 16 bits as well: a stored 32765 doubles to 65530 and ends as 4.
    if (cameraNumber == 1) camera.Values[2] = static_cast<std::uint16_t>(camera.Values[2] + 10);
}

// The fields add up to 556 bytes, with no count or marker between them, so the order of the reads
// is the format. The masks and the Carried lists are left as an earlier load set them; check
// IsVersionedLayout before relying on them. A file that ends early throws before the transforms,
// leaving the camera values read so far undoubled.
void LoadFixedLayout(TeamSettings& s, platform::BufferedReader& file) {
    file.Seek(0);
    for (auto& camera : s.Cameras) ReadCamera(file, camera);
    s.ChaseCamera1 = file.ReadU16();
    s.ChaseCamera2 = file.ReadU16();
    for (auto& e : s.TCamPositions) ReadBytes(file, e);
    for (auto& e : s.HelmetPositions) ReadBytes(file, e);
    for (auto& e : s.ArmColors) ReadBytes(file, e);
    for (auto& e : s.RimColors) ReadBytes(file, e);
    for (auto& e : s.TyrePositions) ReadBytes(file, e);
    for (auto& e : s.TyreTypes) e = static_cast<std::int32_t>(file.ReadU32());
    // Two triples of 12 bytes make up the difference between 556 and 580. A file of any other
    // length keeps Version 0, and bytes beyond 556 are not read.
    if (file.Length() == kFixedLayoutWithCockpitLength) {
        s.Version = 2;
        // The dashboard comes first in the file, though its item number is the higher one.
        ReadTriple(file, s.DashBoard);
        ReadTriple(file, s.CockpitWheel);
    }
    file.Close();
    // The transforms run only once every field has been read.
    for (std::size_t i = 0; i < s.Cameras.size(); ++i) TransformCamera(s.Cameras[i], i + 1);
    s.ChaseCamera1 = Doubled(s.ChaseCamera1);
    s.ChaseCamera2 = Doubled(s.ChaseCamera2);
}

// Reads one element per number of `list` into `elements`. A team 12 has no
// element in the model: its bytes are consumed so later blocks stay in step.
template <std::size_t N, std::size_t Count>
void ReadTeamBlock(platform::BufferedReader& file, const NumberList& list,
                   std::array<std::array<std::uint8_t, N>, Count>& elements) {
    // The bytes lie in list order, highest team first. For teams 12, 3 and 1, the first element is
    // dropped, the second goes to index 2 and the third to index 0.
    for (std::uint16_t team : list.Items) {
        std::array<std::uint8_t, N> element{};
        ReadBytes(file, element);
        if (team <= Count) elements[team - 1] = element;
    }
}

// Lower-cases everything after the first byte and drops the NUL padding. "ABC" followed by 29 NULs
// becomes "Abc"; a field of 32 NULs becomes a string of one NUL, not an empty one.
std::string DecodeTeamName(const std::array<std::uint8_t, kTeamNameSize>& field) {
    const std::string_view bytes(reinterpret_cast<const char*>(field.data()), field.size());
    // The first byte stays as it is, even a NUL.
    return std::string(1, bytes[0]) + StripNulls(platform::LowerCaseAnsi(bytes.substr(1)));
}

// The blocks carry no markers, so skipping or swapping one read would shift the blocks after it.
// The lists in s.Carried must already be decoded from this file's header.
void LoadVersionedBlocks(TeamSettings& s, platform::BufferedReader& file) {
    CarriedLists& c = s.Carried;
    for (std::uint16_t camera : c.CameraList.Items) {
        // Read and transformed aside, so a file that ends inside a record leaves that camera as it
        // was. The index below is in range because DecodeMask yields 1 to 12.
        CameraRecord record;
        ReadCamera(file, record);
        TransformCamera(record, camera);
        s.Cameras[camera - 1] = record;
    }
    if (c.CarItemList.Holds(kChaseCamerasItem)) {
        const std::uint16_t first = file.ReadU16();
        const std::uint16_t second = file.ReadU16();
        s.ChaseCamera1 = Doubled(first);
        s.ChaseCamera2 = Doubled(second);
    }
    ReadTeamBlock(file, c.TCamList, s.TCamPositions);
    ReadTeamBlock(file, c.HelmetList, s.HelmetPositions);
    // A version 3 header has no mask for this block, so the list may still be that of an earlier
    // version 4 load. The version test keeps it from consuming bytes.
    if (s.Version == 4) ReadTeamBlock(file, c.ExternalWheelList, s.ExternalWheelPositions);
    ReadTeamBlock(file, c.ArmColorList, s.ArmColors);
    ReadTeamBlock(file, c.RimColorList, s.RimColors);
    for (std::uint16_t team : c.TyreTypeList.Items) {
        const auto type = static_cast<std::int32_t>(file.ReadU32());
        // As in ReadTeamBlock, the four bytes of a team 12 are read and dropped.
        if (team <= kTeamCount) s.TyreTypes[team - 1] = type;
    }
    if (c.CarItemList.Holds(kTyrePositionsItem))
        for (auto& e : s.TyrePositions) ReadBytes(file, e);
    if (c.CarItemList.Holds(kDashBoardItem)) ReadTriple(file, s.DashBoard);
    if (c.CarItemList.Holds(kCockpitWheelItem)) ReadTriple(file, s.CockpitWheel);
    if (s.Version == 4) {
        // Names are filled by position; a twelfth name has no place.
        for (std::size_t k = 0; k < c.TeamNameList.Items.size(); ++k) {
            std::array<std::uint8_t, kTeamNameSize> field{};
            ReadBytes(file, field);
            // A name mask of 5 lists 3 and 1, but its two names go to elements 0 and 1.
            if (k < s.TeamNames.size()) s.TeamNames[k] = DecodeTeamName(field);
        }
    }
    file.Close();
}

}  // namespace

void LoadTeamSettings(TeamSettings& s, const std::string& path, std::size_t entryCount,
                      platform::MessageSink& messages) {
    LoadSettingsFile(s, platform::ResolveWindowsPath(path), entryCount, messages);
}

void LoadSettingsFile(TeamSettings& s, const std::filesystem::path& path, std::size_t entryCount,
                      platform::MessageSink& messages) {
    // Leaves before Version is reset, so the model stays exactly as the last load left it.
    if (entryCount == 0) {
        messages.Show(std::string(kNoSettingsFileMessage));
        return;
    }
    // Reset before the file is opened: if opening fails or the file is refused as text, the model
    // no longer counts as versioned.
    s.Version = 0;
    auto file = platform::BufferedReader::OpenRead(path);
    RefuseText(file);
    const std::uint16_t layout = file.ReadU16();
    // Back to the start, because these two bytes are also the Version field of the header or, in
    // the fixed layout, the first value of camera 1.
    file.Seek(0);
    if (layout != 3 && layout != 4) {
        LoadFixedLayout(s, file);
        return;
    }

    s.Version = file.ReadU16();
    s.CameraMask = file.ReadU16();
    s.TCamMask = file.ReadU16();
    s.HelmetMask = file.ReadU16();
    s.ArmColorMask = file.ReadU16();
    s.RimColorMask = file.ReadU16();
    s.TyreTypeMask = file.ReadU16();
    s.CarItemMask = file.ReadU16();
    // These two masks lengthen the header from 16 to 20 bytes. A version 3 file leaves both as
    // they were.
    if (layout == 4) {
        s.ExternalWheelMask = file.ReadU16();
        s.TeamNameMask = file.ReadU16();
    }

    CarriedLists& c = s.Carried;
    c.CameraList.Items = DecodeMask(s.CameraMask);
    c.TCamList.Items = DecodeMask(s.TCamMask);
    c.HelmetList.Items = DecodeMask(s.HelmetMask);
    c.ExternalWheelList.Items = DecodeMask(s.ExternalWheelMask);
    c.ArmColorList.Items = DecodeMask(s.ArmColorMask);
    c.RimColorList.Items = DecodeMask(s.RimColorMask);
    c.TyreTypeList.Items = DecodeMask(s.TyreTypeMask);
    c.CarItemList.Items = DecodeMask(s.CarItemMask);
    c.TeamNameList.Items = DecodeMask(s.TeamNameMask);

    LoadVersionedBlocks(s, file);
}

}  // namespace patcher
