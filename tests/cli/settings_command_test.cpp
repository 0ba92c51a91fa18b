// gp4mod car show and save check/fix, run through the program.

#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "fixtures/settings_file.h"
#include "fixtures/wad_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixtures::ByteWriter;
using fixtures::FixedSettingsFile;
using fixtures::HeaderMasks;
using fixtures::PutU16;
using fixtures::PutU32;
using fixtures::VersionedHeader;
using test_support::Bytes;
using test_support::Gp4modRun;
using test_support::ReadAll;
using test_support::RunGp4mod;
using test_support::TempFolder;
using test_support::ToBytes;

namespace {

// Plain substring search. Callers put a newline before the text so that a row is matched from its
// first column; such text cannot match the first line of the output.
bool Holds(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

}  // namespace

// Runs car show on one file per length. Cameras 1 and 2 get the same stored numbers, so the rows
// show what loading does to camera 1 alone: 300 becomes 610 there and 600 for camera 2, while the
// other two numbers are just doubled.
TEST(CarShowCommand, FixedLayoutsShowCamerasAsLoadedAndAsStored) {
    struct Case {
        std::size_t length;
        std::string layout;
        bool carriesDashAndCockpit;
    };
    const Case cases[] = {
        {556, "Layout: fixed layout (not 580 bytes long)\n", false},
        {580, "Layout: fixed layout of 580 bytes\n", true},
        {600, "Layout: fixed layout (not 580 bytes long)\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes file = FixedSettingsFile(c.length, 7);
        // A camera record is 20 bytes, three 16-bit numbers and 14 further bytes, so camera 1
        // starts at 0 and camera 2 at 20. Twelve of them end at 240, where the chase cameras
        // begin.
        for (std::size_t camera : {0, 1}) {
            PutU16(file, 20 * camera, 100);
            PutU16(file, 20 * camera + 2, 200);
            PutU16(file, 20 * camera + 4, 300);
        }
        // 0x8001 is 32769; doubled it is 65538, of which 16 bits keep 2. The 5 beside it doubles
        // to 10, so the row reads 2 10.
        PutU16(file, 240, 0x8001);  // doubled, the top bit is lost
        PutU16(file, 242, 5);
        // Tyre types are 32-bit numbers from byte 512, so team 2's stands at 516. Eleven teams
        // take 44 bytes and end at 556, the shortest length here.
        PutU32(file, 512 + 4, 1);  // team 2's tyre type
        // Six 32-bit numbers from 556 fill the file to 580 exactly. The 600-byte file has bytes
        // there too, but it must not show them as a dash board or steering wheel.
        if (c.length == 580)
            for (std::size_t i = 0; i < 6; ++i) PutU32(file, 556 + 4 * i, static_cast<std::uint32_t>(i + 1));
        TempFolder folder;
        folder.Write("team.car", file);
        auto run = RunGp4mod(folder.path(), {"car", "show", "team.car"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with("Settings: team.car\n" + c.layout +
                                        "Cameras (loaded, as stored, the 14 further bytes):\n"))
            << run.out;
        EXPECT_TRUE(Holds(run.out, "\n   1: 200 400 610  stored 100 200 300  ")) << run.out;
        EXPECT_TRUE(Holds(run.out, "\n   2: 200 400 600  stored 100 200 300  ")) << run.out;
        EXPECT_TRUE(Holds(run.out, "\n  12: ")) << run.out;
        EXPECT_TRUE(Holds(run.out, "\nChase cameras: 2 10  stored 32769 5\n")) << run.out;
        EXPECT_TRUE(Holds(run.out, "\n  team  2: 1 (michelin)\n")) << run.out;
        EXPECT_TRUE(Holds(run.out, "\n  team 11: ")) << run.out;
        EXPECT_TRUE(Holds(run.out, "\n  wheel 4: ")) << run.out;
        EXPECT_FALSE(Holds(run.out, "List:")) << run.out;
        EXPECT_EQ(Holds(run.out, "\nDash board: 1 2 3\nCockpit steering wheel: 4 5 6\n"), c.carriesDashAndCockpit)
            << run.out;
    }
}

// Bit n of a mask stands for number n + 1, and the lists run from the highest down: 0x13 has bits
// 4, 1 and 0 and gives "5 2 1". The data blocks follow in that same order, while the rows shown
// are sorted upwards, so a reader that took the blocks in rising order would swap the cameras.
TEST(CarShowCommand, VersionedFilesShowTheirListsAndOnlyWhatTheyCarry) {
    HeaderMasks masks;
    masks.camera = 0x3;      // cameras 2, 1
    masks.tCam = 0x13;       // teams 5, 2, 1
    masks.tyreType = 0x2;    // team 2
    masks.carItem = 0x19;    // item 5 (nothing), 4, 1
    // Bits 4 and 2, so the list reads 5 3, but the names are numbered 1 and 2 by their place in
    // the file, not by their bits.
    masks.teamName = 0x14;   // two names
    ByteWriter w;
    w.Raw(VersionedHeader(4, masks));
    w.U16(10).U16(20).U16(30).Repeat(14, 0);  // camera 2
    w.U16(1).U16(2).U16(3).Repeat(14, 0xAB);  // camera 1
    w.U16(7).U16(0xFFFF);                     // chase cameras
    w.Repeat(4, 5).Repeat(4, 2).Repeat(4, 1);  // t-cams of teams 5, 2, 1
    w.U32(2);                                  // team 2's tyre type
    w.Repeat(48, 0x0C);                        // tyre positions
    // The length 5 keeps the text behind the NUL, which a plain C string would lose. The name
    // shown skips the NUL and sets letters after the first in lower case: "AB\0CD" gives "Abcd".
    w.Raw(fixtures::NameField("ALPHA TEAM")).Raw(fixtures::NameField(std::string("AB\0CD", 5)));
    TempFolder folder;
    folder.Write("team.car", w.bytes());

    const std::string wheel = "0C 0C 0C 0C 0C 0C 0C 0C 0C 0C 0C 0C";
    const std::string text =
        "Settings: team.car\n"
        "Layout: versioned layout, version 4\n"
        "CameraList: 2 1\n"
        "TCamList: 5 2 1\n"
        "HelmetList: (empty)\n"
        "ExternalWheelList: (empty)\n"
        "ArmColorList: (empty)\n"
        "RimColorList: (empty)\n"
        "TyreTypeList: 2\n"
        "CarItemList: 5 4 1\n"
        "TeamNameList: 5 3\n"
        "Cameras (loaded, as stored, the 14 further bytes):\n"
        "   1: 2 4 16  stored 1 2 3  AB AB AB AB AB AB AB AB AB AB AB AB AB AB\n"
        "   2: 20 40 60  stored 10 20 30  00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
        "Chase cameras: 14 65534  stored 7 65535\n"
        "T-cam positions:\n"
        "  team  1: 01 01 01 01\n"
        "  team  2: 02 02 02 02\n"
        "  team  5: 05 05 05 05\n"
        "Tyre types:\n"
        "  team  2: 2 (mclaren)\n"
        "Tyre positions:\n"
        "  wheel 1: " + wheel + "\n  wheel 2: " + wheel + "\n  wheel 3: " + wheel + "\n  wheel 4: " + wheel +
        "\n"
        "Team names:\n"
        "   1: Alpha team\n"
        "   2: Abcd\n";
    EXPECT_EQ(RunGp4mod(folder.path(), {"car", "show", "team.car"}), (Gp4modRun{0, text, ""}));

    auto json = RunGp4mod(folder.path(), {"car", "show", "--json", "team.car"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(Holds(json.out, R"("chaseCameras": {
    "loaded": [
      14,
      65534
    ],
    "stored": [
      7,
      65535
    ]
  },)")) << json.out;
    EXPECT_TRUE(Holds(json.out, R"("teamNames": [
    "Alpha team",
    "Abcd"
  ])")) << json.out;
    // Unlike the text, the JSON keeps a section without data, as an empty array.
    EXPECT_TRUE(Holds(json.out, R"("helmetPositions": [],)")) << json.out;
}

// A mask can name team 12 (0x800 is bit 11), and the file then carries its four bytes, but the
// T-cam section shows no row for it. Those bytes still have to be passed over: team 12 comes
// first, and a reader that did not step past it would give team 1 the values 12 12 12 12.
TEST(CarShowCommand, ATwelfthTeamIsListedButHasNoValues) {
    HeaderMasks masks;
    masks.camera = 0x800;  // camera 12
    masks.tCam = 0x801;    // teams 12 and 1
    ByteWriter w;
    w.Raw(VersionedHeader(3, masks));
    w.U16(50).U16(60).U16(70).Repeat(14, 0);
    w.Repeat(4, 0x12).Repeat(4, 0x01);
    TempFolder folder;
    folder.Write("team.car", w.bytes());
    auto run = RunGp4mod(folder.path(), {"car", "show", "team.car"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Holds(run.out, "\nTCamList: 12 1\n")) << run.out;
    EXPECT_TRUE(Holds(run.out, "\n  12: 100 120 140  stored 50 60 70  ")) << run.out;
    EXPECT_TRUE(Holds(run.out, "T-cam positions:\n  team  1: 01 01 01 01\n")) << run.out;
    EXPECT_FALSE(Holds(run.out, "team 12")) << run.out;
}

// Three ways of ending too early must give one and the same message, with nothing on stdout, so no
// half of a listing is printed before the damage is met.
TEST(CarShowCommand, DamagedOrMissingFilesFailNamingTheFile) {
    HeaderMasks masks;
    masks.camera = 0x3;
    ByteWriter cutBlock;
    // Mask 0x3 promises two cameras of 20 bytes, 40 together; the 30 here hold the first and half
    // of the second.
    cutBlock.Raw(VersionedHeader(3, masks)).Repeat(30, 1);
    struct Case {
        const char* label;
        Bytes file;
    };
    const Case cases[] = {
        {"a fixed layout of 555 bytes", FixedSettingsFile(555, 3)},
        {"a header cut short", ToBytes(std::string("\x04\x00\x01", 3))},
        {"a camera block cut short", cutBlock.bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.Write("team.car", c.file);
        EXPECT_EQ(RunGp4mod(folder.path(), {"car", "show", "team.car"}),
                  (Gp4modRun{1, "", "gp4mod: team.car: read past the end of the file\n"}));
    }
    TempFolder folder;
    EXPECT_EQ(RunGp4mod(folder.path(), {"car", "show", "gone.car"}),
              (Gp4modRun{1, "", "gp4mod: gone.car: file not found\n"}));
}

// The worked examples are files far shorter than a save: check reads them,
// fix leaves them alone, as it does an archive handed to it by mistake.
TEST(SaveCommand, CheckFollowsTheWorkedExamplesAndFixRenewsOnlyWhatCanBeASave) {
    struct Case {
        Bytes save;
        Bytes checksum;
        std::string fixRefusal;  // when it is not for being too short
    };
    // The checksum is given as stored, low byte first: 8B 81 18 A0 is 0xA018818B, whose low half
    // is the sum and high half the rotating value. In the first three cases the sum comes to
    // 0x8065 plus the bytes before the last four: "abc" adds 0x126 and gives 0x818B, and six zeros
    // leave 0x8065.
    const Case cases[] = {
        {ToBytes(std::string("abc\0\0\0\0", 7)), {0x8B, 0x81, 0x18, 0xA0}, ""},
        {Bytes(10, 0), {0x65, 0x80, 0x65, 0x84}, ""},
        {{1, 2, 3, 4, 9, 9, 9, 9}, {0x6F, 0x80, 0x01, 0x87}, ""},
        {fixtures::MakeWad({{"car_collision_mesh.ct", fixtures::Pattern(300, 1)}}), {},
         "is a WAD archive of 1 entry, not a game save"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.save.size());
        TempFolder folder;
        folder.Write("s.sav", c.save);
        const std::string tooShort = "it is too short for a GP4 save (" + std::to_string(c.save.size()) +
                                     " bytes, at least 96980 needed)";
        const auto before = RunGp4mod(folder.path(), {"save", "check", "s.sav"});
        EXPECT_EQ(before.status, 1);
        EXPECT_EQ(before.err, "gp4mod: s.sav: the stored checksum is not the one its content gives; " + tooShort +
                                  ", so gp4mod save fix leaves it alone\n");
        // check says "it is too short", while fix puts the file name before the verb, so substr(3)
        // drops "it ". The archive is refused as a WAD instead, though at 440 bytes it is too
        // short as well.
        const std::string refusal = c.fixRefusal.empty() ? tooShort.substr(3) : c.fixRefusal;
        EXPECT_EQ(RunGp4mod(folder.path(), {"save", "fix", "s.sav"}),
                  (Gp4modRun{1, "", "gp4mod: s.sav: " + refusal + "; nothing was written\n"}));
        EXPECT_EQ(ReadAll(folder / "s.sav"), c.save);
        EXPECT_EQ(test_support::ListFolder(folder.path()), std::vector<std::string>{"s.sav"});

        if (c.checksum.empty()) continue;
        Bytes sealed = c.save;
        std::copy(c.checksum.begin(), c.checksum.end(), sealed.end() - 4);
        folder.Write("s.sav", sealed);
        const auto checked = RunGp4mod(folder.path(), {"save", "check", "s.sav"});
        EXPECT_EQ(checked.status, 0) << checked.err;
        EXPECT_TRUE(checked.out.ends_with("s.sav: the checksum is right\n")) << checked.out;
    }

    TempFolder folder;
    folder.Write("s.sav", ToBytes(std::string("abc\0\0\0\0", 7)));
    // The same content with a stored checksum of zeros: the four bytes 8B 81 18 A0 of the first
    // case appear here as one number.
    EXPECT_EQ(RunGp4mod(folder.path(), {"save", "check", "s.sav"}).out,
              "Stored checksum:   0x00000000 (sum 0x0000, rotating value 0x0000)\n"
              "Computed checksum: 0xA018818B (sum 0x818B, rotating value 0xA018)\n");

    const Bytes save = fixtures::FakeSave();
    folder.Write("f1gstate.sav", save);
    const auto before = RunGp4mod(folder.path(), {"save", "check", "f1gstate.sav"});
    EXPECT_EQ(before.status, 1);
    EXPECT_EQ(before.err, "gp4mod: f1gstate.sav: the stored checksum is not the one its content gives; gp4mod "
                          "save fix renews it\n");
    const auto fixed = RunGp4mod(folder.path(), {"save", "fix", "f1gstate.sav"});
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    const Bytes after = ReadAll(folder / "f1gstate.sav");
    ASSERT_EQ(after.size(), save.size());
    // Fix may touch the last four bytes alone. That they are now right is left to the check run
    // below.
    EXPECT_TRUE(std::equal(save.begin(), save.end() - 4, after.begin()));
    EXPECT_EQ(test_support::ListFolder(folder.path()), (std::vector<std::string>{"f1gstate.sav", "s.sav"}));
    const auto checked = RunGp4mod(folder.path(), {"save", "check", "f1gstate.sav"});
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_TRUE(checked.out.ends_with("f1gstate.sav: the checksum is right\n")) << checked.out;
    const auto again = RunGp4mod(folder.path(), {"save", "fix", "f1gstate.sav"});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(Holds(again.out, "is right already; nothing written")) << again.out;
    EXPECT_EQ(ReadAll(folder / "f1gstate.sav"), after);
}

// The shortest save there is: its tyre codes and checksum end at byte
// 96,980. One byte less is no save, and fix leaves it alone.
TEST(SaveCommand, FixRenewsASaveOfTheShortestLengthAndLeavesOneByteLessAlone) {
    struct Case {
        std::size_t length;
        bool renewed;
    };
    for (const Case c : {Case{96'979, false}, Case{96'980, true}}) {
        SCOPED_TRACE(c.length);
        TempFolder folder;
        const Bytes save = fixtures::FakeSave(c.length);
        folder.Write("f1gstate.sav", save);
        const auto check = RunGp4mod(folder.path(), {"save", "check", "f1gstate.sav"});
        EXPECT_EQ(check.status, 1);
        // Both lengths fail the check, since the fixture's stored checksum does not match; they
        // differ in whether the message offers the fix.
        EXPECT_EQ(Holds(check.err, "gp4mod save fix renews it"), c.renewed) << check.err;
        const auto fixed = RunGp4mod(folder.path(), {"save", "fix", "f1gstate.sav"});
        EXPECT_EQ(fixed.status, c.renewed ? 0 : 1) << fixed.err;
        const Bytes after = ReadAll(folder / "f1gstate.sav");
        ASSERT_EQ(after.size(), save.size());
        EXPECT_EQ(after == save, !c.renewed);
        EXPECT_TRUE(std::equal(save.begin(), save.end() - 4, after.begin()));
    }
}

// Four bytes would be checksum without content, so five is the least that passes this first test.
// Faults in the file exit with 1, and a command line without a file, a usage error, with 2.
TEST(SaveCommand, ShortOrMissingSavesFailAndStayAsTheyAre) {
    for (const char* command : {"check", "fix"}) {
        SCOPED_TRACE(command);
        TempFolder folder;
        folder.Write("s.sav", "abcd");
        EXPECT_EQ(RunGp4mod(folder.path(), {"save", command, "s.sav"}),
                  (Gp4modRun{1, "", "gp4mod: s.sav: is too short to hold a checksum (4 bytes, at least 5 needed)\n"}));
        EXPECT_EQ(ReadAll(folder / "s.sav"), ToBytes("abcd"));
        EXPECT_EQ(RunGp4mod(folder.path(), {"save", command, "gone.sav"}),
                  (Gp4modRun{1, "", "gp4mod: gone.sav: file not found\n"}));
        EXPECT_EQ(test_support::ListFolder(folder.path()), std::vector<std::string>{"s.sav"});
        EXPECT_EQ(RunGp4mod(folder.path(), {"save", command}).status, 2);
    }
}
