/*
 * Reads camera values straight from a settings file, without the doubling that the load applies.
 * The loaded model tells which layout the file has and, for a versioned one, which records it
 * holds. It must come from this same file, since the offsets are worked out from its lists; what
 * the file does not carry stays empty in the result.
 */
#include "patcher/stored_camera_values.h"

#include "platform/binary_file.h"
#include "platform/file_system.h"

namespace patcher {

namespace {

// Twelve records of 20 bytes put the chase values at offset 240.
constexpr std::uint64_t kFixedChaseOffset = kCameraRecordSize * kCameraCount;
constexpr std::uint64_t kVersion3HeaderSize = 16;
constexpr std::uint64_t kVersion4HeaderSize = 20;

std::array<std::uint16_t, 3> ReadValues(platform::BinaryFile& file, std::uint64_t at) {
    file.Seek(at);
    std::array<std::uint16_t, 3> values{};
    for (auto& value : values) value = file.ReadU16();
    return values;
}

std::array<std::uint16_t, 2> ReadChase(platform::BinaryFile& file, std::uint64_t at) {
    file.Seek(at);
    const std::uint16_t first = file.ReadU16();
    return {first, file.ReadU16()};
}

}  // namespace

StoredCameraValues ReadStoredCameraValues(const std::string& path, const TeamSettings& loaded) {
    auto file = platform::BinaryFile::OpenRead(platform::ResolveWindowsPath(path));
    StoredCameraValues stored;
    if (!IsVersionedLayout(loaded)) {
        for (std::size_t i = 0; i < kCameraCount; ++i) stored.cameras[i] = ReadValues(file, kCameraRecordSize * i);
        stored.chase = ReadChase(file, kFixedChaseOffset);
        return stored;
    }
    // The camera block follows the header, one record per listed camera
    // from the highest number down; the chase values come right after it.
    std::uint64_t at = loaded.Version == 3 ? kVersion3HeaderSize : kVersion4HeaderSize;
    // With cameras 12 and 3 listed in a version 3 file, the records lie at 16 and 36 and the chase
    // values at 56.
    for (std::uint16_t camera : loaded.Carried.CameraList.Items) {
        stored.cameras[camera - 1] = ReadValues(file, at);
        at += kCameraRecordSize;
    }
    if (loaded.Carried.CarItemList.Holds(kChaseCamerasItem)) stored.chase = ReadChase(file, at);
    return stored;
}

}  // namespace patcher
