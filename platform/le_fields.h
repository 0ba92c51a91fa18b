#pragma once

// Fixed-width little-endian fields, read from and written to byte buffers.
// Game files are never cast to structs.

#include <cstddef>
#include <cstdint>

namespace platform {

inline std::uint16_t LoadU16LE(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadU32LE(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreU16LE(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void StoreU32LE(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// A field read whole from `source`, a file with ReadExact(data, size).
template <typename Source>
std::uint16_t ReadU16LE(Source& source) {
    std::uint8_t bytes[2];
    source.ReadExact(bytes, sizeof bytes);
    return LoadU16LE(bytes);
}

template <typename Source>
std::uint32_t ReadU32LE(Source& source) {
    std::uint8_t bytes[4];
    source.ReadExact(bytes, sizeof bytes);
    return LoadU32LE(bytes);
}

}  // namespace platform
