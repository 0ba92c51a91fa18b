#include "tests/support/patcher_fixture.h"

#include "patcher/car_archive_tyres.h"
#include "platform/le_fields.h"

#include <algorithm>
#include <stdexcept>

namespace test_support {

ByteWriter& ByteWriter::U16(std::uint16_t value) {
    std::uint8_t b[2];
    platform::StoreU16LE(b, value);
    bytes_.insert(bytes_.end(), b, b + 2);
    return *this;
}

ByteWriter& ByteWriter::U32(std::uint32_t value) {
    std::uint8_t b[4];
    platform::StoreU32LE(b, value);
    bytes_.insert(bytes_.end(), b, b + 4);
    return *this;
}

ByteWriter& ByteWriter::Raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::Repeat(std::size_t count, std::uint8_t value) {
    bytes_.insert(bytes_.end(), count, value);
    return *this;
}

Bytes Pattern(std::size_t length, std::uint32_t seed) {
    // A linear congruential sequence, never zero, so that zero fill shows.
    Bytes bytes(length);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>((state >> 24) | 1);
    }
    return bytes;
}

Bytes FixedSettingsFile(std::size_t length, std::uint32_t seed) {
    Bytes bytes = Pattern(length, seed);
    if (length >= 2) bytes[1] = static_cast<std::uint8_t>(bytes[1] | 0x80);  // first value never 3 or 4
    return bytes;
}

Bytes VersionedHeader(std::uint16_t version, const HeaderMasks& m) {
    ByteWriter w;
    w.U16(version).U16(m.camera).U16(m.tCam).U16(m.helmet).U16(m.armColor).U16(m.rimColor).U16(m.tyreType).U16(m.carItem);
    if (version == 4) w.U16(m.externalWheel).U16(m.teamName);
    return w.bytes();
}

Bytes NameField(const std::string& text) {
    if (text.size() > 32) throw std::invalid_argument("a team name field holds 32 bytes");
    Bytes field(32, 0);
    std::copy(text.begin(), text.end(), field.begin());
    return field;
}

Bytes FakeExecutable(std::uint8_t gameExeVersion, std::size_t length) {
    Bytes bytes = Pattern(length, 0xE0E);
    if (length > 312) bytes[312] = gameExeVersion;
    return bytes;
}

Bytes FakeSave(std::size_t length) { return Pattern(length, 0x5A5E); }

std::size_t WadOffsetField(std::size_t entry) { return 4 + 136 * entry + 128; }

Bytes BuildWad(const std::vector<WadEntry>& entries) {
    ByteWriter w;
    w.U32(static_cast<std::uint32_t>(entries.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(4 + 136 * entries.size());
    for (const auto& e : entries) {
        if (e.nameField.size() > 128) throw std::invalid_argument("a name field holds 128 bytes");
        Bytes field(128, 0);
        std::copy(e.nameField.begin(), e.nameField.end(), field.begin());
        w.Raw(field).U32(offset).U32(static_cast<std::uint32_t>(e.data.size()));
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const auto& e : entries) w.Raw(e.data);
    return w.bytes();
}

Bytes WithTyreRecords(Bytes wad, std::size_t meshAt, const patcher::TeamSettings& settings) {
    for (std::size_t k = 0; k < patcher::kTyreCount; ++k) {
        const auto& record = settings.TyrePositions[k];
        Put(wad, meshAt + patcher::TyreRecordOffsets[k], Bytes(record.begin(), record.end()));
    }
    return wad;
}

void Put(Bytes& bytes, std::size_t offset, const Bytes& part) {
    if (offset + part.size() > bytes.size()) throw std::out_of_range("Put past the end of the fixture");
    std::copy(part.begin(), part.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value) { Put(bytes, offset, ByteWriter().U16(value).bytes()); }

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) { Put(bytes, offset, ByteWriter().U32(value).bytes()); }

testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual) {
    if (expected == actual) return testing::AssertionSuccess();
    auto result = testing::AssertionFailure();
    if (expected.size() != actual.size())
        result << "length " << actual.size() << ", expected " << expected.size() << "; ";
    auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const auto at = static_cast<std::size_t>(e - expected.begin());
    result << "first difference at offset " << at;
    if (e != expected.end() && a != actual.end())
        result << ": " << int(*a) << ", expected " << int(*e);
    return result;
}

FakeGame::FakeGame(std::uint8_t gameExeVersion) {
    exeBytes = FakeExecutable(gameExeVersion);
    Bytes mesh = Pattern(300, 0xC7);
    wadBytes = BuildWad({
        {"car_ferrari_body.gpx", Pattern(50, 1)},
        {"car_collision_mesh.ct", mesh},
        {"car_wheels.tex", Pattern(40, 2)},
    });
    meshDataOffset = 4 + 136 * 3 + 50;
    saveBytes = FakeSave();
    exe = folder.Write("GP4.exe", exeBytes);
    wad = folder.Write("cars.wad", wadBytes);
    save = folder.Write("f1gstate.sav", saveBytes);
}

}  // namespace test_support
