/*
 * Finds the collision mesh in the game's cars.wad and writes the tyre positions of the settings
 * into its data. FindCollisionMesh looks the entry up by the ending of its name and returns where
 * its data lies. PatchTyrePositions checks that place against the file and then hands the records
 * to `writes`; the archive itself is opened only for reading. A missing entry or a bad range ends
 * in a message with no record handed over.
 */
#include "patcher/car_archive_tyres.h"

#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "wad/directory.h"

#include <optional>
#include <utility>

namespace patcher {

namespace {

// Whether the name field without its NULs ends in ".ct", told without a
// copy of every entry's name.
bool EndsInCt(std::string_view field) {
    constexpr std::string_view kEnding = ".ct";
    std::size_t matched = 0;
    // Compares from the back and skips each NUL wherever it stands, so a field holding "x.c", NUL,
    // "t", NUL still matches. A field that runs out before three characters have matched does not.
    for (auto c = field.rbegin(); c != field.rend() && matched < kEnding.size(); ++c) {
        if (*c == '\0') continue;
        if (*c != kEnding[kEnding.size() - 1 - matched]) return false;
        ++matched;
    }
    return matched == kEnding.size();
}

}  // namespace

std::optional<CollisionMesh> FindCollisionMesh(platform::BinaryFile& archive) {
    std::optional<CollisionMesh> mesh;
    const std::uint32_t count = wad::WalkDirectory(archive, [&](std::uint32_t, const wad::DirectoryRecord& record) {
        // Every NUL of the field goes, so bytes after the first NUL count too.
        const std::string_view field(record.name.data(), record.name.size());
        if (!EndsInCt(field)) return true;
        std::string name = StripNulls(field);
        // Keeps two forms of the name: the first with every NUL taken out, the second only up to
        // the first NUL. They differ when bytes follow that NUL.
        mesh = CollisionMesh{std::move(name), std::string(wad::FieldText(record.name)), record.offset, record.size, 0};
        return false;
    });
    // The count is known only when the walk returns, so the callback leaves it at 0 and it is
    // filled in here.
    if (mesh) mesh->entryCount = count;
    return mesh;
}

void PatchTyrePositions(const std::string& gameFolder, const TeamSettings& settings, platform::MessageSink& messages,
                        platform::InPlaceWrites& writes) {
    auto archive = platform::BinaryFile::OpenRead(platform::ResolveWindowsPath(gameFolder + "\\cars.wad"));
    const std::optional<CollisionMesh> mesh = FindCollisionMesh(archive);
    if (!mesh) {
        messages.Show(std::string(kCollisionMeshNotFoundMessage));
        return;
    }
    const std::string& name = mesh->name;
    const std::uint32_t offset = mesh->offset, size = mesh->size, count = mesh->entryCount;
    const std::uint64_t directoryEnd = wad::DirectoryEnd(count);

    // The records must lie inside the entry's data, and that inside the
    // file after the directory, which stays as it is.
    const std::uint64_t length = archive.Length();
    // Only the first problem found is reported. All the checks come before the first write, so a
    // bad entry cannot leave some of the positions changed and others not.
    std::string problem;
    if (size < kTyreRecordsEnd)
        problem = "its data holds " + std::to_string(size) + " bytes, fewer than the " +
                  std::to_string(kTyreRecordsEnd) + " that the tyre positions need";
    else if (offset < directoryEnd)
        problem = "its data (at offset " + std::to_string(offset) + ") starts inside the archive's header and "
                  "directory, which end at offset " + std::to_string(directoryEnd);
    else if (std::uint64_t{offset} + size > length)
        problem = "its data (" + std::to_string(size) + " bytes at offset " + std::to_string(offset) +
                  ") runs past the end of " + platform::Utf8FromPath(archive.path()) + " (" + std::to_string(length) + " bytes)";
    if (!problem.empty()) {
        messages.Show("Impossible to update " + platform::AnsiToUtf8Escaped(name) + " in the wad: " + problem +
                      ".\r\n\r\nTyre Positions won't be updated.");
        return;
    }
    // The record offsets count from the start of the entry's data: with the data at 5000, a record
    // offset of 200 is written at 5200 in the archive.
    for (std::size_t k = 0; k < kTyreCount; ++k)
        writes.Write(archive.path(), std::uint64_t{offset} + TyreRecordOffsets[k], settings.TyrePositions[k]);
}

}  // namespace patcher
