/*
 * Opens the patcher's form in a temporary working folder and checks what start-up and the buttons
 * do. A test first writes its settings files, descriptions, picture or registry, then calls Open.
 * Start-up fills the path box and the file list, then the summary, then places the picture, and a
 * settings file it can't read ends it partway. Controls are looked up by object name, and message
 * boxes are read from a recorder. The install tests click the button against a fake game and
 * compare whole files with expected bytes put together by hand.
 */
#include "fixtures/bytes.h"
#include "fixtures/settings_file.h"
#include "patcher/ChoosePath.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/same_bytes.h"

#include "patcher/save_checksum.h"
#include "tests/patcher/jpeg_test_picture.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "ui/message_box.h"
#include "ui/window_size.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <bit>
#include <memory>

namespace {

using fixtures::ByteWriter;
using fixtures::HeaderMasks;
using test_support::Bytes;
using test_support::TempFolder;

// Number of records a mask asks for: one per set bit, so 0b101 gives 2, but a mask of 4096 or more
// gives 12 whatever its bits.
std::size_t Count(std::uint16_t mask) { return mask >= 4096 ? 12 : static_cast<std::size_t>(std::popcount(mask)); }

// A versioned settings file whose blocks hold pattern bytes of exactly the
// lengths its masks ask for.
Bytes VersionedFile(std::uint16_t version, const HeaderMasks& m, std::uint32_t seed = 1) {
    // Only version 4 has blocks for external wheels and team names; in version 3 those two masks
    // add no bytes.
    const bool v4 = version == 4;
    // AllKinds in version 4 makes 60 + 8 + 8 + 16 + 4 + 44 = 140 bytes here, 76 for the car items
    // and 16 + 64 for wheels and names, 296 in all.
    std::size_t length = 20 * Count(m.camera) + 4 * Count(m.tCam) + 8 * Count(m.helmet) + 4 * Count(m.armColor) +
                         4 * Count(m.rimColor) + 4 * Count(m.tyreType);
    // Car items aren't repeated records: each bit brings one block with a length of its own.
    if (m.carItem & 1) length += 4;
    if (m.carItem & 2) length += 12;
    if (m.carItem & 4) length += 12;
    if (m.carItem & 8) length += 48;
    if (v4) length += 8 * Count(m.externalWheel) + 32 * Count(m.teamName);
    ByteWriter file;
    file.Raw(fixtures::VersionedHeader(version, m)).Raw(fixtures::Pattern(length, seed));
    return file.bytes();
}

QStringList Lines(std::initializer_list<const char*> lines) {
    QStringList list;
    for (const char* line : lines) list << line;
    return list;
}

class GridmenderWindow : public testing::Test {
protected:
    // The order of these members matters. The environment and working-folder guards take the paths
    // of the two folders, so the folders must be built before them and, as members are destroyed
    // in reverse, outlive them.
    TempFolder work;
    TempFolder prefix;  // an empty Wine prefix: the game is found only when a test registers it
    test_support::ScopedEnvironment wine{"WINEPREFIX", prefix.path().string()};
    test_support::WorkingFolder here{work.path()};
    ui::MessageRecorder boxes;

    // Files must be in place before this call, because start-up reads them here: tests look at the
    // list, summary and picture right after it, without running an event loop.
    std::unique_ptr<TForm1> Open() {
        auto form = std::make_unique<TForm1>();
        form->show();
        return form;
    }

    // Throws when no child has this name and type, so the test fails with the control's name
    // instead of following a null pointer.
    template <typename Control>
    static Control& Find(TForm1& form, const char* name) {
        auto* control = form.findChild<Control*>(name);
        if (control == nullptr) throw std::runtime_error(std::string("no control ") + name);
        return *control;
    }

    // Splitting an empty text would give one empty line, so an empty memo is turned into an empty
    // list here.
    static QStringList MemoLines(TForm1& form) {
        const QString text = Find<QPlainTextEdit>(form, "Memo1").toPlainText();
        return text.isEmpty() ? QStringList() : text.split('\n');
    }

    // Size including the window frame, which takes 8 pixels of width and 34 of height: 401 x 324
    // outside leaves 393 x 290 for the controls.
    static QSize Outer(TForm1& form) { return ui::OuterSize(form, ui::kSizeableBorder); }

    static void Click(TForm1& form, const char* button) {
        QTest::mouseClick(&Find<QPushButton>(form, button), Qt::LeftButton);
    }

    // Writes the registry in Wine's text form, where backslashes are doubled. The folder goes in
    // as given, so it must hold no backslash or quote. Call it before Open if the path box is to
    // show the game.
    void RegisterGame(const std::string& folder) {
        prefix.Write("system.reg", "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                                   "[Software\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir] 1700000000\n"
                                   "\"Directory\"=\"" +
                                       folder + "\"\n");
    }
};

TEST_F(GridmenderWindow, ListsSettingsFilesSortedWithoutCaseAndSelectsTheFirst) {
    // The .txt beside each .car is a description, which takes the place of loading the settings,
    // so these empty files raise no error box.
    for (const char* name : {"b", "A", "C"}) {
        work.Write(std::string(name) + ".car", "");
        work.Write(std::string(name) + ".txt", "");
    }
    // A folder whose name matches the mask is searched too; others are not.
    work.Write("old.car/x.car", "");
    work.Write("old.car/x.txt", "");
    work.Write("other/y.car", "");
    work.Write("notes.txt", "");
    auto form = Open();
    auto& box = Find<QComboBox>(*form, "ComboBox1");
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    // Plain byte order would put "C.car" before "b.car". Files in a folder are listed with a
    // backslash, whatever the disk uses.
    EXPECT_EQ(items, Lines({"A.car", "b.car", "C.car", "old.car\\x.car"}));
    EXPECT_EQ(box.currentText(), "A.car");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(GridmenderWindow, ListFilesExAddsFoldersAndThePrefixWhenAsked) {
    work.Write("sub/a.car", "");
    work.Write("sub/deep.car/b.car", "");
    work.Write("sub/plain/c.car", "");
    struct Case {
        bool descend, includeFolders;
        std::vector<std::string> expected;
    };
    // The folder "plain" doesn't match the mask, so c.car is missing even when descending. With
    // folders included, a matching folder that isn't entered is listed bare, as "sub\deep.car";
    // one that is entered comes after its files with a backslash, and the starting prefix comes
    // last.
    for (const Case& c : {Case{false, false, {"sub\\a.car"}},
                          Case{true, false, {"sub\\a.car", "sub\\deep.car\\b.car"}},
                          Case{false, true, {"sub\\a.car", "sub\\deep.car", "sub\\"}},
                          Case{true, true, {"sub\\a.car", "sub\\deep.car\\b.car", "sub\\deep.car\\", "sub\\"}}}) {
        EXPECT_EQ(TForm1::ListFilesEx("sub\\", "*.car", c.descend, c.includeFolders), c.expected)
            << "descend " << c.descend << ", include folders " << c.includeFolders;
    }
}

struct SummaryCase {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> files;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SummaryCase; without it a failure would print the case as raw bytes.
void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }

class Summary : public GridmenderWindow, public testing::WithParamInterface<SummaryCase> {};

TEST_P(Summary, Lines) {
    // Written before Open, since the summary is made during start-up.
    for (const auto& [name, bytes] : GetParam().files) work.Write(name, bytes);
    auto form = Open();
    EXPECT_EQ(MemoLines(*form), GetParam().expected);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.Texts().join(" | ").toStdString();
}

// The summary prints the number of set bits in each mask: 3, 2, 1, 4, 1 and 11 here, then 2 and 2
// for the masks of version 4.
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

// Mask 2 is camera number 2. The summary counts cameras and doesn't number them, so its line says
// 1.
HeaderMasks OnlyCameraTwo() {
    HeaderMasks m;
    m.camera = 2;
    return m;
}

// The line for tyres comes before the one for chase cameras, although its bit is the higher one.
HeaderMasks TyresAndChase() {
    HeaderMasks m;
    m.carItem = 0b1001;  // items 4 and 1
    return m;
}

// In the second case one form loads both files, so masks left from the version 4 file would show
// up as wheel and name lines for b. Fixed-layout files load without an error but add no lines, not
// even a heading. Main.txt comes first, and a description stands in for its settings file, which
// is why "short" does no harm. The bytes E9 and 80 must come out as Windows-1252 letters, an
// accented e and the euro sign. A line break at the end of a text adds no empty line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Summary,
    testing::Values(
        SummaryCase{"Version4",
                    {{"alpha.car", VersionedFile(4, AllKinds())}},
                    Lines({"- alpha will install :", "  - 3  Cameras", "  - 2  teams t-cam positions",
                           "  - 1  teams helmets positions", "  - 4  teams arms colors", "  - 1  teams rims colors",
                           "  - 11  teams tyre types", "  - Tyres Positions", "  - Dash Board Position",
                           "  - Cockpit Steering Wheel position", "  - Chase Cameras",
                           "  - 2  teams external steering wheel positions", "  - 2  team names"})},
        SummaryCase{"Version3AfterVersion4ShowsNoWheelOrNameLines",
                    {{"a.car", VersionedFile(4, AllKinds())}, {"b.car", VersionedFile(3, OnlyCameraTwo())}},
                    Lines({"- a will install :", "  - 3  Cameras", "  - 2  teams t-cam positions",
                           "  - 1  teams helmets positions", "  - 4  teams arms colors", "  - 1  teams rims colors",
                           "  - 11  teams tyre types", "  - Tyres Positions", "  - Dash Board Position",
                           "  - Cockpit Steering Wheel position", "  - Chase Cameras",
                           "  - 2  teams external steering wheel positions", "  - 2  team names",
                           "- b will install :", "  - 1  Cameras"})},
        SummaryCase{"TyresBeforeChase",
                    {{"t.car", VersionedFile(3, TyresAndChase())}},
                    Lines({"- t will install :", "  - Tyres Positions", "  - Chase Cameras"})},
        SummaryCase{"FixedLayoutsAddNothing",
                    {{"f0.car", fixtures::FixedSettingsFile(556, 3)},
                     {"f2.car", fixtures::FixedSettingsFile(580, 4)},
                     {"z.car", VersionedFile(3, OnlyCameraTwo())}},
                    Lines({"- z will install :", "  - 1  Cameras"})},
        // A damaged settings file with a description is never loaded.
        SummaryCase{"DescriptionReplacesTheLoad",
                    {{"Main.txt", test_support::ToBytes("Welcome\r\n\r\nPick one\r\n")},
                     {"broken.car", test_support::ToBytes("short")},
                     {"broken.txt", test_support::ToBytes("Broken car\nby me\n")},
                     {"c.car", VersionedFile(3, OnlyCameraTwo())}},
                    Lines({"Welcome", "", "Pick one", "Broken car", "by me", "- c will install :", "  - 1  Cameras"})},
        SummaryCase{"MainTextWithoutSettingsFiles",
                    {{"Main.txt", test_support::ToBytes("Gridmender pack\r\nCaf\xE9 \x80 edition")}},
                    QStringList{"Gridmender pack", QString::fromUtf8("Caf\u00E9 \u20AC edition"),
                                "No setting files is present in the Gridmender's folder."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridmenderWindow, UnreadableSettingsFileStopsStartUpButTheWindowOpens) {
    work.Write("a.car", VersionedFile(3, OnlyCameraTwo()));
    // 100 bytes are too few for this layout, so loading it fails between two good files: a.car is
    // already in the summary and c.car must not be.
    work.Write("bad.car", fixtures::FixedSettingsFile(100, 5));
    work.Write("c.car", VersionedFile(3, OnlyCameraTwo()));
    work.Write("GP4Image.jpg", test_support::MakeJpeg(400, 300, {0, 0, 255}));
    auto form = Open();

    // The checks below index the first box, so a wrong count has to end the test here.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_TRUE(boxes.boxes()[0].text.contains("bad.car")) << boxes.boxes()[0].text.toStdString();
    EXPECT_TRUE(boxes.boxes()[0].text.contains("read past the end of the file"));
    EXPECT_EQ(MemoLines(*form), Lines({"- a will install :", "  - 1  Cameras"}));
    // The path box and the list came first.
    EXPECT_EQ(Find<QLineEdit>(*form, "LMDEdit").text(), "\\GP4.exe");
    // The list was filled before any file was loaded, so it also holds the bad one and the one
    // behind it.
    EXPECT_EQ(Find<QComboBox>(*form, "ComboBox1").count(), 3);
    // No picture, the summary at its design place, the size not pinned.
    EXPECT_TRUE(Find<QLabel>(*form, "Image1").pixmap().isNull());
    // The memo is moved to fill the free space only in a later step of start-up, which this run
    // doesn't reach.
    EXPECT_EQ(Find<QPlainTextEdit>(*form, "Memo1").geometry(), QRect(184, 8, 201, 209));
    EXPECT_EQ(Outer(*form), QSize(401, 324));
    // Equal minimum and maximum sizes would mean a pinned window; start-up ended before that. A
    // damaged picture, in contrast, still leaves the window pinned.
    EXPECT_NE(form->minimumSize(), form->maximumSize());
}

// The picture's size, then the outer window size and the place of the image label that should
// follow from it.
struct PictureCase {
    int width, height;
    QSize outer;
    QRect image;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }

class PictureSizes : public GridmenderWindow, public testing::WithParamInterface<PictureCase> {};

TEST_P(PictureSizes, WindowFollowsThePicture) {
    const PictureCase& c = GetParam();
    work.Write("GP4Image.jpg", test_support::MakeJpeg(c.width, c.height, {250, 200, 0}));
    auto form = Open();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(Outer(*form), c.outer);
    auto& image = Find<QLabel>(*form, "Image1");
    EXPECT_EQ(image.geometry(), c.image);
    EXPECT_EQ(image.pixmap().size(), QSize(c.width, c.height));

    // Takes off the frame: for the 400 x 300 picture, 408 x 564 leaves 400 x 530.
    const QSize client = c.outer - QSize(8, 34);
    auto& group = Find<QGroupBox>(*form, "GroupBox1");
    // The group box stays 66 high along the bottom edge, and the panel keeps its distance to the
    // right edge.
    EXPECT_EQ(group.geometry(), QRect(0, client.height() - 66, client.width(), 66));
    EXPECT_EQ(Find<QWidget>(*form, "Panel1").geometry(), QRect(client.width() - 142, 15, 140, 49));
    // These two widths follow the window only when there is a picture. At the designed width of
    // 393 the sums would give 174 and 212, while the form without a picture keeps 172 and 211.
    EXPECT_EQ(Find<QLineEdit>(*form, "LMDEdit").width(), client.width() - 219);
    EXPECT_EQ(Find<QComboBox>(*form, "ComboBox1").width(), client.width() - 181);
    // The summary fills what the picture and the group box leave.
    QRect free(0, 0, client.width(), client.height() - 66);
    // A wide picture has the summary below it, a tall or square one beside it. For 400 x 300 the
    // memo is 400 x 164 from y = 300; for 200 x 300 it is 332 x 300 from x = 200. setTop and
    // setLeft move one edge and keep the opposite one.
    if (c.height < c.width) free.setTop(c.height);
    else free.setLeft(c.width);
    EXPECT_EQ(Find<QPlainTextEdit>(*form, "Memo1").geometry(), free);
}

// The square picture is the limit of the choice between below and beside: it has to go with the
// tall one.
INSTANTIATE_TEST_SUITE_P(Cases, PictureSizes,
                         testing::Values(PictureCase{400, 300, {408, 564}, {0, 0, 400, 300}},
                                         PictureCase{200, 300, {540, 400}, {0, 0, 200, 300}},
                                         PictureCase{300, 300, {640, 400}, {0, 0, 300, 300}}));

TEST_F(GridmenderWindow, TheFormIsLaidOutAsDesigned) {
    auto form = Open();
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "Gridmender 2.3");
    EXPECT_EQ(form->font().family(), "MS Sans Serif");
    EXPECT_EQ(form->font().pointSize(), 8);
    struct Control {
        const char* name;
        const char* parent;
        QRect geometry;
        QString text;
        bool sizedToText = false;  // labels keep their place and height, their width fits the font
    };
    // Memo1 isn't in this table because start-up moves it when there is no picture. The combo box
    // still shows its own name, as no settings file replaced that text.
    for (const Control& c : {Control{"Image1", "Form1", {8, 8, 169, 209}, ""},
                             Control{"GroupBox1", "Form1", {0, 224, 393, 66}, "Please choose your GP4.exe file"},
                             Control{"Label2", "GroupBox1", {8, 20, 63, 13}, "File to install :", true},
                             Control{"ComboBox1", "GroupBox1", {80, 16, 211, 21}, "ComboBox1"},
                             Control{"Label1", "GroupBox1", {8, 42, 52, 13}, "GP4 Path :", true},
                             Control{"LMDEdit", "GroupBox1", {80, 40, 172, 19}, "\\GP4.exe"},
                             Control{"Panel1", "GroupBox1", {251, 15, 140, 49}, ""},
                             Control{"LMDExport", "Panel1", {52, 0, 81, 21}, "Install"},
                             Control{"LMDButton2", "Panel1", {0, 25, 41, 19}, "Browse"},
                             Control{"LMDButton1", "Panel1", {51, 24, 81, 21}, "Close"}}) {
        auto& control = Find<QWidget>(*form, c.name);
        EXPECT_EQ(control.parentWidget()->objectName(), c.parent) << c.name;
        QRect expected = c.geometry;
        // The width of a label depends on the font found on the machine, so it is taken from the
        // control and only place and height are checked.
        if (c.sizedToText) expected.setWidth(control.width());
        EXPECT_EQ(control.geometry(), expected) << c.name;
        // Combo boxes and group boxes have no property called text, so the next lines ask them for
        // their current text and title. For the plain panel the missing property gives an empty
        // string.
        QString text = control.property("text").toString();
        if (auto* box = qobject_cast<QComboBox*>(&control)) text = box->currentText();
        if (auto* group = qobject_cast<QGroupBox*>(&control)) text = group->title();
        EXPECT_EQ(text, c.text) << c.name;
    }
    auto& memo = Find<QPlainTextEdit>(*form, "Memo1");
    EXPECT_EQ(memo.parentWidget(), form.get());
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(memo.isReadOnly());
    EXPECT_EQ(memo.viewport()->palette().color(memo.viewport()->backgroundRole()),
              memo.palette().color(QPalette::Button));
    auto& box = Find<QComboBox>(*form, "ComboBox1");
    EXPECT_TRUE(box.isEditable());
    // A name can be typed into the box, but pressing Enter doesn't add it to the list.
    EXPECT_EQ(box.insertPolicy(), QComboBox::NoInsert);
}

TEST_F(GridmenderWindow, WithoutPictureTheDesignStaysAndTheSummaryFillsTheTop) {
    auto form = Open();
    EXPECT_EQ(Outer(*form), QSize(401, 324));
    EXPECT_EQ(Find<QGroupBox>(*form, "GroupBox1").geometry(), QRect(0, 224, 393, 66));
    EXPECT_EQ(Find<QWidget>(*form, "Panel1").geometry(), QRect(251, 15, 140, 49));
    // The whole client area above the group box: 290 - 66 = 224 high.
    EXPECT_EQ(Find<QPlainTextEdit>(*form, "Memo1").geometry(), QRect(0, 0, 393, 224));
    EXPECT_EQ(Find<QLineEdit>(*form, "LMDEdit").width(), 172);
    EXPECT_EQ(Find<QComboBox>(*form, "ComboBox1").width(), 211);
    EXPECT_EQ(Find<QComboBox>(*form, "ComboBox1").currentText(), "ComboBox1");
}

TEST_F(GridmenderWindow, DamagedPictureIsReportedAndTheWindowStaysAsDesigned) {
    Bytes picture = test_support::MakeJpeg(400, 300, {0, 0, 255});
    // Half a JPEG keeps a valid start, so the failure comes from decoding and not from a missing
    // or foreign file.
    picture.resize(picture.size() / 2);
    work.Write("GP4Image.jpg", picture);
    auto form = Open();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_TRUE(boxes.boxes()[0].text.contains("GP4Image.jpg"));
    EXPECT_TRUE(Find<QLabel>(*form, "Image1").pixmap().isNull());
    EXPECT_EQ(Outer(*form), QSize(401, 324));
    // Start-up goes on after a bad picture, up to the pinning of the size.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
}

TEST_F(GridmenderWindow, SizeIsPinnedAfterStartUp) {
    for (bool withPicture : {false, true}) {
        TempFolder folder;
        // Replaces the fixture's working folder for this round, so that the picture of one round
        // can't be seen by the other. It is declared after the folder and so goes away before it.
        test_support::WorkingFolder inFolder(folder.path());
        if (withPicture) folder.Write("GP4Image.jpg", test_support::MakeJpeg(200, 300, {1, 2, 3}));
        auto form = Open();
        const QSize before = form->size();
        EXPECT_EQ(form->minimumSize(), before);
        EXPECT_EQ(form->maximumSize(), before);
        // Qt holds a resize between the minimum and maximum size, so with both equal this has no
        // effect.
        form->resize(before + QSize(50, 50));
        EXPECT_EQ(form->size(), before) << "with picture " << withPicture;
    }
}

TEST_F(GridmenderWindow, PathBoxFromTheRegistry) {
    TempFolder game;
    struct Case {
        const char* name;
        bool registered;
        bool withExe;
        QString expected;
    };
    // The path box joins the registered folder and "\GP4.exe"; if no game is found the folder part
    // is empty, which leaves "\GP4.exe".
    const QString found = QString::fromStdString(game.path().string()) + "\\GP4.exe";
    for (const Case& c : {Case{"not registered", false, false, "\\GP4.exe"},
                          Case{"registered without GP4.exe", true, false, "\\GP4.exe"},
                          Case{"registered", true, true, found}}) {
        // The folders are shared by the three cases, so what the last one wrote has to go first.
        // Removing a file that doesn't exist is no error.
        std::filesystem::remove(prefix / "system.reg");
        std::filesystem::remove(game / "GP4.exe");
        if (c.registered) RegisterGame(game.path().string());
        // Two bytes are enough: for the path box the file only has to exist.
        if (c.withExe) game.Write("GP4.exe", "MZ");
        auto form = Open();
        EXPECT_EQ(Find<QLineEdit>(*form, "LMDEdit").text(), c.expected) << c.name;
    }
}

TEST_F(GridmenderWindow, InstallWritesTheGameFiles) {
    test_support::FakeGame game(0);
    // One bit per kind, each for a different number, so a record put in the wrong slot changes
    // bytes that the whole-file comparison covers.
    HeaderMasks m;
    m.camera = 2;         // camera 2
    m.tCam = 1;           // team 1
    m.tyreType = 2;       // team 2
    m.carItem = 8;        // tyre positions
    // 6 + 14 = 20 bytes, the length of one camera record.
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
    auto form = Open();
    Find<QLineEdit>(*form, "LMDEdit").setText(QString::fromStdString(game.ExeText()));
    Click(*form, "LMDExport");

    EXPECT_EQ(boxes.Texts(), QStringList{"Datas from A.car have been successfully installed."});

    // The expected files start from the game's own bytes and get just the changes an install
    // should make, so a stray write anywhere fails the comparison.
    Bytes exe = game.exeBytes;
    const std::size_t cameraBase = 2572840;
    // The first three numbers of a camera are doubled on their way into the game, 100, 200, 300
    // becoming 200, 400, 600; the other 14 bytes are copied as they are.
    fixtures::Put(exe, cameraBase + 12 + 20 * 2,
                      ByteWriter().U16(200).U16(400).U16(600).Raw(fixtures::Pattern(14, 9)).bytes());
    fixtures::Put(exe, 2356696, tCam);
    // The brand name fills a field of 16 bytes, so the rest of it must be zeroed and not keep old
    // text.
    Bytes brand = test_support::ToBytes("michelin");
    brand.resize(16, 0);
    fixtures::Put(exe, 2352536, brand);
    EXPECT_TRUE(test_support::SameBytes(exe, test_support::ReadAll(game.exe)));

    Bytes wad = game.wadBytes;
    // The same places within the mesh entry that PatchTyrePositions uses; the last record ends at
    // byte 204.
    const std::size_t recordOffsets[] = {84, 108, 168, 192};
    for (std::size_t i = 0; i < 4; ++i)
        fixtures::Put(wad, game.meshDataOffset + recordOffsets[i],
                          Bytes(tyres.begin() + 12 * i, tyres.begin() + 12 * (i + 1)));
    EXPECT_TRUE(test_support::SameBytes(wad, test_support::ReadAll(game.wad)));

    Bytes save = game.saveBytes;
    // The save gets 4 bytes for each of the 11 teams, also for those the settings file doesn't
    // name. Team 2, at 96936, gets 34 03 twice and the others 35 03.
    for (std::size_t team = 1; team <= 11; ++team)
        fixtures::Put(save, 96932 + 4 * (team - 1),
                          team == 2 ? Bytes{0x34, 0x03, 0x34, 0x03} : Bytes{0x35, 0x03, 0x35, 0x03});
    TempFolder expected;
    const auto expectedSave = expected.Write("f1gstate.sav", save);
    // The changed save needs a new checksum. It is made with the patcher's own function, so this
    // test shows that the checksum is renewed, not that the sum itself is right.
    patcher::SaveChecksum(expectedSave);
    EXPECT_TRUE(test_support::SameBytes(test_support::ReadAll(expectedSave), test_support::ReadAll(game.save)));
}

TEST_F(GridmenderWindow, InstallLoadsWhatIsTypedAndAFailedLoadWritesNothing) {
    test_support::FakeGame game(0);
    work.Write("listed.car", VersionedFile(3, HeaderMasks{}));
    // Its extension keeps it out of the list, so it can only be installed by typing its name.
    work.Write("typed.bin", VersionedFile(3, HeaderMasks{}));  // not in the list
    auto form = Open();
    Find<QLineEdit>(*form, "LMDEdit").setText(QString::fromStdString(game.ExeText()));
    auto& box = Find<QComboBox>(*form, "ComboBox1");

    // Clears the recorder and the edit line first, so the boxes seen afterwards belong to this
    // click and the name doesn't join on to an earlier one.
    auto typeAndInstall = [&](const char* name) {
        boxes.Clear();
        box.lineEdit()->clear();
        QTest::keyClicks(box.lineEdit(), name);
        Click(*form, "LMDExport");
    };

    typeAndInstall("nosuch.car");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_TRUE(boxes.Texts()[0].contains("nosuch.car")) << boxes.Texts()[0].toStdString();
    // Loading comes before the first write to the game, so a name that can't be opened leaves both
    // files as they were.
    EXPECT_TRUE(test_support::SameBytes(game.exeBytes, test_support::ReadAll(game.exe)));
    EXPECT_TRUE(test_support::SameBytes(game.saveBytes, test_support::ReadAll(game.save)));

    typeAndInstall("typed.bin");
    EXPECT_EQ(boxes.Texts(), QStringList{"Datas from typed.bin have been successfully installed."});
    // Even a settings file with empty masks changes the save, which shows that this install did
    // run.
    EXPECT_FALSE(test_support::SameBytes(game.saveBytes, test_support::ReadAll(game.save)));
}

// Names unpacked from a Windows archive keep their ANSI bytes on disk.
TEST_F(GridmenderWindow, NamesInAnsiAreShownAsSuchAndStillOpen) {
    test_support::FakeGame game(0);
    // The escape E9 is one raw byte in the name on disk. In C++ a hex escape swallows any hex
    // digits behind it, so take care which letter follows when adding names.
    work.Write("saison\xE9.car", VersionedFile(3, OnlyCameraTwo()));
    work.Write("caf\xE9.car", test_support::ToBytes("short"));  // never loaded: it has a description
    work.Write("caf\xE9.txt", test_support::ToBytes("Caf\xE9 pack\r\n"));
    auto form = Open();
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.Texts().join(" | ").toStdString();
    auto& box = Find<QComboBox>(*form, "ComboBox1");
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), QString::fromUtf8("caf\u00E9.car"));
    EXPECT_EQ(box.itemText(1), QString::fromUtf8("saison\u00E9.car"));
    EXPECT_EQ(MemoLines(*form), (QStringList{QString::fromUtf8("Caf\u00E9 pack"),
                                             QString::fromUtf8("- saison\u00E9 will install :"), "  - 1  Cameras"}));

    Find<QLineEdit>(*form, "LMDEdit").setText(QString::fromStdString(game.ExeText()));
    // Picks the second name, since the first file is too short to load. The accented name shown
    // has to be turned back into the bytes on disk to open it.
    box.setCurrentIndex(1);
    Click(*form, "LMDExport");
    EXPECT_EQ(boxes.Texts(),
              QStringList{QString::fromUtf8("Datas from saison\u00E9.car have been successfully installed.")});
    EXPECT_FALSE(test_support::SameBytes(game.exeBytes, test_support::ReadAll(game.exe)));
}

TEST_F(GridmenderWindow, InstallWithoutSettingsFilesDoesNothing) {
    test_support::FakeGame game(0);
    auto form = Open();
    Find<QLineEdit>(*form, "LMDEdit").setText(QString::fromStdString(game.ExeText()));
    Click(*form, "LMDExport");
    // With an empty list the click ends quietly: the text "ComboBox1" still in the box must not be
    // taken for a file name, which would bring up an error.
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(test_support::SameBytes(game.exeBytes, test_support::ReadAll(game.exe)));
    EXPECT_TRUE(test_support::SameBytes(game.saveBytes, test_support::ReadAll(game.save)));
}

TEST_F(GridmenderWindow, GameNotFoundInstallFailsOpeningThePathBox) {
    work.Write("a.car", VersionedFile(3, OnlyCameraTwo()));
    auto form = Open();
    ASSERT_EQ(Find<QLineEdit>(*form, "LMDEdit").text(), "\\GP4.exe");
    Click(*form, "LMDExport");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Error);
    // The settings file loads, so the error must name the game's program, whose path is still the
    // bare "\GP4.exe".
    EXPECT_TRUE(boxes.Texts()[0].contains("GP4.exe")) << boxes.Texts()[0].toStdString();
}

// Answers the open dialog in place of a user, one prepared answer per opening, and notes how each
// dialog was set up. An empty answer stands for Cancel.
class ScopedDialogAnswers {
public:
    explicit ScopedDialogAnswers(std::vector<std::optional<QString>> answers) : answers_(std::move(answers)) {
        // The hook holds a pointer to this object, so the object has to stay where it is and
        // outlive the clicks that open a dialog.
        ui::TOpenDialog::SetTestAnswer([this](const ui::TOpenDialog& dialog) {
            seen.push_back({dialog.InitialDir, dialog.Filter});
            // at() throws if a dialog is opened more often than the test prepared for.
            auto answer = answers_.at(next_++);
            return answer;
        });
    }
    // Takes the hook away again, or a later dialog would call into a destroyed object.
    ~ScopedDialogAnswers() { ui::TOpenDialog::SetTestAnswer({}); }
    std::vector<std::pair<QString, QString>> seen;  // initial folder, filter

private:
    std::vector<std::optional<QString>> answers_;
    std::size_t next_ = 0;
};

TEST_F(GridmenderWindow, BrowseTakesTheDialogsNameEvenOnCancel) {
    auto form = Open();
    auto& path = Find<QLineEdit>(*form, "LMDEdit");
    // Cancel, confirm, cancel: the first shows the dialog's name while still empty, the last shows
    // it keeping the confirmed one.
    ScopedDialogAnswers dialog({std::nullopt, QString("/games/gp4/GP4.exe"), std::nullopt});

    Click(*form, "LMDButton2");
    // Cancel isn't ignored: the path box takes the dialog's empty name and loses "\GP4.exe".
    EXPECT_EQ(path.text(), "");  // nothing was ever confirmed
    Click(*form, "LMDButton2");
    EXPECT_EQ(path.text(), "/games/gp4/GP4.exe");
    path.setText("typed over");
    Click(*form, "LMDButton2");
    // The typed text gives way to the name confirmed last time, because the dialog remembers it
    // between openings.
    EXPECT_EQ(path.text(), "/games/gp4/GP4.exe");

    // Each time from the registry, not from the path box.
    ASSERT_EQ(dialog.seen.size(), 3u);
    for (const auto& [initialDir, filter] : dialog.seen) {
        // The path box held three different texts before these clicks, yet the start folder is the
        // same each time.
        EXPECT_EQ(initialDir, "\\GP4.exe");
        EXPECT_EQ(filter, "GP4 exe file|*.exe");
    }
}

TEST_F(GridmenderWindow, BrowseStartsAtTheGameFound) {
    TempFolder game;
    game.Write("GP4.exe", "MZ");
    RegisterGame(game.path().string());
    auto form = Open();
    Find<QLineEdit>(*form, "LMDEdit").setText("typed over");
    ScopedDialogAnswers dialog({std::nullopt});
    Click(*form, "LMDButton2");
    ASSERT_EQ(dialog.seen.size(), 1u);
    // The start folder contains the program's name as well, as it is the same text the path box
    // gets at start-up.
    EXPECT_EQ(dialog.seen[0].first, QString::fromStdString(game.path().string()) + "\\GP4.exe");
}

TEST_F(GridmenderWindow, CloseEndsTheMessageLoopNormally) {
    auto form = Open();
    // A delay of 0 lets the click happen once exec() is running; before that there would be no
    // loop to end.
    QTimer::singleShot(0, form.get(), [&] { Click(*form, "LMDButton1"); });
    // Only a safety net, should Close not end the loop.
    QTimer::singleShot(10000, form.get(), [] { QApplication::exit(99); });
    // Code 0 means that Close ended the loop, 99 that the safety timer did. Both timers are tied
    // to the form, so the long one can't fire after the form is gone.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
