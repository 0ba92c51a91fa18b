#pragma once

// Fixture files for the team patcher, built in code: settings files (*.car),
// game executables, saves and cars.wad archives, and a message sink that
// records what a run shows.

#include "patcher/team_settings.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// Little-endian fields appended one after another.
class ByteWriter {
public:
    ByteWriter& U16(std::uint16_t value);
    ByteWriter& U32(std::uint32_t value);
    ByteWriter& Raw(const Bytes& bytes);
    ByteWriter& Repeat(std::size_t count, std::uint8_t value);
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// A pattern of bytes that tells every position apart from its neighbours
// and from zero fill, starting at `seed`.
Bytes Pattern(std::size_t length, std::uint32_t seed);

// A fixed-layout settings file of `length` bytes holding Pattern(length,
// seed), its first value kept off 3 and 4 so it reads as the fixed layout.
Bytes FixedSettingsFile(std::size_t length, std::uint32_t seed);

// Masks of a versioned header, in the file's header order.
struct HeaderMasks {
    std::uint16_t camera = 0, tCam = 0, helmet = 0, armColor = 0, rimColor = 0, tyreType = 0, carItem = 0,
                  externalWheel = 0, teamName = 0;
};

// The 16-byte (version 3) or 20-byte (version 4) header.
Bytes VersionedHeader(std::uint16_t version, const HeaderMasks& masks);

// A 32-byte team name field from a text that may hold NULs.
Bytes NameField(const std::string& text);

inline constexpr std::size_t kSampleExeLength = 2'700'000;
inline constexpr std::size_t kSampleSaveLength = 97'000;

// A game executable: Pattern bytes with the version byte at offset 312.
Bytes FakeExecutable(std::uint8_t gameExeVersion, std::size_t length = kSampleExeLength);

// A save of Pattern bytes.
Bytes FakeSave(std::size_t length = kSampleSaveLength);

struct WadEntry {
    std::string nameField;  // copied into the 128-byte field; may hold NULs
    Bytes data;
};

// A WAD archive: count, directory, then the data back to back.
Bytes BuildWad(const std::vector<WadEntry>& entries);
// Where entry i's offset field lies in the directory.
std::size_t WadOffsetField(std::size_t entry);

// `wad` as the tyre step leaves it: the four tyre records of `settings` laid
// over the collision mesh whose data begins at `meshAt`.
Bytes WithTyreRecords(Bytes wad, std::size_t meshAt, const patcher::TeamSettings& settings);

// `bytes` with `part` laid over it at `offset`.
void Put(Bytes& bytes, std::size_t offset, const Bytes& part);
void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// Equal, or the first differing offset and the lengths.
testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual);

struct RecordingSink : patcher::MessageSink {
    std::vector<std::string> shown;
    void Show(const std::string& text) override { shown.push_back(text); }
};

// A game folder with GP4.exe, cars.wad (a collision mesh among other
// entries) and f1gstate.sav, as a fresh install after one run of the game.
struct FakeGame {
    explicit FakeGame(std::uint8_t gameExeVersion);

    TempFolder folder;
    std::filesystem::path exe, wad, save;
    Bytes exeBytes, wadBytes, saveBytes;  // as laid down
    std::size_t meshDataOffset = 0;       // where the collision mesh's data begins

    // The path box's text for this game's executable.
    std::string ExeText() const { return exe.string(); }
};

}  // namespace test_support
