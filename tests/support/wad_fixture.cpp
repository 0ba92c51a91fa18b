/*
 * Builds archives and package files in memory as little-endian numbers, 128-byte text fields and
 * raw data. MakeWad writes the count, the directory and then the data; MakePackage writes
 * length-prefixed texts followed by fixed fields. PutU32 and GetU32 reach into finished bytes, at
 * positions such as WadOffsetAt gives.
 */
#include "tests/support/wad_fixture.h"

#include <algorithm>
#include <stdexcept>

namespace test_support {

namespace {

// Lowest byte first: 0x01020304 is appended as 04 03 02 01.
void AppendU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendField(Bytes& out, const std::string& text) {
    // The limit of 127 leaves at least one zero byte in the 128-byte field, so its text is always
    // terminated.
    if (text.size() > 127) throw std::invalid_argument("field text longer than 127 bytes: " + text);
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), 128 - text.size(), 0);
}

void AppendText(Bytes& out, const std::string& text) {
    // The length counts the closing NUL: "ab" gives length 3, then 'a', 'b', 0.
    AppendU32(out, static_cast<std::uint32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace

Bytes MakeWad(const std::vector<WadEntry>& entries) {
    Bytes out;
    AppendU32(out, static_cast<std::uint32_t>(entries.size()));
    // Data starts right after the directory. With two entries that is 4 + 136 * 2 = 276, and if
    // the first holds 10 bytes the second starts at 286.
    std::uint32_t offset = static_cast<std::uint32_t>(WadEntryAt(entries.size()));
    for (const auto& entry : entries) {
        AppendField(out, entry.name);
        AppendU32(out, offset);
        AppendU32(out, static_cast<std::uint32_t>(entry.data.size()));
        offset += static_cast<std::uint32_t>(entry.data.size());
    }
    for (const auto& entry : entries) out.insert(out.end(), entry.data.begin(), entry.data.end());
    return out;
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // at() throws for a position outside the buffer, so a patch never makes it longer.
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetU32(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes.at(at + i);
    return value;
}

Bytes MakePackage(const PackageLayout& package) {
    Bytes out;
    AppendText(out, package.title);
    AppendText(out, package.author);
    AppendU32(out, static_cast<std::uint32_t>(package.targets.size()));
    for (const auto& target : package.targets) {
        AppendField(out, target.archive);
        AppendU32(out, static_cast<std::uint32_t>(target.pairs.size()));
        // A target's sources all come before its entries; the two are not interleaved pair by
        // pair.
        for (const auto& pair : target.pairs) AppendField(out, pair.source);
        for (const auto& pair : target.pairs) AppendField(out, pair.entry);
    }
    AppendField(out, package.command);
    return out;
}

Bytes BytePattern(std::size_t size, std::uint8_t seed) {
    Bytes out(size);
    // i * 7 alone repeats every 256 bytes. The shifted terms break that: with seed 0, byte 0 is 0
    // and byte 256 is 1.
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(seed * 31 + i * 7 + (i >> 8) + (i >> 16) * 3);
    return out;
}

}  // namespace test_support
