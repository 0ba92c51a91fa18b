#include "patcher/car_archive_tyres.h"

#include "platform/buffered_reader.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace patcher {

namespace {

constexpr std::size_t kNameFieldSize = 128;
constexpr std::uint64_t kCountFieldSize = 4;
constexpr std::uint64_t kDirectoryEntrySize = 136;

}  // namespace

void PatchTyrePositions(const std::string& gameFolder, const TeamSettings& settings, platform::MessageSink& messages,
                        platform::InPlaceWrites& writes) {
    auto wad = platform::BufferedReader::OpenRead(platform::ResolveWindowsPath(gameFolder + "\\cars.wad"));
    const std::uint32_t count = wad.ReadU32();
    const std::uint64_t directoryEnd = kCountFieldSize + kDirectoryEntrySize * count;
    for (std::uint32_t i = 0; i < count; ++i) {
        char field[kNameFieldSize];
        wad.ReadExact(field, sizeof field);
        // Every NUL of the field goes, so bytes after the first NUL count too.
        const std::string name = StripNulls(std::string_view(field, sizeof field));
        const std::uint32_t offset = wad.ReadU32();
        const std::uint32_t size = wad.ReadU32();
        if (!name.ends_with(".ct")) continue;

        // The records must lie inside the entry's data, and that inside the
        // file after the directory, which stays as it is.
        const std::uint64_t length = wad.Length();
        std::string problem;
        if (size < kTyreRecordsEnd)
            problem = "its data holds " + std::to_string(size) + " bytes, fewer than the " +
                      std::to_string(kTyreRecordsEnd) + " that the tyre positions need";
        else if (offset < directoryEnd)
            problem = "its data (at offset " + std::to_string(offset) + ") starts inside the archive's header and "
                      "directory, which end at offset " + std::to_string(directoryEnd);
        else if (std::uint64_t{offset} + size > length)
            problem = "its data (" + std::to_string(size) + " bytes at offset " + std::to_string(offset) +
                      ") runs past the end of " + platform::Utf8FromPath(wad.path()) + " (" + std::to_string(length) + " bytes)";
        if (!problem.empty()) {
            messages.Show("Impossible to update " + platform::AnsiToUtf8Escaped(name) + " in the wad: " + problem +
                          ".\r\n\r\nTyre Positions won't be updated.");
            return;
        }
        for (std::size_t k = 0; k < kTyreCount; ++k)
            writes.Write(wad.path(), std::uint64_t{offset} + TyreRecordOffsets[k], settings.TyrePositions[k]);
        return;
    }
    messages.Show(std::string(kCollisionMeshNotFoundMessage));
}

}  // namespace patcher
