#pragma once

// The camera and chase camera values of a settings file as it stores them.
// The load doubles them, keeping 16 bits, so the stored values cannot be
// worked back from the model and are read from the file again.

#include "patcher/team_settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace patcher {

struct StoredCameraValues {
    // The three leading values of each camera record the file carries.
    std::array<std::optional<std::array<std::uint16_t, 3>>, kCameraCount> cameras;
    // ChaseCamera1 and ChaseCamera2, when the file carries them.
    std::optional<std::array<std::uint16_t, 2>> chase;
};

// Reads them from the settings file `path`; `loaded` is the model just
// after LoadTeamSettings loaded that file, which says where they lie. Throws
// platform::FileError when the file ends before them.
StoredCameraValues ReadStoredCameraValues(const std::string& path, const TeamSettings& loaded);

}  // namespace patcher
