// Gridmender's window logic against fake controls and a fake desktop, with
// the game files an install leaves checked byte for byte.

#include "apps/gridmender/gridmender_window.h"

#include "fixtures/bytes.h"
#include "fixtures/settings_file.h"
#include "patcher/save_checksum.h"
#include "fixtures/jpeg_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/registered_game.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "tests/apps/gridmender/gridmender_install.h"
#include "ui/window_size.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <optional>

namespace {

using fixtures::ByteWriter;
using fixtures::HeaderMasks;
using test_support::BoxKind;
using test_support::Bytes;
using test_support::TempFolder;
using Lines = std::vector<std::string>;

// The path box shows the path it composes with the system's separator.
#ifdef _WIN32
const std::string kShownSeparator = "\\";
#else
const std::string kShownSeparator = "/";
#endif
const std::string kNoGameExe = kShownSeparator + "GP4.exe";

// How many blocks a mask asks for: one for each set bit, so 0b10100 gives 2 and 0x7FF gives 11.
// From 4096 on the answer is 12 whatever the bits are; 4096 itself has a single bit and still
// counts as 12.
std::size_t Count(std::uint16_t mask) { return mask >= 4096 ? 12 : static_cast<std::size_t>(std::popcount(mask)); }

// A versioned settings file whose blocks hold pattern bytes of exactly the
// lengths its masks ask for.
Bytes VersionedFile(std::uint16_t version, const HeaderMasks& m, std::uint32_t seed = 1) {
    const bool v4 = version == 4;
    // With the masks of AllKinds this sum is 20*3 + 4*2 + 8*1 + 4*4 + 4*1 + 4*11 = 140, and the
    // car items add 4 + 12 + 12 + 48 = 76. Version 4 adds 8*2 + 32*2 = 80 for wheels and names,
    // 296 bytes in total; version 3 ignores those two masks and stays at 216.
    std::size_t length = 20 * Count(m.camera) + 4 * Count(m.tCam) + 8 * Count(m.helmet) + 4 * Count(m.armColor) +
                         4 * Count(m.rimColor) + 4 * Count(m.tyreType);
    if (m.carItem & 1) length += 4;
    if (m.carItem & 2) length += 12;
    if (m.carItem & 4) length += 12;
    if (m.carItem & 8) length += 48;
    if (v4) length += 8 * Count(m.externalWheel) + 32 * Count(m.teamName);
    ByteWriter file;
    file.Raw(fixtures::VersionedHeader(version, m)).Raw(fixtures::Pattern(length, seed));
    return file.bytes();
}

// Mask value 2 is the second bit, hence camera 2. One bit is set, so a version 3 file made with it
// holds 20 bytes after its header and the summary reports "1  Cameras".
HeaderMasks OnlyCameraTwo() {
    HeaderMasks m;
    m.camera = 2;
    return m;
}

// A test writes files into `work`, calls Open, then works the fake controls by name and reads the
// outcome from them, from the desktop's boxes or from a FakeGame's files. What start-up is to find
// must be there before Open, since the constructor does the listing, loading and sizing. The order
// of the members matters: `prefix` and `work` come before the guards that use their paths, and
// `form` after the factory and the desktop it is built over, so it is destroyed before them.
class GridmenderWindowTest : public testing::Test {
protected:
    TempFolder work;
    TempFolder prefix;  // an empty Wine prefix: the game is found only when a test registers it
    test_support::ScopedEnvironment wine{"WINEPREFIX", prefix.path().string()};
    test_support::WorkingFolder here{work.path()};
    test_support::FakeDesktop desktop;
    std::unique_ptr<test_support::FakeFactory> factory;
    std::unique_ptr<gridmender::GridmenderWindow> form;

    // A new window over new controls; the desktop's record goes on.
    void Open() {
        // The old window goes first: it was built over the old factory, which the next line
        // destroys.
        form.reset();
        factory = std::make_unique<test_support::FakeFactory>();
        form = std::make_unique<gridmender::GridmenderWindow>(*factory, desktop, work.path());
    }

    template <typename Fake>
    Fake& Get(const char* name) const {
        return factory->Get<Fake>(name);
    }
    test_support::FakeComboBox& SettingsBox() const { return Get<test_support::FakeComboBox>("ComboBox1"); }
    test_support::FakeEdit& PathBox() const { return Get<test_support::FakeEdit>("LMDEdit"); }
    const Lines& SummaryLines() const { return Get<test_support::FakeMemo>("Memo1").lines; }
    ui::Rect BoundsOf(const char* name) const { return Get<ui::Control>(name).Bounds(); }
    // The border adds 8 to the width and 34 to the height, so a client area of 393 x 290 is 401 x
    // 324 outside.
    ui::Size Outer() const { return ui::OuterSize(factory->window(), ui::WindowBorder::Sizeable); }
    void Click(const char* button) const { Get<test_support::FakeButton>(button).Click(); }

    // The game's registry entry naming `folder`, as its installer leaves it.
    void RegisterGame(const std::string& folder) {
        registered_.reset();
        registered_.emplace(prefix.path(), folder);
    }
    void Unregister() { registered_.reset(); }

private:
    // Optional, so one test can register, unregister and register again. Being declared after
    // `prefix`, it is destroyed before the folder whose path it was given.
    std::optional<test_support::RegisteredGame> registered_;
};

TEST_F(GridmenderWindowTest, TheFormStandsAsDesigned) {
    Open();
    const ui::WindowDesign& design = factory->windowDesign;
    EXPECT_EQ(design.name, "Form1");
    EXPECT_EQ(design.title, "Gridmender 2.3");
    EXPECT_EQ(design.clientSize, (ui::Size{393, 290}));
    EXPECT_EQ(design.border, ui::WindowBorder::Sizeable);
    EXPECT_TRUE(design.centred);
    EXPECT_EQ(design.font.family, "MS Sans Serif");
    EXPECT_EQ(design.font.pointSize, 8);
    struct Control {
        const char* name;
        const char* parent;
        ui::Rect bounds;
    };
    // Made in this order, which is also the order of the keyboard focus.
    const Control controls[] = {
        {"Image1", "Form1", {8, 8, 169, 209}},         {"Memo1", "Form1", {184, 8, 201, 209}},
        {"GroupBox1", "Form1", {0, 224, 393, 66}},     {"Label2", "GroupBox1", {8, 20, 63, 13}},
        {"ComboBox1", "GroupBox1", {80, 16, 211, 21}}, {"Label1", "GroupBox1", {8, 42, 52, 13}},
        // 167 wide, not 172: it ends 4 pixels before Browse.
        {"LMDEdit", "GroupBox1", {80, 40, 167, 19}},   {"Panel1", "GroupBox1", {251, 15, 140, 49}},
        {"LMDExport", "Panel1", {52, 0, 81, 21}},      {"LMDButton2", "Panel1", {0, 25, 41, 19}},
        {"LMDButton1", "Panel1", {51, 24, 81, 21}}};
    // The names are gathered in table order and compared as a whole below, so an additional
    // control or one made out of turn fails as well.
    std::vector<std::string> names;
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        names.push_back(c.name);
        EXPECT_EQ(factory->ParentOf(c.name), c.parent);
        // Memo1 is laid over the rest of the window once start-up is done.
        if (std::string(c.name) != "Memo1") {
            EXPECT_EQ(BoundsOf(c.name), c.bounds);
        }
    }
    EXPECT_EQ(factory->Names(), names);
    EXPECT_EQ(Get<test_support::FakeGroupBox>("GroupBox1").caption, "Please choose your GP4.exe file");
    EXPECT_EQ(Get<test_support::FakeLabel>("Label2").text, "File to install :");
    EXPECT_EQ(Get<test_support::FakeLabel>("Label1").text, "GP4 Path :");
    EXPECT_TRUE(factory->labelStyles.at("Label1").autoSize);
    EXPECT_EQ(Get<test_support::FakeButton>("LMDExport").text, "Install");
    EXPECT_EQ(Get<test_support::FakeButton>("LMDButton2").text, "Browse");
    EXPECT_EQ(Get<test_support::FakeButton>("LMDButton1").text, "Close");
    // The file to install is the first choice.
    EXPECT_EQ(factory->window().activeControl, static_cast<ui::Control*>(&Get<test_support::FakeComboBox>("ComboBox1")));
}

TEST_F(GridmenderWindowTest, ListsSettingsFilesSortedWithoutCaseAndSelectsTheFirst) {
    // The .txt beside each of these .car files is a description, which start-up shows in place of
    // loading the settings file; that is why empty files raise no error box here.
    for (const char* name : {"b", "A", "C"}) {
        work.Write(std::string(name) + ".car", "");
        work.Write(std::string(name) + ".txt", "");
    }
    // A folder whose name matches the mask is searched too; others are not.
    work.Write("old.car/x.car", "");
    work.Write("old.car/x.txt", "");
    work.Write("other/y.car", "");
    work.Write("notes.txt", "");
    Open();
    // Plain byte order would put C.car before b.car. The sub-folder's file carries its folder with
    // a backslash on both systems, and other/y.car is missing because "other" does not match
    // *.car.
    EXPECT_EQ(SettingsBox().items, (Lines{"A.car", "b.car", "C.car", "old.car\\x.car"}));
    EXPECT_EQ(SettingsBox().Text(), "A.car");
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(GridmenderWindowTest, ListFilesAddsFoldersAndThePrefixWhenAsked) {
    work.Write("sub/a.car", "");
    work.Write("sub/deep.car/b.car", "");
    work.Write("sub/plain/c.car", "");
    struct Case {
        bool descend, includeFolders;
        std::vector<std::string> expected;
    };
    // With folders included but no descent, the matching folder is an entry without a trailing
    // separator, and the prefix itself comes last. With both, deep.car gives its file and then its
    // own name ending in a backslash, as a listing begun at that folder would. sub\plain stays out
    // in all four cases because its name does not match.
    for (const Case& c : {Case{false, false, {"sub\\a.car"}},
                          Case{true, false, {"sub\\a.car", "sub\\deep.car\\b.car"}},
                          Case{false, true, {"sub\\a.car", "sub\\deep.car", "sub\\"}},
                          Case{true, true, {"sub\\a.car", "sub\\deep.car\\b.car", "sub\\deep.car\\", "sub\\"}}}) {
        EXPECT_EQ(gridmender::GridmenderWindow::ListFiles("sub\\", "*.car", c.descend, c.includeFolders, work.path()), c.expected)
            << "descend " << c.descend << ", include folders " << c.includeFolders;
    }
}

// `files` are written to the settings folder before the window opens; `expected` is the whole
// content of the summary afterwards. `name` becomes part of the test's name, where GoogleTest
// takes letters, digits and underscores only.
struct SummaryCase {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> files;
    Lines expected;
};

void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }

class Summary : public GridmenderWindowTest, public testing::WithParamInterface<SummaryCase> {};

TEST_P(Summary, Lines) {
    for (const auto& [name, bytes] : GetParam().files) work.Write(name, bytes);
    Open();
    EXPECT_EQ(SummaryLines(), GetParam().expected);
    EXPECT_TRUE(desktop.boxes.empty()) << testing::PrintToString(desktop.Texts());
}

// The bits set give the counts the Version4 case expects: 3 cameras, 2 t-cams, 1 helmet, 4 arms, 1
// rim and 11 tyre types. The four car items have a line each without a count. Wheels and names, 2
// each, count in version 4 only.
HeaderMasks AllKinds() {
    HeaderMasks m;
    m.camera = 0b111;
    m.tCam = 0b11;
    m.helmet = 1;
    m.armColor = 0b1111;
    m.rimColor = 0b10000;
    m.tyreType = 0b11111111111;
    m.carItem = 0b1111;
    m.externalWheel = 0b101;
    m.teamName = 0b10100;
    return m;
}

HeaderMasks TyresAndChase() {
    HeaderMasks m;
    m.carItem = 0b1001;  // items 4 and 1
    return m;
}

// The order of the files in the list matters to several cases. In the second, b.car is loaded
// after a.car and must not repeat its wheel and name lines; in FixedLayoutsAddNothing, z.car shows
// that the summary goes on past the 556 and 580 byte files. The bytes E9 and 80 in Main.txt are
// ANSI text, expected as an accented e and a euro sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, Summary,
    testing::Values(
        SummaryCase{"Version4",
                    {{"alpha.car", VersionedFile(4, AllKinds())}},
                    {"- alpha will install :", "  - 3  Cameras", "  - 2  teams t-cam positions",
                     "  - 1  teams helmets positions", "  - 4  teams arms colors", "  - 1  teams rims colors",
                     "  - 11  teams tyre types", "  - Tyres Positions", "  - Dash Board Position",
                     "  - Cockpit Steering Wheel position", "  - Chase Cameras",
                     "  - 2  teams external steering wheel positions", "  - 2  team names"}},
        SummaryCase{"Version3AfterVersion4ShowsNoWheelOrNameLines",
                    {{"a.car", VersionedFile(4, AllKinds())}, {"b.car", VersionedFile(3, OnlyCameraTwo())}},
                    {"- a will install :", "  - 3  Cameras", "  - 2  teams t-cam positions",
                     "  - 1  teams helmets positions", "  - 4  teams arms colors", "  - 1  teams rims colors",
                     "  - 11  teams tyre types", "  - Tyres Positions", "  - Dash Board Position",
                     "  - Cockpit Steering Wheel position", "  - Chase Cameras",
                     "  - 2  teams external steering wheel positions", "  - 2  team names", "- b will install :",
                     "  - 1  Cameras"}},
        SummaryCase{"TyresBeforeChase",
                    {{"t.car", VersionedFile(3, TyresAndChase())}},
                    {"- t will install :", "  - Tyres Positions", "  - Chase Cameras"}},
        SummaryCase{"FixedLayoutsAddNothing",
                    {{"f0.car", fixtures::FixedSettingsFile(556, 3)},
                     {"f2.car", fixtures::FixedSettingsFile(580, 4)},
                     {"z.car", VersionedFile(3, OnlyCameraTwo())}},
                    {"- z will install :", "  - 1  Cameras"}},
        // A damaged settings file with a description is never loaded.
        SummaryCase{"DescriptionReplacesTheLoad",
                    {{"Main.txt", test_support::ToBytes("Welcome\r\n\r\nPick one\r\n")},
                     {"broken.car", test_support::ToBytes("short")},
                     {"broken.txt", test_support::ToBytes("Broken car\nby me\n")},
                     {"c.car", VersionedFile(3, OnlyCameraTwo())}},
                    {"Welcome", "", "Pick one", "Broken car", "by me", "- c will install :", "  - 1  Cameras"}},
        // Found as Windows finds them: in another case, and beside a file
        // of a sub-folder that the mask matches.
        SummaryCase{"DescriptionsInAnyCaseAndInSubFolders",
                    {{"B.CAR", test_support::ToBytes("short")},
                     {"b.Txt", test_support::ToBytes("About B")},
                     {"old.car/x.car", test_support::ToBytes("short")},
                     {"old.car/X.TXT", test_support::ToBytes("About the old x")},
                     {"old.car/y.car", VersionedFile(3, OnlyCameraTwo())},
                     {"y.txt", test_support::ToBytes("Not old.car's y")}},
                    {"About B", "About the old x", "- old.car\\y will install :", "  - 1  Cameras"}},
        SummaryCase{"MainTextWithoutSettingsFiles",
                    {{"Main.txt", test_support::ToBytes("Gridmender pack\r\nCaf\xE9 \x80 edition")}},
                    {"Gridmender pack", "Caf\u00E9 \u20AC edition",
                     "No setting files is present in the Gridmender's folder."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridmenderWindowTest, UnreadableSettingsFileStopsStartUpButTheWindowOpens) {
    // The list is worked through in order: a.car gets its summary, bad.car stops start-up, and
    // neither c.car nor the picture is reached.
    work.Write("a.car", VersionedFile(3, OnlyCameraTwo()));
    work.Write("bad.car", fixtures::FixedSettingsFile(100, 5));
    work.Write("c.car", VersionedFile(3, OnlyCameraTwo()));
    work.Write("GP4Image.jpg", fixtures::MakeJpeg(400, 300, {0, 0, 255}));
    Open();

    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Error);
    EXPECT_NE(desktop.boxes[0].text.find("bad.car"), std::string::npos) << desktop.boxes[0].text;
    EXPECT_NE(desktop.boxes[0].text.find("read past the end of the file"), std::string::npos);
    EXPECT_EQ(SummaryLines(), (Lines{"- a will install :", "  - 1  Cameras"}));
    // The path box and the list came first.
    EXPECT_EQ(PathBox().Text(), kNoGameExe);
    EXPECT_EQ(SettingsBox().ItemCount(), 3);
    // No picture, the summary at its design place, the size not pinned: the
    // aligned controls follow the user's resize.
    EXPECT_EQ(Get<test_support::FakePicture>("Image1").shown, (ui::Size{0, 0}));
    EXPECT_EQ(BoundsOf("Memo1"), (ui::Rect{184, 8, 201, 209}));
    EXPECT_EQ(Outer(), (ui::Size{401, 324}));
    EXPECT_FALSE(factory->window().pinned);
    // A client area of 500 x 300 moves the bottom-aligned group box to 300 - 66 = 234 and the
    // right-hand panel to 500 - 142 = 358, while the summary, which is not aligned, keeps its
    // place.
    factory->window().Resize({500, 300});
    EXPECT_EQ(BoundsOf("GroupBox1"), (ui::Rect{0, 234, 500, 66}));
    EXPECT_EQ(BoundsOf("Panel1"), (ui::Rect{358, 15, 140, 49}));
    EXPECT_EQ(BoundsOf("Memo1"), (ui::Rect{184, 8, 201, 209}));
}

// `outer` and `image` follow from picture and screen. A picture wider than tall gets 164 rows of
// summary and the 66 of the group box below it: 400 x 300 makes a client area of 400 x 530, 408 x
// 564 outside. Otherwise the summary stands at its right, 332 wide: 200 x 300 makes 532 x 366, 540
// x 400 outside. A small screen limits the window and the picture gives way: 1600 x 900 on 1024 x
// 768 keeps 1016 x 504, as 734 - 66 - 164 = 504.
struct PictureCase {
    int width, height;
    ui::Size outer;
    ui::Rect image;
    ui::Size screen{1280, 994};
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }

class PictureSizes : public GridmenderWindowTest, public testing::WithParamInterface<PictureCase> {};

TEST_P(PictureSizes, WindowFollowsThePicture) {
    const PictureCase& c = GetParam();
    work.Write("GP4Image.jpg", fixtures::MakeJpeg(c.width, c.height, {250, 200, 0}));
    desktop.availableArea = c.screen;
    Open();
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(Outer(), c.outer);
    EXPECT_TRUE(factory->window().pinned);
    EXPECT_EQ(BoundsOf("Image1"), c.image);
    const auto& picture = Get<test_support::FakePicture>("Image1");
    // The picture is handed over whole even where Image1 is smaller: 1600 x 900 pixels stay in a
    // control of 1016 x 504, so it is cut and not scaled.
    EXPECT_EQ(picture.shown, (ui::Size{c.width, c.height}));
    // Three bytes to a pixel, red first. The assertion on the size keeps the index below valid.
    // JPEG is lossy, hence the tolerance of 4 around the 250 the picture was made with.
    ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(c.width * c.height * 3));
    EXPECT_NEAR(picture.pixels[0], 250, 4);

    const ui::Size client{c.outer.width - 8, c.outer.height - 34};
    EXPECT_EQ(BoundsOf("GroupBox1"), (ui::Rect{0, client.height - 66, client.width, 66}));
    EXPECT_EQ(BoundsOf("Panel1"), (ui::Rect{client.width - 142, 15, 140, 49}));
    // Not client.width - 219 wide: it ends 4 pixels before Browse, which
    // stands at the panel's left edge.
    EXPECT_EQ(BoundsOf("LMDEdit").Right(), client.width - 142 - 4);
    EXPECT_EQ(BoundsOf("ComboBox1").width, client.width - 181);
    // The summary fills what the picture and the group box leave.
    ui::Rect free{0, 0, client.width, client.height - 66};
    // A square picture falls into the second branch and has the summary at its right: 300 x 300
    // leaves the columns from 300 to 632, an area 332 wide and 300 high.
    if (c.height < c.width) {
        free.top = c.image.height;
        free.height -= c.image.height;
    } else {
        free.left = c.image.width;
        free.width -= c.image.width;
    }
    EXPECT_EQ(BoundsOf("Memo1"), free);
}

// Pictures too large for a 1024 x 768 screen leave the window at its size;
// the summary keeps its room and the picture is cut along its edge.
INSTANTIATE_TEST_SUITE_P(Cases, PictureSizes,
                         testing::Values(PictureCase{400, 300, {408, 564}, {0, 0, 400, 300}},
                                         PictureCase{200, 300, {540, 400}, {0, 0, 200, 300}},
                                         PictureCase{300, 300, {640, 400}, {0, 0, 300, 300}},
                                         PictureCase{760, 504, {768, 768}, {0, 0, 760, 504}, {1024, 768}},
                                         PictureCase{1600, 900, {1024, 768}, {0, 0, 1016, 504}, {1024, 768}},
                                         PictureCase{600, 1200, {940, 768}, {0, 0, 600, 668}, {1024, 768}},
                                         PictureCase{1200, 1600, {1024, 768}, {0, 0, 684, 668}, {1024, 768}}));

TEST_F(GridmenderWindowTest, WithoutPictureTheDesignStaysAndTheSummaryFillsTheTop) {
    Open();
    EXPECT_EQ(Outer(), (ui::Size{401, 324}));
    EXPECT_TRUE(factory->window().pinned);
    EXPECT_EQ(BoundsOf("GroupBox1"), (ui::Rect{0, 224, 393, 66}));
    EXPECT_EQ(BoundsOf("Panel1"), (ui::Rect{251, 15, 140, 49}));
    // The summary takes the place of the absent picture as well: the full width of 393 and the 290
    // - 66 = 224 rows above the group box.
    EXPECT_EQ(BoundsOf("Memo1"), (ui::Rect{0, 0, 393, 224}));
    EXPECT_EQ(BoundsOf("LMDEdit").width, 167);
    // The design's own width. The rule used with a picture, client width less 181, would give 393
    // - 181 = 212, so it is not applied here.
    EXPECT_EQ(BoundsOf("ComboBox1").width, 211);
    // With an empty list the box shows its own control name, which is not the name of a file to
    // install.
    EXPECT_EQ(SettingsBox().Text(), "ComboBox1");
    EXPECT_EQ(SummaryLines(), Lines{"No setting files is present in the Gridmender's folder."});
}

TEST_F(GridmenderWindowTest, DamagedPictureIsReportedAndTheWindowStaysAsDesigned) {
    Bytes picture = fixtures::MakeJpeg(400, 300, {0, 0, 255});
    picture.resize(picture.size() / 2);
    work.Write("GP4Image.jpg", picture);
    Open();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Error);
    EXPECT_NE(desktop.boxes[0].text.find("GP4Image.jpg"), std::string::npos);
    EXPECT_EQ(Get<test_support::FakePicture>("Image1").shown, (ui::Size{0, 0}));
    EXPECT_EQ(Outer(), (ui::Size{401, 324}));
    // Unlike an unreadable settings file, a picture that fails does not stop start-up before the
    // size is pinned.
    EXPECT_TRUE(factory->window().pinned);
}

TEST_F(GridmenderWindowTest, PathBoxFromTheRegistry) {
    TempFolder game;
    struct Case {
        const char* name;
        bool registered;
        bool withExe;
        std::string expected;
    };
    const std::string found = game.path().string() + kShownSeparator + "GP4.exe";
    for (const Case& c : {Case{"not registered", false, false, kNoGameExe},
                          Case{"registered without GP4.exe", true, false, kNoGameExe},
                          Case{"registered", true, true, found}}) {
        // Each round starts with nothing registered and no GP4.exe; remove accepts that the file
        // is missing. The middle case shows that an entry alone is not enough: the executable must
        // lie in the folder it names.
        Unregister();
        std::filesystem::remove(game / "GP4.exe");
        if (c.registered) RegisterGame(game.path().string());
        if (c.withExe) game.Write("GP4.exe", "MZ");
        Open();
        EXPECT_EQ(PathBox().Text(), c.expected) << c.name;
    }
}

TEST_F(GridmenderWindowTest, InstallWritesTheGameFiles) {
    test_support::FakeGame game(0);
    HeaderMasks m;
    m.camera = 2;    // camera 2
    m.tCam = 1;      // team 1
    m.tyreType = 2;  // team 2
    m.carItem = 8;   // tyre positions
    const Bytes camera = ByteWriter().U16(100).U16(200).U16(300).Raw(fixtures::Pattern(14, 9)).bytes();
    const Bytes tCam = {0xA1, 0xA2, 0xA3, 0xA4};
    const Bytes tyres = fixtures::Pattern(48, 77);
    work.Write("A.car", ByteWriter()
                            .Raw(fixtures::VersionedHeader(3, m))
                            .Raw(camera)
                            .Raw(tCam)
                            .U32(1)  // team 2 runs Michelin
                            .Raw(tyres)
                            .bytes());
    Open();
    PathBox().SetText(game.ExeText());
    Click("LMDExport");

    EXPECT_EQ(desktop.Texts(), Lines{"Datas from A.car have been successfully installed."});

    // The expected files are made from the game's untouched bytes by writing just the places this
    // install should change, so comparing whole files also catches a write anywhere else.
    Bytes exe = game.exeBytes;
    const std::size_t cameraBase = 2572840;
    // Camera 2 goes 12 + 20 * 2 = 52 bytes past the base, to 2572892. Its first three numbers are
    // stored doubled, 100, 200 and 300 becoming 200, 400 and 600; the 14 bytes after them go in
    // unchanged.
    fixtures::Put(exe, cameraBase + 12 + 20 * 2,
                      ByteWriter().U16(200).U16(400).U16(600).Raw(fixtures::Pattern(14, 9)).bytes());
    fixtures::Put(exe, 2356696, tCam);
    // The name has 8 letters; zeros fill the field up to 16 bytes, so nothing of the name that
    // stood there before is left behind it.
    Bytes brand = test_support::ToBytes("michelin");
    brand.resize(16, 0);
    fixtures::Put(exe, 2352536, brand);
    EXPECT_TRUE(test_support::SameBytes(exe, test_support::ReadAll(game.exe)));

    Bytes wad = game.wadBytes;
    // The 48 bytes go in as four runs of 12 with gaps between them. For i = 2, bytes 24 to 35 of
    // the block land 168 bytes into the mesh data.
    const std::size_t recordOffsets[] = {84, 108, 168, 192};
    for (std::size_t i = 0; i < 4; ++i)
        fixtures::Put(wad, game.meshDataOffset + recordOffsets[i],
                          Bytes(tyres.begin() + 12 * i, tyres.begin() + 12 * (i + 1)));
    EXPECT_TRUE(test_support::SameBytes(wad, test_support::ReadAll(game.wad)));

    Bytes save = game.saveBytes;
    // An install writes the tyre type of 11 teams, not just of the one the mask names. Team 2 has
    // its four bytes at 96932 + 4 = 96936 and gets 34 03 twice; the others get 35 03 twice.
    for (std::size_t team = 1; team <= 11; ++team)
        fixtures::Put(save, 96932 + 4 * (team - 1),
                          team == 2 ? Bytes{0x34, 0x03, 0x34, 0x03} : Bytes{0x35, 0x03, 0x35, 0x03});
    TempFolder expected;
    const auto expectedSave = expected.Write("f1gstate.sav", save);
    // The checksum comes last, after the bytes it has to match. It is computed by the patcher's
    // own function, so this test checks that it was brought up to date, not how it is calculated.
    patcher::SaveChecksum(expectedSave);
    EXPECT_TRUE(test_support::SameBytes(test_support::ReadAll(expectedSave), test_support::ReadAll(game.save)));
}

// The summary loads every file without a description at start-up; what an
// install writes is still what gp4mod apply writes of the files installed in
// this run, in their order, and nothing of the summary's loads.
TEST_F(GridmenderWindowTest, InstallsWriteWhatGp4modApplyOfTheFilesInstalledWrites) {
    HeaderMasks tyres;
    tyres.tyreType = 0x7FF;  // every team's tyre type: Michelin
    ByteWriter season;
    season.Raw(fixtures::VersionedHeader(3, tyres));
    for (std::size_t team = 0; team < patcher::kTeamCount; ++team) season.U32(1);
    work.Write("season.car", season.bytes());
    HeaderMasks names;
    names.teamName = 1;
    work.Write("names.car", VersionedFile(4, names));
    Open();
    // The steps below choose by position, 0 for names.car and 1 for season.car, so they depend on
    // this order.
    ASSERT_EQ(SettingsBox().items, (Lines{"names.car", "season.car"}));

    // Each install, and one run of gp4mod apply with the files that lie in
    // the window's model by then, on a game of its own.
    struct Step {
        int item;
        std::vector<std::string> applied;
    };
    const test_support::FakeGame game(0);
    const test_support::FakeGame expected(0);
    PathBox().SetText(game.ExeText());
    // The third step installs names.car again. Its match is season.car followed by names.car, once
    // each: a file installed anew moves to the end and does not appear twice. Both games carry on
    // from step to step without being reset.
    for (const Step& step : {Step{0, {"names.car"}}, Step{1, {"season.car"}}, Step{0, {"season.car", "names.car"}}}) {
        SCOPED_TRACE(testing::PrintToString(step.applied));
        std::vector<std::string> arguments{"apply", "--exe", expected.ExeText()};
        arguments.insert(arguments.end(), step.applied.begin(), step.applied.end());
        const test_support::ProgramRun applied = test_support::RunGp4mod(work.path(), arguments);
        ASSERT_EQ(applied.status, 0) << applied.err;

        SettingsBox().SetItemIndex(step.item);
        Click("LMDExport");
        test_support::ExpectSameGameFiles(expected, game);
    }
}

TEST_F(GridmenderWindowTest, InstallLoadsWhatIsTypedAndAFailedLoadWritesNothing) {
    test_support::FakeGame game(0);
    // The list needs one file, as Install does nothing when it is empty. With no mask set this one
    // is a bare header.
    work.Write("listed.car", VersionedFile(3, HeaderMasks{}));
    work.Write("typed.bin", VersionedFile(3, HeaderMasks{}));  // not in the list
    Open();
    PathBox().SetText(game.ExeText());

    auto typeAndInstall = [&](const char* name) {
        desktop.boxes.clear();
        SettingsBox().SetText(name);
        Click("LMDExport");
    };

    // The failing name goes first, while the game is still untouched, so comparing with the
    // original bytes shows that nothing was written.
    typeAndInstall("nosuch.car");
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Error);
    EXPECT_NE(desktop.boxes[0].text.find("nosuch.car"), std::string::npos) << desktop.boxes[0].text;
    EXPECT_TRUE(test_support::SameBytes(game.exeBytes, test_support::ReadAll(game.exe)));
    EXPECT_TRUE(test_support::SameBytes(game.saveBytes, test_support::ReadAll(game.save)));

    typeAndInstall("typed.bin");
    EXPECT_EQ(desktop.Texts(), Lines{"Datas from typed.bin have been successfully installed."});
    // Even a settings file that asks for nothing changes the save, so a difference here shows that
    // the install took place.
    EXPECT_FALSE(test_support::SameBytes(game.saveBytes, test_support::ReadAll(game.save)));
}

// Install goes through the patch run's checks and its journal: a path box
// naming the archive is refused with nothing written, and what a killed run
// left half written is put back before the install writes the game afresh.
TEST_F(GridmenderWindowTest, InstallRefusesWhatIsNotTheGamesAndPutsRightAKilledRun) {
    work.Write("A.car", VersionedFile(3, OnlyCameraTwo()));
    // Both games start out equal. `reference` gets a plain install, and at the end the repaired
    // copy of `game` must match it.
    test_support::FakeGame reference(0), game(0);
    Open();
    PathBox().SetText(reference.ExeText());
    Click("LMDExport");
    ASSERT_EQ(desktop.Texts(), Lines{"Datas from A.car have been successfully installed."});

    desktop.boxes.clear();
    PathBox().SetText(game.wad.string());
    Click("LMDExport");
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(desktop.boxes[0].text, game.wad.string() + ": is a WAD archive of 3 entries, not a Windows executable; "
                                                         "nothing was written");
    EXPECT_TRUE(test_support::SameBytes(game.wadBytes, test_support::ReadAll(game.wad)));

    // A run killed once GP4.exe had half of its writes: its files as it left them.
    TempFolder killed;
    {
        platform::InPlaceWrites writes;
        writes.Write(game.exe, 1000, fixtures::Pattern(8, 1));
        writes.Write(game.exe, 3000, fixtures::Pattern(8, 2));
        writes.Write(game.save, 100, fixtures::Pattern(8, 3));
        platform::SetJournalStepObserver([&](std::string_view step) {
            // The copy is taken at this one step, after the first of two writes to GP4.exe, and
            // takes along whatever lies beside the game files, the journal included. The text must
            // match the step's exactly, or `killed` stays empty and the install finds no game
            // there. The run on `game` itself goes on to its end.
            if (step != "GP4.exe: 8 bytes written at offset 1000") return;
            for (const auto& file : std::filesystem::directory_iterator(game.folder.path()))
                std::filesystem::copy_file(file.path(), killed / file.path().filename().string());
        });
        test_support::WriteAll(game.folder.path(), writes);
        // The observer stays set until it is taken off, and it holds references to `game` and
        // `killed`; left in place, it would be called during the install below.
        platform::SetJournalStepObserver({});
    }
    desktop.boxes.clear();
    PathBox().SetText((killed / "GP4.exe").string());
    Click("LMDExport");
    // The order of the two texts matters: putting back comes before the new install, so the
    // pattern bytes of the killed run cannot remain under it.
    EXPECT_EQ(desktop.Texts(), (Lines{"An interrupted run had begun changing " + (killed / "GP4.exe").string() +
                                          " in place; put back as before that run.",
                                      "Datas from A.car have been successfully installed."}));
    for (const char* name : {"GP4.exe", "cars.wad", "f1gstate.sav"})
        EXPECT_TRUE(test_support::SameBytes(test_support::ReadAll(reference.folder / name),
                                            test_support::ReadAll(killed / name)))
            << name;
}

// Names unpacked from a Windows archive keep their ANSI bytes on disk.
TEST_F(GridmenderWindowTest, NamesInAnsiAreShownAsSuchAndStillOpen) {
    test_support::FakeGame game(0);
    // The name holds the single byte E9, which is not valid UTF-8 here. The box shows it
    // converted, so on install the window has to get back from the shown name to the one on disk.
    work.Write("saison\xE9.car", VersionedFile(3, OnlyCameraTwo()));
    work.Write("caf\xE9.car", test_support::ToBytes("short"));  // never loaded: it has a description
    work.Write("caf\xE9.txt", test_support::ToBytes("Caf\xE9 pack\r\n"));
    Open();
    EXPECT_TRUE(desktop.boxes.empty()) << testing::PrintToString(desktop.Texts());
    EXPECT_EQ(SettingsBox().items, (Lines{"caf\u00E9.car", "saison\u00E9.car"}));
    EXPECT_EQ(SummaryLines(), (Lines{"Caf\u00E9 pack", "- saison\u00E9 will install :", "  - 1  Cameras"}));

    PathBox().SetText(game.ExeText());
    SettingsBox().SetItemIndex(1);
    Click("LMDExport");
    EXPECT_EQ(desktop.Texts(), Lines{"Datas from saison\u00E9.car have been successfully installed."});
    EXPECT_FALSE(test_support::SameBytes(game.exeBytes, test_support::ReadAll(game.exe)));
}

TEST_F(GridmenderWindowTest, InstallWithoutSettingsFilesDoesNothing) {
    test_support::FakeGame game(0);
    Open();
    PathBox().SetText(game.ExeText());
    Click("LMDExport");
    // The settings box still holds its control name; that no error box appears means it was not
    // tried as a file name.
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_TRUE(test_support::SameBytes(game.exeBytes, test_support::ReadAll(game.exe)));
    EXPECT_TRUE(test_support::SameBytes(game.saveBytes, test_support::ReadAll(game.save)));
}

TEST_F(GridmenderWindowTest, GameNotFoundInstallFailsOpeningThePathBox) {
    work.Write("a.car", VersionedFile(3, OnlyCameraTwo()));
    Open();
    // Asserted, because the install after it would write to whatever game the box names.
    ASSERT_EQ(PathBox().Text(), kNoGameExe);
    Click("LMDExport");
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Error);
    EXPECT_NE(desktop.boxes[0].text.find("GP4.exe"), std::string::npos) << desktop.boxes[0].text;
}

TEST_F(GridmenderWindowTest, BrowseTakesTheDialogsNameEvenOnCancel) {
    Open();
    // Cancel, a choice, cancel again. The box takes the last name confirmed so far, so the first
    // cancel empties it and the third click brings the earlier choice back over what was typed.
    desktop.fileAnswers = {std::nullopt, "/games/gp4/GP4.exe", std::nullopt};

    Click("LMDButton2");
    EXPECT_EQ(PathBox().Text(), "");  // nothing was ever confirmed
    Click("LMDButton2");
    EXPECT_EQ(PathBox().Text(), "/games/gp4/GP4.exe");
    PathBox().SetText("typed over");
    Click("LMDButton2");
    EXPECT_EQ(PathBox().Text(), "/games/gp4/GP4.exe");

    // Each time from the registry, not from the path box.
    ASSERT_EQ(desktop.dialogsSeen.size(), 3u);
    for (const ui::OpenDialog& dialog : desktop.dialogsSeen) {
        // No game is registered, so the folder in front is empty. The dialog is given a backslash
        // on both systems, unlike the path box.
        EXPECT_EQ(dialog.initialFolder, "\\GP4.exe");
        EXPECT_EQ(dialog.filter, "GP4 exe file|*.exe");
    }
}

// The system's open dialog may leave the working folder where the file was
// chosen: the settings file is still read from the settings folder.
TEST_F(GridmenderWindowTest, ADialogThatMovesTheWorkingFolderChangesNothingOfTheInstall) {
    const test_support::FakeGame game(0);
    const test_support::FakeGame expected(0);
    const Bytes settings = test_support::SettingsForEveryGameFile();
    // Its content differs from b.car's, so installing the wrong one would show in the game files.
    work.Write("a.car", VersionedFile(3, OnlyCameraTwo()));
    work.Write("b.car", settings);
    Open();
    test_support::InstallThroughTheCore((work.path() / "b.car").string(), 2, expected);

    desktop.choosersMoveTo = game.folder.path();
    desktop.fileAnswers = {game.ExeText()};
    Click("LMDButton2");
    // current_path gives the folder with links resolved, so the other side is made canonical too.
    // Had the folder not moved, the rest would prove nothing, hence an assertion.
    ASSERT_EQ(std::filesystem::current_path(), std::filesystem::canonical(game.folder.path()));
    SettingsBox().SetItemIndex(1);
    Click("LMDExport");
    EXPECT_EQ(desktop.Texts(), Lines{"Datas from b.car have been successfully installed."});
    test_support::ExpectSameGameFiles(expected, game);
}

TEST_F(GridmenderWindowTest, BrowseStartsAtTheGameFound) {
    TempFolder game;
    game.Write("GP4.exe", "MZ");
    RegisterGame(game.path().string());
    Open();
    // Typed text must not steer the dialog: its start comes from the registered folder, with the
    // name joined by a backslash.
    PathBox().SetText("typed over");
    Click("LMDButton2");
    ASSERT_EQ(desktop.dialogsSeen.size(), 1u);
    EXPECT_EQ(desktop.dialogsSeen[0].initialFolder, game.path().string() + "\\GP4.exe");
}

TEST_F(GridmenderWindowTest, CloseClosesTheWindow) {
    Open();
    // Checked before the click, so that the closing seen afterwards can only come from the button.
    EXPECT_FALSE(factory->window().closed);
    Click("LMDButton1");
    EXPECT_TRUE(factory->window().closed);
    EXPECT_TRUE(desktop.boxes.empty());
}

}  // namespace
