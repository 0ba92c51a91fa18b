/*
 * Checks how a package file is read into its model, how damage is reported, which source files are
 * found missing and how the target list is emptied. Most tests describe a package as a
 * PackageLayout, let MakePackage turn it into bytes, write these to a temporary folder and load
 * them back. Described turns the loaded model into a layout again, so that the two can be compared
 * whole. The damage cases change single bytes or lengths of one well-formed file at offsets worked
 * out from its layout.
 */
#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "installer/package_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixtures::MakePackage;
using fixtures::PackageLayout;
using fixtures::PutU32;
using installer::DamagedPackage;
using wad::FieldText;
using installer::FindMissingSources;
using installer::LoadPackage;
using installer::PackageFile;
using installer::PackageTarget;
using installer::ReadPackageTitle;
using installer::ReleaseTargets;
using test_support::Bytes;
using test_support::TempFolder;
using test_support::WorkingFolder;

namespace {

// The model in the form the test files are made from, to compare the two.
PackageLayout Described(const PackageFile& model) {
    PackageLayout described{model.title, model.author, {}, model.command};
    for (const PackageTarget& target : model.targets) {
        // The reference stays good for the whole pass, as the list of targets grows again only at
        // the next one.
        auto& out = described.targets.emplace_back();
        out.archive = std::string(wad::FieldText(target.archiveName));
        // Names are kept as one block with 128 bytes for each file, so the block's size must
        // follow from the file count. These are EXPECT checks because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(target.sourceNames.size(), target.fileCount * 128u);
        EXPECT_EQ(target.entryNames.size(), target.fileCount * 128u);
        for (std::uint32_t k = 0; k < target.fileCount; ++k)
            out.pairs.push_back({std::string(target.SourceName(k)), std::string(target.EntryName(k))});
    }
    return described;
}

// Has a target with files and one without, both kinds of slash and an absolute source. The damage
// test's offsets rest on these texts: the title takes 14 bytes and the author 28, each with its
// NUL, so a change here means a change there.
const PackageLayout kTwoTargets{"Red Bull 2003",
                              "by someone\r\nwww.example.net",
                              {{"cars.wad", {{"cars\\rb.tex", "Cars\\RB.TEX"}, {"/abs/helmet.tex", "helmet.tex"}}},
                               {"maps.wad", {}}},
                              "readme.txt"};

}  // namespace

TEST(LoadPackage, FillsTheModelInFileOrder) {
    TempFolder folder;
    Bytes withTrailer = MakePackage(kTwoTargets);
    // Whatever follows the command is ignored, so the trailer must not change the result.
    withTrailer.insert(withTrailer.end(), {'j', 'u', 'n', 'k'});
    // A title whose length counts no NUL is all of its bytes; one with a NUL
    // ends there.
    Bytes rawTitles = {3, 0, 0, 0, 'a', 'b', 'c', 5, 0, 0, 0, 'x', 0, 'y', 'z', 0, 0, 0, 0, 0};
    // The 20 bytes above end with a target count of 0; these 128 are the command field, which has
    // a fixed size and is empty here.
    rawTitles.insert(rawTitles.end(), 128, 0);
    struct Case {
        std::string label;
        Bytes file;
        PackageLayout expected;
    } cases[] = {
        {"two targets, one without files", MakePackage(kTwoTargets), kTwoTargets},
        {"no targets, no command", MakePackage({"t", "a", {}, ""}), {"t", "a", {}, ""}},
        {"same archive twice, same entry twice",
         MakePackage({"t", "a", {{"x.wad", {{"1", "e"}, {"2", "E"}}}, {"x.wad", {{"3", "e"}}}}, "go.exe"}),
         {"t", "a", {{"x.wad", {{"1", "e"}, {"2", "E"}}}, {"x.wad", {{"3", "e"}}}}, "go.exe"}},
        {"bytes after the command", withTrailer, kTwoTargets},
        {"texts without and with NUL", rawTitles, {"abc", "x", {}, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto path = folder.Write("pack.wii", c.file);
        PackageFile model;
        LoadPackage(path, model);
        EXPECT_EQ(Described(model), c.expected);
        // Loading leaves the entry count at 0, as the package file holds no such number.
        for (const PackageTarget& target : model.targets) EXPECT_EQ(target.entryCount, 0u);
        // The title read on its own must agree with the one from the full load, also for a title
        // without a NUL.
        EXPECT_EQ(ReadPackageTitle(path), c.expected.title);
    }
}

TEST(LoadPackage, RefusesADamagedFileAndLeavesTheModelEmpty) {
    TempFolder folder;
    const Bytes good = MakePackage(kTwoTargets);
    // Offsets of the fields in kTwoTargets' file.
    const std::size_t title = 0, author = 4 + 14, targets = author + 4 + 28, cars = targets + 4,
                      carsCount = cars + 128, carsSources = carsCount + 4, carsEntries = carsSources + 256,
                      maps = carsEntries + 256, command = maps + 128 + 4;
    // Guards the offsets above: they put the command at 830, which makes a file of 958 bytes. If
    // the layout or the texts change, the test stops here instead of damaging the wrong fields.
    ASSERT_EQ(good.size(), command + 128);
    auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    // Works on a copy, so each case starts from the same good file.
    auto with = [&](auto change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    // Fills one whole name field with letters, so that no NUL ends the text; every other field
    // stays valid.
    auto noNul = [&](std::size_t at) { return with([at](Bytes& b) { std::fill_n(b.begin() + at, 128, 'x'); }); };
    // Two counts are chosen for their size: 0x7FFFFFFF files of 128 bytes want 274877906816 bytes,
    // which 32 bits cannot hold. With a target count of 3, the command is read as the third
    // archive name, and the file ends where its file count should be. Targets and names are
    // numbered from 1 in the messages.
    struct Case {
        std::string label;
        Bytes file;
        std::string problem;
    } cases[] = {
        {"empty file", {}, "the file ends before its title length (4 bytes wanted, 0 left)"},
        {"cut in the title", cut(title + 9), "the file ends before its title (14 bytes wanted, 5 left)"},
        {"huge title length", with([](Bytes& b) { PutU32(b, 0, 0xFFFFFFFF); }),
         "the file ends before its title (4294967295 bytes wanted, " + std::to_string(good.size() - 4) + " left)"},
        {"cut in the author length", cut(author + 2), "the file ends before its author length (4 bytes wanted, 2 left)"},
        {"no target count", cut(targets), "the file ends before its target count (4 bytes wanted, 0 left)"},
        {"cut in an archive name", cut(cars + 127), "the file ends before its target 1 archive name (128 bytes wanted, 127 left)"},
        {"cut in the source names", cut(carsSources + 200),
         "the file ends before its target 1 source name (256 bytes wanted, 200 left)"},
        {"cut in the entry names", cut(carsEntries + 255),
         "the file ends before its target 1 entry name (256 bytes wanted, 255 left)"},
        {"huge file count", with([&](Bytes& b) { PutU32(b, carsCount, 0x7FFFFFFF); }),
         "the file ends before its target 1 source name (274877906816 bytes wanted, " +
             std::to_string(good.size() - carsSources) + " left)"},
        {"more targets than the file holds", with([&](Bytes& b) { PutU32(b, targets, 3); }),
         "the file ends before its target 3 file count (4 bytes wanted, 0 left)"},
        {"no command", cut(command + 10), "the file ends before its command (128 bytes wanted, 10 left)"},
        {"archive name without NUL", noNul(maps), "its target 2 archive name holds no NUL in its 128 bytes"},
        {"source name without NUL", noNul(carsSources + 128), "its target 1 source name 2 holds no NUL in its 128 bytes"},
        {"entry name without NUL", noNul(carsEntries), "its target 1 entry name 1 holds no NUL in its 128 bytes"},
        {"command without NUL", noNul(command), "its command holds no NUL in its 128 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto path = folder.Write("broken.wii", c.file);
        PackageFile model;
        // Caught by hand rather than with EXPECT_THROW, as the message is compared in full, path
        // included.
        try {
            LoadPackage(path, model);
            ADD_FAILURE() << "no error";
        } catch (const DamagedPackage& e) {
            EXPECT_EQ(e.what(), path.string() + ": " + c.problem);
        }
        // Holds even when the damage lies in the command, after the title and both targets have
        // been read: a failed load leaves no half-filled model.
        EXPECT_TRUE(model.targets.empty());
        EXPECT_EQ(model.title, "");
        EXPECT_EQ(model.command, "");
    }
    EXPECT_THROW(ReadPackageTitle(folder.Write("short.wii", Bytes{9, 0, 0, 0, 'a'})), DamagedPackage);
    // A file that cannot be opened is a different error from one with damaged contents.
    EXPECT_THROW(ReadPackageTitle(folder / "none.wii"), platform::FileError);
}

TEST(FindMissingSources, ReportsTheFirstMissingSourceOfEachTarget) {
    TempFolder folder;
    folder.Write("Pack/Here.tex", "x");
    folder.Write("abs.tex", "x");
    const std::string absolute = (folder / "abs.tex").string();
    const std::string absentAbsolute = (folder / "gone.tex").string();
    // The first target finds pack\here.tex as Pack/Here.tex, with case and slashes ignored. The
    // last one names a folder, which does not count as a source file. An archive listed twice is
    // checked once for each listing.
    PackageLayout package{"t",
                        "a",
                        {
                            {"a.wad", {{"pack\\here.tex", "e"}, {"missing1", "e"}, {"missing2", "e"}}},
                            {"b.wad", {{absolute, "e"}, {"Pack/Here.tex", "e"}}},
                            {"c.wad", {}},
                            {"a.wad", {{absentAbsolute, "e"}, {"missing3", "e"}}},
                            {"d.wad", {{"Pack", "e"}}},
                        },
                        ""};
    auto path = folder.Write("pack.wii", MakePackage(package));
    PackageFile model;
    LoadPackage(path, model);
    // Relative names are looked up from the current folder. Declared after the temporary folder,
    // this is undone before that folder is destroyed.
    WorkingFolder here(folder.path());
    // The result follows the order of the targets; missing2 and missing3 are left out because
    // their targets already have a missing source.
    EXPECT_EQ(FindMissingSources(model), (std::vector<std::string>{"missing1", absentAbsolute, "Pack"}));
}

TEST(ReleaseTargets, EmptiesTheTargetListAndKeepsTheSentinel) {
    TempFolder folder;
    PackageFile model;
    LoadPackage(folder.Write("pack.wii", MakePackage(kTwoTargets)), model);
    ASSERT_FALSE(model.targets.empty());
    ReleaseTargets(model);
    EXPECT_TRUE(model.targets.empty());
    // In an empty list the last element is the head itself, so code that appends after the last
    // one works again after a release.
    EXPECT_EQ(&model.targets.last(), &model.targets.head());
    EXPECT_EQ(model.targets.head().fileCount, 0u);
    // A second release of the emptied list must do no harm.
    ReleaseTargets(model);
    EXPECT_TRUE(model.targets.empty());
}
