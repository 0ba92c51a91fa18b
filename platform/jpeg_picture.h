#pragma once

// Decoding of Gridmender's optional picture: libjpeg on Linux, the Windows
// Imaging Component on Windows. A damaged file ends only this decode, never
// the program.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// Pixels as rows of red, green and blue bytes, top row first.
struct JpegPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// The largest side decoded; a larger header is refused before anything is
// allocated for it.
inline constexpr int kMaxPictureSide = 8192;

// Decodes the JPEG file at `path`. A missing, unreadable, damaged or cut off
// file (the first warning of the decoder ends the decode), one larger than
// kMaxPictureSide on a side, or one whose decoding needs more than 32 MiB
// for whole-picture buffers, throws platform::FileError with the file and
// the fault. Rows are allocated as they are decoded.
JpegPicture DecodeJpegFile(const std::filesystem::path& path);

}  // namespace platform
