#pragma once

// The team data model of the patcher and the loading of team settings files
// (*.car) into it. The model lives for the whole run of the program; a load
// overwrites only what its file carries, so loads lay over earlier loads.

#include "platform/message_sink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace patcher {

inline constexpr std::size_t kCameraCount = 12;
inline constexpr std::size_t kTeamCount = 11;
inline constexpr std::size_t kTyreCount = 4;
inline constexpr std::size_t kTeamNameSize = 32;

// Car-wide items, as numbered in CarItemList.
inline constexpr std::uint16_t kChaseCamerasItem = 1;
inline constexpr std::uint16_t kCockpitWheelItem = 2;
inline constexpr std::uint16_t kDashBoardItem = 3;
inline constexpr std::uint16_t kTyrePositionsItem = 4;

// A list of numbers decoded from a mask: distinct, 1 to 12, descending.
struct NumberList {
    std::vector<std::uint16_t> Items;

    bool Holds(std::uint16_t number) const;
};

// What the last versioned settings file carried; number n is element n-1.
struct CarriedLists {
    NumberList CameraList;
    NumberList TCamList;
    NumberList HelmetList;
    NumberList ExternalWheelList;
    NumberList ArmColorList;
    NumberList RimColorList;
    NumberList TyreTypeList;
    NumberList CarItemList;
    NumberList TeamNameList;  // only its length counts: names are filled by position
};

// A camera record of 20 bytes, in the settings file and in the executable:
// three 16-bit values (already transformed by the load) and 14 bytes kept as
// the file holds them.
inline constexpr std::uint32_t kCameraRecordSize = 20;

struct CameraRecord {
    std::array<std::uint16_t, 3> Values{};
    std::array<std::uint8_t, 14> Rest{};

    bool operator==(const CameraRecord&) const = default;
};
static_assert(sizeof(CameraRecord::Values) + sizeof(CameraRecord::Rest) == kCameraRecordSize);

using Bytes4 = std::array<std::uint8_t, 4>;
using Bytes8 = std::array<std::uint8_t, 8>;
using Bytes12 = std::array<std::uint8_t, 12>;

struct TeamSettings {
    // 0: fixed layout of any size but 580 bytes; 2: fixed layout of exactly
    // 580 bytes; 3 or 4: versioned layout of that version.
    std::uint16_t Version = 0;

    std::uint16_t CameraMask = 0;
    std::uint16_t TCamMask = 0;
    std::uint16_t HelmetMask = 0;
    std::uint16_t ArmColorMask = 0;
    std::uint16_t RimColorMask = 0;
    std::uint16_t TyreTypeMask = 0;
    std::uint16_t CarItemMask = 0;
    std::uint16_t ExternalWheelMask = 0;
    std::uint16_t TeamNameMask = 0;

    std::array<CameraRecord, kCameraCount> Cameras{};
    std::uint16_t ChaseCamera1 = 0;  // doubled on load
    std::uint16_t ChaseCamera2 = 0;  // doubled on load
    std::array<Bytes4, kTeamCount> TCamPositions{};
    std::array<Bytes8, kTeamCount> HelmetPositions{};
    std::array<Bytes4, kTeamCount> ArmColors{};
    std::array<Bytes4, kTeamCount> RimColors{};
    std::array<Bytes12, kTyreCount> TyrePositions{};
    std::array<std::int32_t, kTeamCount> TyreTypes{};
    std::array<std::uint32_t, 3> CockpitWheel{};
    std::array<std::uint32_t, 3> DashBoard{};
    std::array<Bytes8, kTeamCount> ExternalWheelPositions{};
    std::array<std::string, kTeamCount> TeamNames{};  // up to 32 bytes each

    CarriedLists Carried;
};

// True for a model last loaded from a versioned settings file (Version 3 or
// 4), which carries only what its lists name; false for the fixed layout.
inline bool IsVersionedLayout(const TeamSettings& settings) {
    return settings.Version == 3 || settings.Version == 4;
}

// The message of a load while the window lists no settings file.
inline constexpr std::string_view kNoSettingsFileMessage =
    "Sorry but no .car file is present in Gridmender's folder.\r\n\r\nGP4 Datas havn't been updated.";

// Loads the settings file `path` (a Windows-style path text, as the settings
// box gives it) into `settings`. `entryCount` is how many entries the
// window's settings box lists: with none, the load only shows its message.
// A file that cannot be opened or ends before a field or block is complete
// throws platform::FileError; what was read before stays in the model. So
// does a file whose first 556 bytes are all text, before anything is read
// into the model (Version is 0 by then).
void LoadTeamSettings(TeamSettings& settings, const std::string& path, std::size_t entryCount,
                      platform::MessageSink& messages);
// The same for a file found on disk, named natively.
void LoadSettingsFile(TeamSettings& settings, const std::filesystem::path& file, std::size_t entryCount,
                      platform::MessageSink& messages);

// The numbers whose weights make up `mask`, from 12 down to 1. Number k
// weighs 2^(k-1); a mask of 4096 or more lists all twelve.
std::vector<std::uint16_t> DecodeMask(std::uint16_t mask);

// The text with every NUL removed, wherever it stands.
std::string StripNulls(std::string_view text);

}  // namespace patcher
