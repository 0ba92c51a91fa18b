/*
 * Builds the game folder that patcher tests start from, and helps them work out and make the
 * expected writes. FakeGame keeps the bytes it laid down, so a test can derive the expected
 * archive from `wadBytes` and `meshDataOffset` through WithTyreRecords.
 */
#include "tests/support/patcher_fixture.h"

#include "fixtures/game_files.h"
#include "fixtures/wad_file.h"
#include "patcher/car_archive_tyres.h"
#include "platform/folder_lock.h"

namespace test_support {

using fixtures::Pattern;

Bytes WithTyreRecords(Bytes wad, std::size_t meshAt, const patcher::TeamSettings& settings) {
    for (std::size_t k = 0; k < patcher::kTyreCount; ++k) {
        const auto& record = settings.TyrePositions[k];
        fixtures::Put(wad, meshAt + patcher::TyreRecordOffsets[k], Bytes(record.begin(), record.end()));
    }
    return wad;
}

std::vector<std::filesystem::path> PlannedFiles(const platform::InPlaceWrites& writes) {
    std::vector<std::filesystem::path> files;
    for (const auto& file : writes.Ranges()) files.push_back(file.path);
    return files;
}

void WriteAll(const std::filesystem::path& folder, const platform::InPlaceWrites& writes) {
    // Held until the function returns, since WriteAllOrNothing works under it.
    const auto lock = platform::FolderLock::Take(folder, "testing");
    platform::WriteAllOrNothing(lock, writes);
}

FakeGame::FakeGame(std::uint8_t gameExeVersion) {
    exeBytes = fixtures::FakeExecutable(gameExeVersion);
    wadBytes = fixtures::MakeWad({
        {"car_ferrari_body.gpx", Pattern(50, 1)},
        {"car_collision_mesh.ct", Pattern(300, 0xC7)},
        {"car_wheels.tex", Pattern(40, 2)},
    });
    // The archive has three entries, and the 50 data bytes of the first come before the mesh; both
    // numbers must follow the list above.
    meshDataOffset = fixtures::WadEntryAt(3) + 50;
    saveBytes = fixtures::FakeSave();
    exe = folder.Write("GP4.exe", exeBytes);
    wad = folder.Write("cars.wad", wadBytes);
    save = folder.Write("f1gstate.sav", saveBytes);
}

}  // namespace test_support
