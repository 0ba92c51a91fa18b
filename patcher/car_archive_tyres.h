#pragma once

// The four tyre position records of the settings go into the car collision
// mesh, an entry of cars.wad, in place. Only the directory is read, up to
// the first entry whose name ends in ".ct".

#include "patcher/team_settings.h"
#include "platform/message_sink.h"
#include "platform/rollback_journal.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class BinaryFile;
}

namespace patcher {

// Where each TyrePositions record lies within the collision mesh's data.
inline constexpr std::array<std::uint32_t, kTyreCount> TyreRecordOffsets = {84, 108, 168, 192};
// The collision mesh data must hold this many bytes to take all four records.
inline constexpr std::uint32_t kTyreRecordsEnd = 204;

inline constexpr std::string_view kCollisionMeshNotFoundMessage =
    "Impossible to find car_collision_mesh.ct in the wad.\r\n\r\nTyre Positions won't be updated.";

// The entry that takes the tyre positions: the first whose name ends in
// ".ct", as its directory record holds it.
struct CollisionMesh {
    std::string name;       // every NUL of the field gone, as messages name it
    std::string entryName;  // up to the field's first NUL, as installs name entries
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t entryCount = 0;  // of the whole archive
};
// None when the archive holds no such entry; a directory cut short throws
// platform::FileError.
std::optional<CollisionMesh> FindCollisionMesh(platform::BinaryFile& archive);

// Adds to `writes` the four records of settings.TyrePositions, for the first
// ".ct" entry of gameFolder + "\cars.wad"; only the directory is read. A
// missing entry, or one whose data is too short, starts inside the
// directory or lies past the end of the archive, gives a message and adds
// nothing. A missing archive or a
// directory cut short throws platform::FileError.
void PatchTyrePositions(const std::string& gameFolder, const TeamSettings& settings, platform::MessageSink& messages,
                        platform::InPlaceWrites& writes);

}  // namespace patcher
