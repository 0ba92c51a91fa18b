/*
 * Checks byte for byte how team settings end up in a game executable, in cars.wad and in the save,
 * for the two offset layouts that the version byte selects. PatternSettings supplies recognisable
 * input, and expected images are built from the offset tables or from literal offsets, then
 * compared with whole files, so stray writes show as well as lost ones. The PatchExecutable tests
 * go through Patch, which collects planned writes and then applies them. The ApplyTeamSettings
 * tests run the complete job over a FakeGame folder and also compare the messages shown. Settings
 * versions 0 and 2 mean a whole write, 3 and 4 a selective one steered by the Carried lists.
 */
#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "fixtures/wad_file.h"
#include "game/settings_run.h"
#include "patcher/car_archive_tyres.h"
#include "patcher/exe_patch_map.h"
#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "platform/folder_lock.h"
#include "platform/le_fields.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using fixtures::ByteWriter;
using fixtures::Put;
using fixtures::PutU32;
using game::ApplyTeamSettings;
using patcher::TeamSettings;
using test_support::Bytes;
using test_support::FakeGame;
using test_support::ReadAll;
using test_support::RecordingSink;
using test_support::SameBytes;
using test_support::TempFolder;

namespace {

// Every field filled with its own bytes, so a value in a wrong place shows.
TeamSettings PatternSettings(std::uint16_t version) {
    TeamSettings s;
    const Bytes p = fixtures::Pattern(2000, 11);
    // Position in the pattern, shared by all the calls of next, so each array takes the bytes
    // after the previous one. Nothing checks the end: the arrays together must not need more than
    // the 2000 bytes requested above.
    std::size_t at = 0;
    auto next = [&](auto& bytes) {
        std::copy_n(p.begin() + static_cast<std::ptrdiff_t>(at), bytes.size(), bytes.begin());
        at += bytes.size();
    };
    for (auto& c : s.Cameras) {
        // The values are taken before next moves the position, so the first camera gets 0x1000,
        // 0x2000 and 0x3000, and later ones differ from it by the bytes consumed so far.
        c.Values = {static_cast<std::uint16_t>(0x1000 + at), static_cast<std::uint16_t>(0x2000 + at),
                    static_cast<std::uint16_t>(0x3000 + at)};
        next(c.Rest);
    }
    s.ChaseCamera1 = 0xC1C1;
    s.ChaseCamera2 = 0xC2C2;
    for (auto& e : s.TCamPositions) next(e);
    for (auto& e : s.HelmetPositions) next(e);
    for (auto& e : s.ArmColors) next(e);
    for (auto& e : s.RimColors) next(e);
    for (auto& e : s.TyrePositions) next(e);
    for (auto& e : s.ExternalWheelPositions) next(e);
    s.RimColors[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // the rim reference wraps around
    s.DashBoard = {0xD1D1D1D1, 0xD2D2D2D2, 0xD3D3D3D3};
    s.CockpitWheel = {0xE1E1E1E1, 0xE2E2E2E2, 0xE3E3E3E3};
    // One name shorter than its 32-byte field and one that fills it exactly, which covers both the
    // zero padding and the case with no room for a terminator. Only two names are given, so
    // further name fields have no text of their own.
    s.TeamNames = {"Alpha", std::string(32, 'Z')};
    // The version changes nothing but this field. Expected bytes can therefore come from settings
    // made with another version number, as the selective test does.
    s.Version = version;
    return s;
}

template <std::size_t N>
Bytes B(const std::array<std::uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

// Lays a camera out as it stands in the executable: three little-endian 16-bit values, then the
// remaining bytes unchanged.
Bytes CameraBytes(const patcher::CameraRecord& c) {
    return ByteWriter().U16(c.Values[0]).U16(c.Values[1]).U16(c.Values[2]).Raw(B(c.Rest)).bytes();
}

// Absolute file offsets of the blocks in one executable layout, except addend, which is a number
// added to the rim value of team 5 to form its reference. The initialisers below are positional,
// so the member order must not change without them.
struct OffsetSet {
    std::uint32_t cockpit, camera, tCam, helmet, arm, rim5, reference5, slots, externalWheel, names, addend;
};
// No single shift turns one set into the other: the cockpit offsets differ by 4896, the rim ones
// by 6912, the camera ones by 23008 and the rest, addend included, by 21880. Each number has to be
// kept on its own.
constexpr OffsetSet kSet102{458212, 2595848, 2378576, 2378400, 2378688, 579211, 579229, 579237, 2378224, 2374568, 6573951};
constexpr OffsetSet kBaseSet{453316, 2572840, 2356696, 2356520, 2356808, 572299, 572317, 572325, 2356344, 2352688, 6552071};

// Team 5 has its rim at rim5, outside this row, so later teams move up one slot of 8 bytes. Team 4
// is at slots + 24 and team 6 at slots + 32; in the 102 set team 7 is at 579237 + 40 = 579277.
// Must not be asked for team 5, which would get the slot of team 4.
std::uint32_t SlotOffset(const OffsetSet& o, int team) { return o.slots + 8u * (team < 5 ? team - 1 : team - 2); }

// The executable after a whole write, from the map's own offsets.
Bytes AfterWholeWrite(Bytes exe, const OffsetSet& o, const TeamSettings& s) {
    // Dashboard and cockpit wheel values belong to settings version 2 only. Team names and
    // external wheels are not put here for either version, so a whole write that touched them
    // would fail the comparison.
    if (s.Version == 2) {
        // The steps are uneven: 16 bytes after the first value, then 10 each time.
        const std::uint32_t at[] = {0, 16, 26, 36, 46, 56};
        const std::uint32_t values[] = {s.DashBoard[0], s.DashBoard[1], s.DashBoard[2],
                                        s.CockpitWheel[0], s.CockpitWheel[1], s.CockpitWheel[2]};
        for (int i = 0; i < 6; ++i) PutU32(exe, o.cockpit + at[i], values[i]);
    }
    fixtures::PutU16(exe, o.camera, s.ChaseCamera1);
    fixtures::PutU16(exe, o.camera + 24, s.ChaseCamera2);
    // Camera 1 starts 32 bytes into the block and camera 12 at 12 + 240 = 252. The two chase
    // camera values at 0 and 24 lie before the first of them.
    for (int n = 1; n <= 12; ++n) Put(exe, o.camera + 12 + 20 * n, CameraBytes(s.Cameras[n - 1]));
    for (int t = 1; t <= 11; ++t) {
        Put(exe, o.tCam + 4 * (t - 1), B(s.TCamPositions[t - 1]));
        Put(exe, o.helmet + 8 * (t - 1), B(s.HelmetPositions[t - 1]));
        Put(exe, o.arm + 4 * (t - 1), B(s.ArmColors[t - 1]));
        // Skipped here because team 5 is written on its own below, together with the reference
        // that depends on its colour.
        if (t != 5) Put(exe, SlotOffset(o, t), B(s.RimColors[t - 1]));
    }
    Put(exe, o.rim5, B(s.RimColors[4]));
    // The sum is taken modulo 2^32. PatternSettings gives team 5 the value 0xFFFFFFFF, so the 102
    // set yields 0xFFFFFFFF + 6573951 = 6573950 after wrapping, which a wider or saturating
    // addition would miss.
    PutU32(exe, o.reference5, platform::LoadU32LE(s.RimColors[4].data()) + o.addend);
    return exe;
}

// Runs the planning and the writing as two steps. PatchExecutable reads the file and only fills
// writes; if it throws, WriteAll is not reached and the file keeps its bytes.
void Patch(const std::filesystem::path& exe, std::uint8_t version, const TeamSettings& s) {
    platform::InPlaceWrites writes;
    {
        // The inner block ends the life of this read handle before the same file is written.
        auto file = platform::BinaryFile::OpenRead(exe);
        patcher::PatchExecutable(file, version, s, writes);
    }
    test_support::WriteAll(exe.parent_path(), writes);
}

}  // namespace

TEST(CutToLastBackslash, KeepsTheFolderWithItsSeparator) {
    // Despite the function's name, a forward slash counts as a separator too, and the last one of
    // either kind decides where the cut falls. Without a separator the cut is empty, and only
    // GameFolderOf turns that into the current folder.
    struct Case {
        std::string path, folder, gameFolder;
    } cases[] = {
        {"C:\\Games\\GP4\\GP4.exe", "C:\\Games\\GP4\\", "C:\\Games\\GP4\\"},
        {"C:\\Games\\GP4\\", "C:\\Games\\GP4\\", "C:\\Games\\GP4\\"},
        {"\\GP4.exe", "\\", "\\"},
        {"/home/me/gp4/GP4.exe", "/home/me/gp4/", "/home/me/gp4/"},
        {"C:\\Games/GP4\\sub/GP4.exe", "C:\\Games/GP4\\sub/", "C:\\Games/GP4\\sub/"},
        {"GP4.exe", "", ".\\"},
        {"", "", ".\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(patcher::CutToLastBackslash(c.path), c.folder);
        EXPECT_EQ(patcher::GameFolderOf(c.path), c.gameFolder);
    }
}

// Version byte 102 picks the 102 set; 0, 70 and every other value the base set.
TEST(PatchExecutable, WholeWriteFollowsTheMapOfTheVersionByte) {
    struct Case {
        std::uint8_t gameExeVersion;
        std::uint16_t settingsVersion;
        // A reference, not a copy, because the check at the end of the loop tells the sets apart
        // by address.
        const OffsetSet& set;
    } cases[] = {
        {102, 0, kSet102}, {102, 2, kSet102}, {0, 0, kBaseSet}, {0, 2, kBaseSet}, {70, 2, kBaseSet}, {5, 0, kBaseSet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.gameExeVersion) << " / version " << c.settingsVersion);
        TempFolder folder;
        const Bytes before = fixtures::FakeExecutable(c.gameExeVersion);
        const auto exe = folder.Write("GP4.exe", before);
        const TeamSettings s = PatternSettings(c.settingsVersion);
        Patch(exe, c.gameExeVersion, s);
        const Bytes after = ReadAll(exe);
        EXPECT_TRUE(SameBytes(AfterWholeWrite(before, c.set, s), after));
        // Checks the first chase camera at literal offsets, so that a change to the camera entry
        // of a table cannot pass by changing the expected image along with it.
        EXPECT_EQ(platform::LoadU16LE(&after[&c.set == &kBaseSet ? 2572840 : 2595848]), 0xC1C1);
    }
}

TEST(PatchExecutable, SelectiveWriteTouchesOnlyWhatTheListsName) {
    using Writes = std::vector<std::pair<std::uint32_t, Bytes>>;
    const TeamSettings p = PatternSettings(4);
    // Unsigned 32-bit arithmetic wraps here just as the patched value must: the results are
    // 6573950 for the 102 set and 6552070 for the base set.
    const Bytes reference5 = ByteWriter().U32(0xFFFFFFFFu + 6573951u).bytes();
    const Bytes reference5Base = ByteWriter().U32(0xFFFFFFFFu + 6552071u).bytes();
    // Five letters and 27 zeros make up the 32-byte name field, so leftovers of a longer old name
    // must be cleared.
    const Bytes alpha = ByteWriter().Raw(test_support::ToBytes("Alpha")).Repeat(27, 0).bytes();
    const Bytes zeds(32, 'Z');
    struct Case {
        const char* what;
        std::uint16_t version;
        std::uint8_t gameExeVersion;
        // Fills the lists of the settings under test; writes then holds each offset and the bytes
        // expected there, with everything else unchanged.
        std::function<void(patcher::CarriedLists&)> lists;
        Writes writes;
    };
    // For team names only the length of the list matters: items 5 and 3 write the first two names
    // to the first two fields. The other team lists pick entries by number, so external wheel 11
    // lands at 2378224 + 8 * 10 = 2378304. Names and external wheels need settings version 4;
    // version 3 ignores those lists.
    const std::vector<Case> cases = {
        {"nothing listed", 4, 102, [](patcher::CarriedLists&) {}, {}},
        {"rims of teams 7 and 5, 102 set", 3, 102, [](patcher::CarriedLists& c) { c.RimColorList.Items = {7, 5}; },
         {{579277, B(p.RimColors[6])}, {579211, B(p.RimColors[4])}, {579229, reference5}}},
        {"rims of teams 7 and 5, base set", 3, 0, [](patcher::CarriedLists& c) { c.RimColorList.Items = {7, 5}; },
         {{572365, B(p.RimColors[6])}, {572299, B(p.RimColors[4])}, {572317, reference5Base}}},
        {"two team names by count", 4, 102, [](patcher::CarriedLists& c) { c.TeamNameList.Items = {5, 3}; },
         {{2374568, alpha}, {2374600, zeds}}},
        {"names and wheels of version 3 are not written", 3, 102,
         [](patcher::CarriedLists& c) { c.TeamNameList.Items = {2, 1}; c.ExternalWheelList.Items = {1}; }, {}},
        {"external wheels of teams 11 and 1", 4, 102, [](patcher::CarriedLists& c) { c.ExternalWheelList.Items = {11, 1}; },
         {{2378304, B(p.ExternalWheelPositions[10])}, {2378224, B(p.ExternalWheelPositions[0])}}},
        {"external wheel of team 2 and two names, base set", 4, 70,
         [](patcher::CarriedLists& c) {
             c.ExternalWheelList.Items = {2};
             // Two items again mean names 1 and 2, whatever their numbers, while the wheel item
             // above really selects team 2 at 2356344 + 8 = 2356352.
             c.TeamNameList.Items = {9, 4};
         },
         {{2356352, B(p.ExternalWheelPositions[1])}, {2352688, alpha}, {2352720, zeds}}},
        {"cameras 12 and 1", 4, 0, [](patcher::CarriedLists& c) { c.CameraList.Items = {12, 1}; },
         {{2572840 + 252, CameraBytes(p.Cameras[11])}, {2572840 + 32, CameraBytes(p.Cameras[0])}}},
        {"t-cam, helmet and arm of team 3", 4, 102,
         [](patcher::CarriedLists& c) { c.TCamList.Items = c.HelmetList.Items = c.ArmColorList.Items = {3}; },
         {{2378584, B(p.TCamPositions[2])}, {2378416, B(p.HelmetPositions[2])}, {2378696, B(p.ArmColors[2])}}},
        {"car items 5, 3, 2 and 1", 4, 0, [](patcher::CarriedLists& c) { c.CarItemList.Items = {5, 3, 2, 1}; },
         {{453316, ByteWriter().U32(0xD1D1D1D1).bytes()}, {453332, ByteWriter().U32(0xD2D2D2D2).bytes()},
          {453342, ByteWriter().U32(0xD3D3D3D3).bytes()}, {453352, ByteWriter().U32(0xE1E1E1E1).bytes()},
          {453362, ByteWriter().U32(0xE2E2E2E2).bytes()}, {453372, ByteWriter().U32(0xE3E3E3E3).bytes()},
          {2572840, ByteWriter().U16(0xC1C1).bytes()}, {2572864, ByteWriter().U16(0xC2C2).bytes()}}},
        {"team 12 in every list writes nothing for it", 4, 102,
         [](patcher::CarriedLists& c) {
             // Team tables have eleven entries. A twelfth t-cam entry would fall at 2378576 + 44 =
             // 2378620, past the end of its table, so the number must be dropped, not written.
             c.TCamList.Items = c.HelmetList.Items = c.ArmColorList.Items = c.RimColorList.Items = {12};
             c.ExternalWheelList.Items = {12};
         },
         {}},
        {"twelve team names write eleven fields", 4, 102,
         [](patcher::CarriedLists& c) { c.TeamNameList.Items = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}; },
         [&] {
             // The first two fields take the names that exist; the other nine are filled with
             // zeros, not left as they were. The last one starts at 2374568 + 320 = 2374888, and
             // the twelfth item adds no field.
             Writes w{{2374568, alpha}, {2374600, zeds}};
             for (std::uint32_t i = 2; i < 11; ++i) w.push_back({2374568 + 32 * i, Bytes(32, 0)});
             return w;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const Bytes before = fixtures::FakeExecutable(c.gameExeVersion);
        const auto exe = folder.Write("GP4.exe", before);
        TeamSettings s = PatternSettings(c.version);
        c.lists(s.Carried);
        Patch(exe, c.gameExeVersion, s);
        // Starting from the untouched image makes the comparison also prove that no byte outside
        // the listed writes has changed.
        Bytes expected = before;
        for (const auto& [offset, bytes] : c.writes) Put(expected, offset, bytes);
        EXPECT_TRUE(SameBytes(expected, ReadAll(exe)));
    }
}

// The limit is the end of camera 12, the furthest block: 2595848 + 252 + 20 = 2596120 for the 102
// set and 2572840 + 272 = 2573112 for the base set. A file one byte shorter is refused as a whole,
// even when the listed items lie well inside it.
TEST(PatchExecutable, RefusesAnExecutableThatCannotHoldItsOffsetSet) {
    struct Case {
        std::uint8_t gameExeVersion;
        std::size_t length;
        bool refused;
    } cases[] = {
        {102, 2596120, false}, {102, 2596119, true}, {0, 2573112, false}, {0, 2573111, true}, {70, 400, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TempFolder folder;
        const Bytes before = fixtures::FakeExecutable(c.gameExeVersion, c.length);
        const auto exe = folder.Write("GP4.exe", before);
        TeamSettings s = PatternSettings(4);
        s.Carried.RimColorList.Items = {1};  // one small write would fit
        if (c.refused) {
            EXPECT_THROW(Patch(exe, c.gameExeVersion, s), platform::FileError);
            // The refusal has to come before the first write, so the file must still equal its
            // starting image.
            EXPECT_TRUE(SameBytes(before, ReadAll(exe)));
        } else {
            EXPECT_NO_THROW(Patch(exe, c.gameExeVersion, s));
            // Patching overwrites in place, so the length stays the same even when the file ends
            // exactly at the last block.
            EXPECT_EQ(ReadAll(exe).size(), c.length);
        }
    }
}

namespace {

// The game folder after a whole run of PatternSettings(version) over it.
struct RunResult {
    Bytes exe, wad, save;
    std::vector<std::string> shown;
};

// Reads the three files back after the run. The exe is GP4.exe of the fake game, even if pathBox
// names another executable; the caller then has to read that one itself. An exception from the run
// passes through.
RunResult RunPatch(FakeGame& game, const TeamSettings& s, const std::string& pathBox) {
    RecordingSink messages;
    ApplyTeamSettings(pathBox, "alpha.car", s, messages);
    return {ReadAll(game.exe), ReadAll(game.wad), ReadAll(game.save), messages.shown};
}

}  // namespace

TEST(ApplyTeamSettings, WritesEveryGameFileAndEndsWithTheFinalMessage) {
    for (std::uint8_t version : {std::uint8_t{102}, std::uint8_t{0}}) {
        SCOPED_TRACE(int(version));
        FakeGame game(version);
        TeamSettings s = PatternSettings(2);
        // A tyre type of 1 for every team makes the brand michelin and gives the save the
        // half-word 0x0334, stored twice in one 32-bit value.
        s.TyreTypes.fill(1);
        const RunResult r = RunPatch(game, s, game.ExeText());
        const OffsetSet& set = version == 102 ? kSet102 : kBaseSet;
        Bytes exe = AfterWholeWrite(game.exeBytes, set, s);
        // The brand field is 16 bytes, here eight letters and eight zeros. It is put on top of the
        // whole-write image because a separate step writes it, into the same file in this case.
        Put(exe, version == 102 ? 2374416 : 2352536, ByteWriter().Raw(test_support::ToBytes("michelin")).Repeat(8, 0).bytes());
        EXPECT_TRUE(SameBytes(exe, r.exe));
        EXPECT_TRUE(SameBytes(test_support::WithTyreRecords(game.wadBytes, game.meshDataOffset, s), r.wad));
        EXPECT_EQ(platform::LoadU32LE(&r.save[96932]), 0x03340334u);
        EXPECT_EQ(r.shown, std::vector<std::string>{"Datas from alpha.car have been successfully installed."});
    }
}

// The final box may stay open for long; the game folder is free by then.
TEST(ApplyTeamSettings, TheFinalMessageComesOnceTheGameFolderIsFreeAgain) {
    struct FolderProbe : platform::MessageSink {
        std::filesystem::path folder;
        std::vector<bool> freeAtEachMessage;
        void Show(const std::string&) override {
            try {
                // The result is not kept, so the probe does not hold the folder beyond this
                // statement and cannot get in the way of the run.
                platform::FolderLock::Take(folder, "looking");
                freeAtEachMessage.push_back(true);
            } catch (const platform::FolderBusy&) {
                freeAtEachMessage.push_back(false);
            }
        }
    } probe;
    FakeGame game(102);
    probe.folder = game.folder.path();
    ApplyTeamSettings(game.ExeText(), "alpha.car", PatternSettings(2), probe);
    // Comparing the whole vector also requires that exactly one message was shown.
    EXPECT_EQ(probe.freeAtEachMessage, std::vector<bool>{true});
}

// The run puts right what an interrupted run left as every run does: a
// backup's second name left beside cars.wad becomes its backup only when it
// is an archive.
TEST(ApplyTeamSettings, WhatAnInterruptedRunLeftIsPutRightAsByEveryRun) {
    FakeGame game(102);
    // Four letters of text cannot pass for an archive, so this file must be moved aside and not
    // renamed to cars.wad.bak.
    const auto left = game.folder.Write("cars.wad.bak.new", "junk");
    const RunResult r = RunPatch(game, PatternSettings(2), game.ExeText());
    EXPECT_FALSE(std::filesystem::exists(game.folder / "cars.wad.bak"));
    EXPECT_EQ(ReadAll(game.folder / "cars.wad.bak.new.set-aside"), test_support::ToBytes("junk"));
    // Stops the test here on a wrong count, since the lines below index both messages. The notice
    // about the moved file has to come before the final one.
    ASSERT_EQ(r.shown.size(), 2u);
    EXPECT_TRUE(r.shown[0].starts_with("Moved " + left.string() +
                                       " aside as cars.wad.bak.new.set-aside: it is no WAD archive whose directory fits it"))
        << r.shown[0];
    EXPECT_EQ(r.shown[1], "Datas from alpha.car have been successfully installed.");
}

TEST(ApplyTeamSettings, PathsWithSlashesOrWithoutAnyFolderFindTheGameFiles) {
    FakeGame game(102);
    const TeamSettings s = PatternSettings(0);
    struct Case {
        const char* what;
        std::string pathBox;
        bool inGameFolder;
    } cases[] = {
        {"slashes", game.folder.path().generic_string() + "/GP4.exe", false},
        {"backslashes and other case", game.folder.path().string() + "\\gp4.EXE", false},
        {"bare name in the current folder", "GP4.exe", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test_support::WorkingFolder> here;
        // Only the bare name needs the game folder as current folder. The optional lives inside
        // the loop, so its effect does not reach into the next case.
        if (c.inGameFolder) here.emplace(game.folder.path());
        const RunResult r = RunPatch(game, s, c.pathBox);
        EXPECT_EQ(r.shown, std::vector<std::string>{"Datas from alpha.car have been successfully installed."});
        // The tyre position of the first team takes 12 bytes from 84 after the start of the mesh
        // data. Finding them shows that cars.wad was located from the path text, and the save
        // value below shows the same for the save.
        EXPECT_EQ(Bytes(r.wad.begin() + game.meshDataOffset + 84, r.wad.begin() + game.meshDataOffset + 96),
                  B(s.TyrePositions[0]));
        EXPECT_EQ(platform::LoadU32LE(&r.save[96932]), 0x03350335u);
    }
}

// The path box decides which file takes the blocks, while the brand goes to GP4.exe in the same
// folder. Each file must therefore lack what the other one got.
TEST(ApplyTeamSettings, AnotherExecutableTakesTheBlocksAndGP4ExeTheBrand) {
    FakeGame game(102);
    const Bytes other = fixtures::FakeExecutable(102);
    const auto otherPath = game.folder.Write("GP4 modded.exe", other);
    const TeamSettings s = PatternSettings(0);
    const RunResult r = RunPatch(game, s, otherPath.string());
    EXPECT_TRUE(SameBytes(AfterWholeWrite(other, kSet102, s), ReadAll(otherPath)));
    Bytes gp4 = game.exeBytes;
    // PatternSettings does not set the tyre types, and their default gives bridgestone: eleven
    // letters and five zeros for the 16-byte field.
    Put(gp4, 2374416, ByteWriter().Raw(test_support::ToBytes("bridgestone")).Repeat(5, 0).bytes());
    EXPECT_TRUE(SameBytes(gp4, r.exe));
}

// A run that fails writes nothing anywhere, wherever it fails; the
// messages of the steps planned before the failure still come.
TEST(ApplyTeamSettings, FailuresEndTheRunWithoutTheFinalMessageAndChangeNothing) {
    const std::string noMesh = std::string(patcher::kCollisionMeshNotFoundMessage);
    struct Case {
        const char* what;
        std::function<std::string(FakeGame&)> arrange;  // returns the path box text
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"missing executable", [](FakeGame& g) { return (g.folder / "none.exe").string(); }, {}},
        {"empty path box", [](FakeGame&) { return std::string(); }, {}},
        {"executable too short",
         [](FakeGame& g) {
             // 120 bytes below the 2596120 that the 102 set needs.
             g.exeBytes.resize(2596000);
             g.folder.Write("GP4.exe", g.exeBytes);
             return g.ExeText();
         },
         {}},
        {"GP4.exe beside another executable too short for its brand",
         [](FakeGame& g) {
             // The brand field starts at 2374416, so only 4 of its 16 bytes are left. The other
             // executable is complete, which puts the failure in the brand step and not in the
             // blocks.
             g.exeBytes.resize(2374420);
             g.folder.Write("GP4.exe", g.exeBytes);
             return g.folder.Write("other.exe", fixtures::FakeExecutable(102)).string();
         },
         {}},
        {"missing cars.wad",
         [](FakeGame& g) {
             std::filesystem::remove(g.wad);
             return g.ExeText();
         },
         {}},
        {"missing GP4.exe beside another executable, found only for the brand",
         [](FakeGame& g) {
             std::filesystem::remove(g.exe);
             return g.folder.Write("other.exe", fixtures::FakeExecutable(102)).string();
         },
         {}},
        {"no collision mesh, then GP4.exe no executable for the brand",
         [](FakeGame& g) {
             // This archive has no collision mesh, which gives a message but does not end the run.
             // The error comes later from GP4.exe, which is long enough at 2700000 bytes but holds
             // only pattern bytes.
             g.folder.Write("cars.wad", fixtures::MakeWad({{"car_wheels.tex", fixtures::Pattern(40, 2)}}));
             g.folder.Write("GP4.exe", fixtures::Pattern(2700000, 9));
             return g.folder.Write("other.exe", fixtures::FakeExecutable(102)).string();
         },
         {noMesh}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGame game(102);
        const std::string pathBox = c.arrange(game);
        // Taken after arrange, so the damage done on purpose is part of the state that must
        // survive the run.
        const auto before = test_support::ReadTree(game.folder.path());
        RecordingSink messages;
        try {
            ApplyTeamSettings(pathBox, "alpha.car", PatternSettings(0), messages);
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            // The text names a file before its colon, even for an empty path box.
            const std::string text = e.what();
            // Both checks are needed: npos is greater than 0 as well, so this one alone would
            // accept a text without a colon.
            EXPECT_GT(text.find(": "), 0u) << text;
            EXPECT_NE(text.find(": "), std::string::npos) << text;
        }
        EXPECT_EQ(messages.shown, c.shown);
        EXPECT_EQ(test_support::ReadTree(game.folder.path()), before);
    }
}

// A selective write runs the tyre step only for a CarItemList holding 4;
// the save and brand step runs either way.
TEST(ApplyTeamSettings, SelectiveWritePatchesCarsWadOnlyForTyrePositions) {
    for (const bool tyres : {false, true}) {
        SCOPED_TRACE(tyres ? "CarItemList holds 4" : "nothing listed");
        FakeGame game(102);
        TeamSettings s = PatternSettings(3);
        // The first team has type 0 and the eleventh type 7, which the save checks below use. The
        // mixture leads to the brand mclaren.
        s.TyreTypes = {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 7};
        if (tyres)
            s.Carried.CarItemList.Items = {4};
        else
            std::filesystem::remove(game.wad);  // not even opened
        RecordingSink messages;
        ApplyTeamSettings(game.ExeText(), "alpha.car", s, messages);
        Bytes exe = game.exeBytes;
        // Nothing else in the executable may change: item 4 concerns cars.wad only, and the other
        // lists are empty.
        Put(exe, 2374416, ByteWriter().Raw(test_support::ToBytes("mclaren")).Repeat(9, 0).bytes());
        EXPECT_TRUE(SameBytes(exe, ReadAll(game.exe)));
        if (tyres) {
            EXPECT_TRUE(
                SameBytes(test_support::WithTyreRecords(game.wadBytes, game.meshDataOffset, s), ReadAll(game.wad)));
        }
        const Bytes save = ReadAll(game.save);
        EXPECT_EQ(platform::LoadU32LE(&save[96932]), 0x03350335u);
        // Each team has 4 bytes in the save, so the eleventh is at 96932 + 40 = 96972. Its type 7
        // gives 0x0334, as type 1 does, while type 0 of the first team gives 0x0335.
        EXPECT_EQ(platform::LoadU32LE(&save[96932 + 4 * 10]), 0x03340334u);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Datas from alpha.car have been successfully installed."});
    }
}
