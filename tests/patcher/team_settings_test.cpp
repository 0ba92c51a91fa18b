/*
 * Checks how settings files are read into the team model, in a fixed layout and in a versioned one
 * where header masks say which blocks follow. Files are built byte by byte, loaded from a
 * temporary folder and compared field by field. Many tests load over a model already filled with
 * marker values, because a load replaces only what its file carries and the rest must survive. The
 * versioned tests also depend on order: masks become lists, and the lists decide how many elements
 * each block holds and where they go.
 */
#include "fixtures/bytes.h"
#include "fixtures/settings_file.h"
#include "patcher/team_settings.h"
#include "platform/file_error.h"
#include "platform/le_fields.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::string_literals;
using fixtures::ByteWriter;
using fixtures::HeaderMasks;
using fixtures::NameField;
using fixtures::VersionedHeader;
using patcher::DecodeMask;
using patcher::LoadTeamSettings;
using patcher::TeamSettings;
using test_support::Bytes;
using test_support::RecordingSink;
using test_support::TempFolder;

namespace {

// Joins the elements in index order without gaps, so a whole member can be compared with one slice
// of the file.
template <std::size_t N, std::size_t M>
Bytes Flatten(const std::array<std::array<std::uint8_t, N>, M>& elements) {
    Bytes out;
    for (const auto& e : elements) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// Does the same for 32-bit members. The cast lets signed tyre types through with their bits
// unchanged.
template <typename T, std::size_t M>
Bytes FlattenU32(const std::array<T, M>& values) {
    ByteWriter w;
    for (auto v : values) w.U32(static_cast<std::uint32_t>(v));
    return w.bytes();
}

// The range is not checked here: offset + size must stay within the bytes, or the iterators run
// past the end.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t size) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// A model as an earlier load left it: every byte 0xEE, lists and masks set.
TeamSettings EarlierLoad() {
    // The marker 0xEE makes a field that a load left alone differ from one it set to zero. A model
    // with default values could not show that.
    TeamSettings s;
    for (auto& c : s.Cameras) {
        c.Values = {0xEEEE, 0xEEEE, 0xEEEE};
        c.Rest.fill(0xEE);
    }
    s.ChaseCamera1 = s.ChaseCamera2 = 0xEEEE;
    for (auto& e : s.TCamPositions) e.fill(0xEE);
    for (auto& e : s.HelmetPositions) e.fill(0xEE);
    for (auto& e : s.ArmColors) e.fill(0xEE);
    for (auto& e : s.RimColors) e.fill(0xEE);
    for (auto& e : s.TyrePositions) e.fill(0xEE);
    for (auto& e : s.ExternalWheelPositions) e.fill(0xEE);
    s.TyreTypes.fill(static_cast<std::int32_t>(0xEEEEEEEE));
    s.DashBoard.fill(0xEEEEEEEE);
    s.CockpitWheel.fill(0xEEEEEEEE);
    s.TeamNames.fill("earlier");
    s.Version = 4;
    // Mask 6 is 4 + 2, which stands for numbers 3 and 2, so these masks agree with the lists set
    // below. Tests that need them to disagree change the mask afterwards.
    s.CameraMask = s.ExternalWheelMask = s.TeamNameMask = 6;
    s.Carried.CameraList.Items = {3, 2};
    s.Carried.ExternalWheelList.Items = {3, 2};
    s.Carried.TeamNameList.Items = {3, 2};
    return s;
}

// What one load needs around it. The messages stay available afterwards, so a test can check that
// nothing was shown.
struct Loaded {
    TempFolder folder;
    RecordingSink messages;
};

// Writes the bytes first and then loads them by full path, passing 1 as the number of listed
// files; with 0 the loader only shows a message. Errors pass through to the caller.
void Load(TeamSettings& s, Loaded& at, const Bytes& file, const std::string& name = "team.car") {
    at.folder.Write(name, file);
    LoadTeamSettings(s, (at.folder / name).string(), 1, at.messages);
}

}  // namespace

// Number n weighs 2 to the power n - 1, so 20 = 16 + 4 gives 5 and 3. The value 4096 has none of
// the twelve low bits set, yet it lists all twelve. Taking weights off from 2048 down explains it:
// 4096 - 2048 leaves 2048, then 1024 comes off, and so on to the last. Testing single bits would
// return an empty list there.
TEST(DecodeMask, ListsNumbersByWeightFromTwelveDown) {
    const std::vector<std::uint16_t> all{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    struct Case {
        std::uint16_t mask;
        std::vector<std::uint16_t> numbers;
    } cases[] = {
        {0, {}}, {1, {1}}, {5, {3, 1}}, {9, {4, 1}}, {20, {5, 3}}, {2048, {12}}, {2049, {12, 1}},
        {4095, all}, {4096, all}, {65535, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(DecodeMask(c.mask), c.numbers);
    }
}

TEST(StripNulls, RemovesEveryNulAndKeepsTheOrder) {
    // The s suffix keeps the NULs inside the literals, which would otherwise end at the first one.
    // Characters after a NUL are kept, so this joins the pieces and does not cut the text: "ct",
    // NUL, "xy" becomes "ctxy".
    struct Case {
        std::string text, expected;
    } cases[] = {{"", ""}, {"abc", "abc"}, {"\0a\0\0bc\0"s, "abc"}, {"\0\0\0"s, ""}, {"car_collision_mesh.ct\0xy"s, "car_collision_mesh.ctxy"}};
    for (const auto& c : cases) EXPECT_EQ(patcher::StripNulls(c.text), c.expected);
}

// Every field of the fixed layout lands where the file holds it; the two
// trailing items only from a file of exactly 580 bytes.
TEST(LoadTeamSettingsFixed, ReadsEveryFieldByLengthOfFile) {
    struct Field {
        const char* name;
        std::size_t offset, size;
        std::function<Bytes(const TeamSettings&)> get;
    };
    // The entries follow each other without gaps: twelve cameras of 20 bytes and two chase values
    // end at 244, and from there each offset plus its size is the next offset, up to 512 + 44 =
    // 556.
    const std::vector<Field> fields = {
        {"TCamPositions", 244, 44, [](const TeamSettings& s) { return Flatten(s.TCamPositions); }},
        {"HelmetPositions", 288, 88, [](const TeamSettings& s) { return Flatten(s.HelmetPositions); }},
        {"ArmColors", 376, 44, [](const TeamSettings& s) { return Flatten(s.ArmColors); }},
        {"RimColors", 420, 44, [](const TeamSettings& s) { return Flatten(s.RimColors); }},
        {"TyrePositions", 464, 48, [](const TeamSettings& s) { return Flatten(s.TyrePositions); }},
        {"TyreTypes", 512, 44, [](const TeamSettings& s) { return FlattenU32(s.TyreTypes); }},
    };
    // 556 is the shortest complete file. Only 580, which is 556 + 12 + 12, counts as version 2; at
    // 579, 581 and 600 the bytes after 556 are ignored and the version is 0.
    struct Case {
        std::size_t length;
        std::uint16_t version;
    } cases[] = {{556, 0}, {580, 2}, {600, 0}, {579, 0}, {581, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const Bytes file = fixtures::FixedSettingsFile(c.length, static_cast<std::uint32_t>(c.length));
        TeamSettings s = EarlierLoad();
        // The copy has to be taken before the load, as it is the reference for the fields the file
        // does not carry.
        const TeamSettings before = s;
        Loaded at;
        Load(s, at, file);
        EXPECT_EQ(s.Version, c.version);
        for (const auto& f : fields) EXPECT_EQ(f.get(s), Slice(file, f.offset, f.size)) << f.name;
        // A camera is three 16-bit values followed by 14 bytes taken over unchanged. The values
        // are doubled, and the third value of the first camera then gets 10 more. The casts wrap
        // the expected results to 16 bits.
        for (std::size_t i = 0; i < 12; ++i) {
            const auto& camera = s.Cameras[i];
            const std::uint8_t* raw = &file[20 * i];
            const int plus = i == 0 ? 10 : 0;
            EXPECT_EQ(camera.Values[0], std::uint16_t(platform::LoadU16LE(raw) * 2)) << i;
            EXPECT_EQ(camera.Values[1], std::uint16_t(platform::LoadU16LE(raw + 2) * 2)) << i;
            EXPECT_EQ(camera.Values[2], std::uint16_t(platform::LoadU16LE(raw + 4) * 2 + plus)) << i;
            EXPECT_EQ(Bytes(camera.Rest.begin(), camera.Rest.end()), Slice(file, 20 * i + 6, 14)) << i;
        }
        EXPECT_EQ(s.ChaseCamera1, std::uint16_t(platform::LoadU16LE(&file[240]) * 2));
        EXPECT_EQ(s.ChaseCamera2, std::uint16_t(platform::LoadU16LE(&file[242]) * 2));
        if (c.version == 2) {
            EXPECT_EQ(FlattenU32(s.DashBoard), Slice(file, 556, 12));
            EXPECT_EQ(FlattenU32(s.CockpitWheel), Slice(file, 568, 12));
        } else {
            // The markers must still be there: a file of 581 bytes has bytes at these offsets, but
            // they must not be read as the two trailing items.
            EXPECT_EQ(s.DashBoard, before.DashBoard);
            EXPECT_EQ(s.CockpitWheel, before.CockpitWheel);
        }
        // What only versioned files carry is left as the earlier load left it.
        EXPECT_EQ(s.Carried.CameraList.Items, before.Carried.CameraList.Items);
        EXPECT_EQ(s.CameraMask, before.CameraMask);
        EXPECT_EQ(s.ExternalWheelPositions, before.ExternalWheelPositions);
        EXPECT_EQ(s.TeamNames, before.TeamNames);
        EXPECT_TRUE(at.messages.shown.empty());
    }
}

TEST(LoadTeamSettings, TransformsCamerasAndChaseValuesInBothLayouts) {
    const Bytes cameraRest = fixtures::Pattern(14, 77);
    // Six bytes of values and 14 of rest make the 20 bytes of one camera in either layout.
    auto camera = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        return ByteWriter().U16(a).U16(b).U16(c).Raw(cameraRest).bytes();
    };
    // Fixed: cameras 1 and 2 stored as 100, 200, 300; chase 0x8000 and 7.
    Bytes fixed(556, 0);
    fixtures::Put(fixed, 0, camera(100, 200, 300));
    fixtures::Put(fixed, 20, camera(100, 200, 300));
    // Doubling wraps at 16 bits: 0x8000 becomes 0, 0xFFFF becomes 0xFFFE, and 0xFFFB becomes
    // 0xFFF6.
    fixtures::Put(fixed, 40, camera(0x8000, 0xFFFF, 0xFFFB));
    fixtures::PutU16(fixed, 240, 0x8000);
    fixtures::PutU16(fixed, 242, 7);
    // Versioned: cameras 1 and 2 with the chase block, no other block.
    const Bytes versioned = ByteWriter()
                                .Raw(VersionedHeader(3, {.camera = 3, .carItem = 1}))
                                .Raw(camera(100, 200, 300))  // camera 2 comes first
                                .Raw(camera(100, 200, 300))
                                .U16(0x8000)
                                .U16(7)
                                .bytes();
    for (const Bytes* file : std::initializer_list<const Bytes*>{&fixed, &versioned}) {
        TeamSettings s;
        Loaded at;
        Load(s, at, *file);
        // 300 * 2 + 10 = 610, so the 10 is added after doubling. In the versioned file camera 1 is
        // the second record, which shows that the addition follows the camera's number and not its
        // place in the file.
        EXPECT_EQ(s.Cameras[0].Values, (std::array<std::uint16_t, 3>{200, 400, 610}));
        EXPECT_EQ(s.Cameras[1].Values, (std::array<std::uint16_t, 3>{200, 400, 600}));
        EXPECT_EQ(Bytes(s.Cameras[0].Rest.begin(), s.Cameras[0].Rest.end()), cameraRest);
        EXPECT_EQ(s.ChaseCamera1, 0);
        EXPECT_EQ(s.ChaseCamera2, 14);
        // The versioned file carries no camera 3, so only the fixed file can show the wrapped
        // values.
        if (file == &fixed) {
            EXPECT_EQ(s.Cameras[2].Values, (std::array<std::uint16_t, 3>{0, 0xFFFE, 0xFFF6}));
        }
    }
}

TEST(LoadTeamSettings, FirstValueThreeOrFourSelectsTheVersionedLayout) {
    for (std::uint16_t first : {3, 4}) {
        // 556 bytes would also be a complete fixed file, so only the first value can decide. The
        // masks after it are zero, and no block has to follow.
        Bytes file(556, 0);
        fixtures::PutU16(file, 0, first);
        TeamSettings s;
        Loaded at;
        Load(s, at, file);
        EXPECT_EQ(s.Version, first);
        // The fixed layout would turn the stored 0 into 0 * 2 + 10 = 10 here.
        EXPECT_EQ(s.Cameras[0].Values[2], 0) << "no fixed-layout transform ran";
    }
}

// Blocks follow the header in their fixed order, whatever the order of the
// numbers in the lists; item 5 and up carry nothing.
TEST(LoadTeamSettingsVersioned, ReadsBlocksInTheirFixedOrder) {
    // A patterned block shows a shift of even one byte, which a constant fill would hide.
    const Bytes tyres = fixtures::Pattern(48, 9);
    // Binary 10011 gives t-cams 5, 2 and 1, in that order in the file. The car items do not share
    // one block: item 1 comes first, while items 4, 3 and 2 follow the team blocks. A loader that
    // took them together would misread what comes after.
    const Bytes file = ByteWriter()
                           .Raw(VersionedHeader(4, {.tCam = 0b10011, .rimColor = 0b10000, .tyreType = 2,
                                                    .carItem = 0b11111, .externalWheel = 4, .teamName = 20}))
                           .U16(50).U16(60)                         // chase cameras (item 1)
                           .U32(0x05050505).U32(0x02020202).U32(0x01010101)  // t-cam 5, 2, 1
                           .Raw(Bytes(8, 0x33))                     // external wheel of team 3
                           .U32(0x55555555)                         // rim colour of team 5
                           .U32(2)                                  // tyre type of team 2
                           .Raw(tyres)                              // tyre positions (item 4)
                           .U32(31).U32(32).U32(33)                 // dash board (item 3)
                           .U32(21).U32(22).U32(23)                 // cockpit wheel (item 2)
                           .Raw(NameField("ALPHA")).Raw(NameField("BETA"))
                           .bytes();
    TeamSettings s = EarlierLoad();
    const TeamSettings before = s;
    Loaded at;
    Load(s, at, file);
    EXPECT_EQ(s.Version, 4);
    // Item 5 stays in the list although no bytes belong to it.
    EXPECT_EQ(s.Carried.CarItemList.Items, (std::vector<std::uint16_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(s.Carried.TCamList.Items, (std::vector<std::uint16_t>{5, 2, 1}));
    EXPECT_EQ(s.Carried.CameraList.Items, std::vector<std::uint16_t>{});
    EXPECT_EQ(s.ChaseCamera1, 100);
    EXPECT_EQ(s.ChaseCamera2, 120);
    // The elements were written with their team number in each byte, so a value in the wrong slot
    // names the team it came from.
    EXPECT_EQ(s.TCamPositions[4], (patcher::Bytes4{5, 5, 5, 5}));
    EXPECT_EQ(s.TCamPositions[1], (patcher::Bytes4{2, 2, 2, 2}));
    EXPECT_EQ(s.TCamPositions[0], (patcher::Bytes4{1, 1, 1, 1}));
    // Team 3 is not in the mask, so its slot keeps the marker while its neighbours change.
    EXPECT_EQ(s.TCamPositions[2], before.TCamPositions[2]);
    EXPECT_EQ(s.ExternalWheelPositions[2], (patcher::Bytes8{0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}));
    EXPECT_EQ(s.RimColors[4], (patcher::Bytes4{0x55, 0x55, 0x55, 0x55}));
    EXPECT_EQ(s.TyreTypes[1], 2);
    EXPECT_EQ(s.TyreTypes[0], before.TyreTypes[0]);
    EXPECT_EQ(Flatten(s.TyrePositions), tyres);
    EXPECT_EQ(s.DashBoard, (std::array<std::uint32_t, 3>{31, 32, 33}));
    EXPECT_EQ(s.CockpitWheel, (std::array<std::uint32_t, 3>{21, 22, 23}));
    // Mask 20 lists 5 and 3, but the names land in the first two slots: they are stored in the
    // order read, not by their number. The mask only sets how many names follow.
    EXPECT_EQ(s.TeamNames[0], "Alpha");
    EXPECT_EQ(s.TeamNames[1], "Beta");
    EXPECT_EQ(s.TeamNames[2], "earlier");
    // Untouched blocks keep the earlier load's data.
    EXPECT_EQ(s.Cameras, before.Cameras);
    EXPECT_EQ(s.HelmetPositions, before.HelmetPositions);
    EXPECT_EQ(s.ArmColors, before.ArmColors);
}

// Each mask of the header goes to its own list, although the external
// wheel mask stands eighth in the header and its list fourth in Carried. A
// version 3 header carries no last two masks: their lists are rebuilt from
// what an earlier load left. The lists are set before the first block is
// read, so they stay when the blocks are cut short.
TEST(LoadTeamSettingsVersioned, HeaderMasksGoToTheirListsBeforeTheBlocks) {
    using List = std::vector<std::uint16_t>;
    // One separate bit for each mask gives each list a different single number, so two masks read
    // in the wrong order cannot go unnoticed.
    const HeaderMasks masks{.camera = 1 << 0, .tCam = 1 << 1, .helmet = 1 << 2, .armColor = 1 << 3,
                            .rimColor = 1 << 4, .tyreType = 1 << 5, .carItem = 1 << 6, .externalWheel = 1 << 7,
                            .teamName = 1 << 8};
    for (std::uint16_t version : {4, 3}) {
        SCOPED_TRACE(version);
        TeamSettings s = EarlierLoad();
        // The mask and the list left behind disagree on purpose. Only a list rebuilt from the mask
        // can hold 10 and 9; one merely kept would still hold 3 and 2.
        s.ExternalWheelMask = 0x300;  // 10 and 9, while its list holds 3 and 2
        s.TeamNameMask = 0x400;       // 11
        Loaded at;
        // The file ends after the header, so the first block that needs bytes fails. The checks
        // below then see only what was set before any block was read.
        at.folder.Write("header.car", VersionedHeader(version, masks));
        EXPECT_THROW(LoadTeamSettings(s, (at.folder / "header.car").string(), 1, at.messages), platform::FileError);
        EXPECT_EQ(s.Version, version);
        const patcher::CarriedLists& c = s.Carried;
        EXPECT_EQ(c.CameraList.Items, List{1});
        EXPECT_EQ(c.TCamList.Items, List{2});
        EXPECT_EQ(c.HelmetList.Items, List{3});
        EXPECT_EQ(c.ArmColorList.Items, List{4});
        EXPECT_EQ(c.RimColorList.Items, List{5});
        EXPECT_EQ(c.TyreTypeList.Items, List{6});
        EXPECT_EQ(c.CarItemList.Items, List{7});
        EXPECT_EQ(s.CameraMask, 1);
        EXPECT_EQ(s.CarItemMask, 1 << 6);
        if (version == 4) {
            EXPECT_EQ(c.ExternalWheelList.Items, List{8});
            EXPECT_EQ(c.TeamNameList.Items, List{9});
            EXPECT_EQ(s.ExternalWheelMask, 1 << 7);
            EXPECT_EQ(s.TeamNameMask, 1 << 8);
        } else {
            // The masks themselves must keep their earlier values, since a version 3 file brings
            // nothing to replace them.
            EXPECT_EQ(c.ExternalWheelList.Items, (List{10, 9}));
            EXPECT_EQ(c.TeamNameList.Items, List{11});
            EXPECT_EQ(s.ExternalWheelMask, 0x300);
            EXPECT_EQ(s.TeamNameMask, 0x400);
        }
    }
}

// The header of version 3 is shorter by two masks. Reading it at the length of version 4 would
// swallow the chase values, and the opposite mistake would read masks in their place.
TEST(LoadTeamSettingsVersioned, ChaseValuesStartRightAfterTheHeader) {
    for (std::uint16_t version : {3, 4}) {
        const Bytes file = ByteWriter().Raw(VersionedHeader(version, {.carItem = 1})).U16(1).U16(2).bytes();
        TeamSettings s;
        Loaded at;
        Load(s, at, file);
        EXPECT_EQ(s.ChaseCamera1, 2);
        EXPECT_EQ(s.ChaseCamera2, 4);
    }
}

// The first byte is set apart before NULs are removed, so an empty field gives a name of one NUL
// and not an empty string. In the rest NULs are dropped and letters lowered: "AB", NUL, "CD"
// becomes "Abcd". Lowering also covers accented letters in a single-byte encoding, as 0xC0 becomes
// 0xE0, while a leading 0xC9 stays.
TEST(LoadTeamSettingsVersioned, TeamNamesKeepTheFirstByteAndLowerTheRest) {
    struct Case {
        std::string field, name;
    } cases[] = {
        {"ALPHA TEAM", "Alpha team"},
        {"AB\0CD"s, "Abcd"},
        {"", "\0"s},
        {"\0XY"s, "\0xy"s},
        {"\xC9QUIPE \xC0", "\xC9quipe \xE0"},
        {std::string(32, 'Q'), "Q" + std::string(31, 'q')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = ByteWriter().Raw(VersionedHeader(4, {.teamName = 1})).Raw(NameField(c.field)).bytes();
        TeamSettings s;
        Loaded at;
        Load(s, at, file);
        EXPECT_EQ(s.TeamNames[0], c.name);
    }
}

// A twelfth team has no element: its bytes are consumed and dropped, and
// the blocks after it are read in step.
TEST(LoadTeamSettingsVersioned, TeamTwelveIsConsumedButNotStored) {
    // Mask 0x801 is 2048 + 1, so team 12 comes first in the file and team 1 after it. A loader
    // that skipped team 12 without consuming its bytes would give them to team 1.
    struct Case {
        const char* list;
        HeaderMasks masks;
        std::size_t elementSize;
        std::function<Bytes(const TeamSettings&)> get;
    };
    const std::vector<Case> cases = {
        {"TCam", {.tCam = 0x801}, 4, [](const TeamSettings& s) { return Flatten(s.TCamPositions); }},
        {"Helmet", {.helmet = 0x801}, 8, [](const TeamSettings& s) { return Flatten(s.HelmetPositions); }},
        {"ExternalWheel", {.externalWheel = 0x801}, 8,
         [](const TeamSettings& s) { return Flatten(s.ExternalWheelPositions); }},
        {"ArmColor", {.armColor = 0x801}, 4, [](const TeamSettings& s) { return Flatten(s.ArmColors); }},
        {"RimColor", {.rimColor = 0x801}, 4, [](const TeamSettings& s) { return Flatten(s.RimColors); }},
        {"TyreType", {.tyreType = 0x801}, 4, [](const TeamSettings& s) { return FlattenU32(s.TyreTypes); }},
    };
    // Taken by value because the mask is changed below and the table is const.
    for (auto c : cases) {
        SCOPED_TRACE(c.list);
        c.masks.carItem = 2;  // the cockpit wheel block comes after every team block
        const Bytes file = ByteWriter()
                               .Raw(VersionedHeader(4, c.masks))
                               .Repeat(c.elementSize, 0x12)  // team 12
                               .Repeat(c.elementSize, 0x01)  // team 1
                               .U32(7).U32(8).U32(9)
                               .bytes();
        TeamSettings s = EarlierLoad();
        // Starts from the markers and replaces team 1 only, so a write into any other stored team
        // would be seen.
        Bytes expected = c.get(s);
        std::fill_n(expected.begin(), c.elementSize, 0x01);
        Loaded at;
        Load(s, at, file);
        EXPECT_EQ(c.get(s), expected);
        // Reading these three numbers right proves that the team block before them was consumed to
        // its exact length.
        EXPECT_EQ(s.CockpitWheel, (std::array<std::uint32_t, 3>{7, 8, 9}));
    }
}

// Cameras have twelve slots and names eleven, so the number 12 is valid for one and has no place
// in the other.
TEST(LoadTeamSettingsVersioned, TwelveNamesStoreElevenAndCameraTwelveIsValid) {
    ByteWriter w;
    // Mask 0xFFFF has bits above the twelfth, yet it asks for twelve names, as the decoding of
    // 65535 does.
    w.Raw(VersionedHeader(4, {.camera = 0x800, .teamName = 0xFFFF}));
    w.U16(1).U16(2).U16(3).Repeat(14, 0xC1);
    for (int k = 0; k < 12; ++k) w.Raw(NameField("T" + std::to_string(k)));
    TeamSettings s;
    Loaded at;
    Load(s, at, w.bytes());
    EXPECT_EQ(s.Carried.TeamNameList.Items.size(), 12u);
    EXPECT_EQ(s.TeamNames[0], "T0");
    EXPECT_EQ(s.TeamNames[10], "T10");
    // Doubled without the extra 10, which belongs to camera 1 alone.
    EXPECT_EQ(s.Cameras[11].Values, (std::array<std::uint16_t, 3>{2, 4, 6}));
}

TEST(LoadTeamSettingsVersioned, LaysLoadsOverEarlierLoads) {
    // The 14 trailing bytes are not transformed on loading, so their value still tells which
    // record filled a camera.
    const auto camera = [](std::uint8_t fill) { return ByteWriter().U16(fill).U16(fill).U16(fill).Repeat(14, fill).bytes(); };
    ByteWriter first;
    first.Raw(VersionedHeader(4, {.camera = 0xFFF, .externalWheel = 1, .teamName = 1}));
    // Written from 12 down to 1 because that is the order in which the decoded list asks for
    // cameras.
    for (int n = 12; n >= 1; --n) first.Raw(camera(static_cast<std::uint8_t>(n)));
    first.Repeat(8, 0xAB).Raw(NameField("FIRST"));
    const Bytes second = ByteWriter().Raw(VersionedHeader(3, {.camera = 2})).Raw(camera(0x77)).bytes();

    TeamSettings s;
    Loaded at;
    Load(s, at, first.bytes(), "first.car");
    Load(s, at, second, "second.car");
    EXPECT_EQ(s.Version, 3);
    EXPECT_EQ(s.Carried.CameraList.Items, std::vector<std::uint16_t>{2});
    // 0x77 doubled is 0xEE, so this value comes from the second file; the first one would have
    // given 4.
    EXPECT_EQ(s.Cameras[1].Values[0], 0xEE);
    // The list now holds camera 2 alone, but that describes the latest file only: data of cameras
    // loaded earlier stays in place.
    for (std::uint16_t n : {1, 3, 12}) EXPECT_EQ(s.Cameras[n - 1].Rest[0], n) << n;
    // Version 3 reads no external wheel or name block, but rebuilds their
    // lists from the masks the first load left.
    EXPECT_EQ(s.ExternalWheelPositions[0][0], 0xAB);
    EXPECT_EQ(s.TeamNames[0], "First");
    EXPECT_EQ(s.Carried.ExternalWheelList.Items, std::vector<std::uint16_t>{1});
    EXPECT_EQ(s.Carried.TeamNameList.Items, std::vector<std::uint16_t>{1});
}

// A count of 0 ends the load before the file is opened: the named file does not exist, and still
// no error is thrown.
TEST(LoadTeamSettings, WithoutListedFilesOnlyShowsItsMessage) {
    TeamSettings s = EarlierLoad();
    const TeamSettings before = s;
    RecordingSink messages;
    LoadTeamSettings(s, "missing.car", 0, messages);
    // Has to stop the test on failure, because the next check reads the first message.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              "Sorry but no .car file is present in Gridmender's folder.\r\n\r\nGP4 Datas havn't been updated.");
    EXPECT_EQ(s.Version, before.Version);
    EXPECT_EQ(s.Cameras, before.Cameras);
}

// A file cut short fails at the field it cannot complete; what was read
// before stays, untransformed in the fixed layout.
TEST(LoadTeamSettings, FilesCutShortFailWithTheFileAndTheReason) {
    // One byte short of the 556 of the fixed layout, so only the last field cannot be completed.
    const Bytes fixed = fixtures::FixedSettingsFile(555, 3);
    struct Case {
        const char* what;
        Bytes file;
        // The model starts with version 4, so 0 for the first three files shows that the old
        // version is cleared even when the load fails. A single byte 3 cannot fill the 16-bit
        // first value and does not select the versioned layout. The other files got past that
        // value and keep its version. Two cameras need 40 bytes and find 30.
        std::uint16_t version;
    } cases[] = {
        {"empty file", {}, 0},
        {"one byte", {3}, 0},
        {"fixed layout of 555 bytes", fixed, 0},
        {"version 4 header cut short", Slice(VersionedHeader(4, {}), 0, 19), 4},
        {"camera block cut short", ByteWriter().Raw(VersionedHeader(3, {.camera = 3})).Repeat(30, 1).bytes(), 3},
        {"team names cut short", ByteWriter().Raw(VersionedHeader(4, {.teamName = 3})).Repeat(40, 'a').bytes(), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamSettings s = EarlierLoad();
        Loaded at;
        at.folder.Write("cut.car", c.file);
        const auto path = at.folder / "cut.car";
        try {
            LoadTeamSettings(s, path.string(), 1, at.messages);
            // Does not leave the test, so the version is still checked and the remaining cases
            // run.
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.problem(), "read past the end of the file");
        }
        EXPECT_EQ(s.Version, c.version);
    }
    // Looks at what a failed load leaves behind. Doubling waits until the whole fixed layout has
    // been read, so the camera holds the raw value, while the rim colours, which end at 464, are
    // complete.
    TeamSettings s;
    Loaded at;
    at.folder.Write("cut.car", fixed);
    EXPECT_THROW(LoadTeamSettings(s, (at.folder / "cut.car").string(), 1, at.messages), platform::FileError);
    EXPECT_EQ(s.Cameras[0].Values[0], platform::LoadU16LE(&fixed[0])) << "cameras stay untransformed";
    EXPECT_EQ(Flatten(s.RimColors), Slice(fixed, 420, 44));
}

// With one listed file the missing path is an error of its own, distinct from reading past the end
// and from the message shown when no file is listed.
TEST(LoadTeamSettings, MissingFileIsNotFound) {
    TempFolder folder;
    TeamSettings s;
    RecordingSink messages;
    try {
        LoadTeamSettings(s, (folder / "none.car").string(), 1, messages);
        FAIL() << "no error";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(e.problem(), "file not found");
    }
}
