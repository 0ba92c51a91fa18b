// gp4mod wad list, extract, create and verify, run through the program.

#include "fixtures/bytes.h"
#include "fixtures/wad_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using fixtures::MakeWad;
using fixtures::Pattern;
using fixtures::PutU32;
using fixtures::WadEntry;
using test_support::AtFolder;
using test_support::Bytes;
using test_support::Gp4modRun;
using test_support::ListFolder;
using test_support::ReadAll;
using test_support::RunGp4mod;
using test_support::TempFolder;
using test_support::ToBytes;

namespace {

// Kept in sorted order, since create packs files by sorted name and its archive is compared with
// one made from this list. The next test also takes the data by index, so reordering the list
// means changing that test too.
const std::vector<WadEntry> kEntries = {
    {"Cars\\Car_Ferrari.tex", Pattern(300, 1)},
    {"Cars\\mesh.ct", Pattern(40, 2)},
    {"empty.dat", {}},
    {"readme.txt", ToBytes("hello")},
};

}  // namespace

// Round trip: the files are laid out with "/" on disk, packed, compared byte for byte with the
// fixture's own archive, and extracted into a new folder. The fixture comparison matters because
// create and extract could share a mistake that a round trip alone would hide.
TEST(WadCommand, CreateThenExtractGivesBackTheSameBytes) {
    TempFolder folder;
    folder.Write("mod/Cars/Car_Ferrari.tex", kEntries[0].data);
    folder.Write("mod/Cars/mesh.ct", kEntries[1].data);
    folder.Write("mod/empty.dat", kEntries[2].data);
    folder.Write("mod/readme.txt", kEntries[3].data);

    auto created = RunGp4mod(folder.path(), {"wad", "create", "mod", "-o", "out.wad"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(created.out, "out.wad: 4 entries packed from mod\n");
    // Sorted names with "\" between components, laid out as the installer
    // writes an archive.
    EXPECT_EQ(ReadAll(folder / "out.wad"), MakeWad(kEntries));
    // The finished archive is the sole new name, so no unfinished file stays beside it.
    EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::string>{"mod", "out.wad"}));

    auto extracted = RunGp4mod(folder.path(), {"wad", "extract", "out.wad", "-C", "back"});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(extracted.out, "4 entries extracted into back\n");
    for (const char* name : {"Cars/Car_Ferrari.tex", "Cars/mesh.ct", "empty.dat", "readme.txt"})
        EXPECT_EQ(ReadAll(folder / (std::string("back/") + name)), ReadAll(folder / (std::string("mod/") + name)))
            << name;

    // An empty folder is no error: it gives a bare entry count of zero and no directory, 4 bytes.
    TempFolder emptyFolder;
    std::filesystem::create_directory(emptyFolder / "none");
    ASSERT_EQ(RunGp4mod(emptyFolder.path(), {"wad", "create", "none", "-o", "none.wad"}).status, 0);
    EXPECT_EQ(ReadAll(emptyFolder / "none.wad"), MakeWad({}));
}

// Every case lays an old archive in place first and expects it back byte for byte, since a refusal
// must come before the output is replaced. "@" in a message marks where the path is printed in
// full, while other messages repeat the path as it was typed.
TEST(WadCommand, CreateRefusesWhatAnArchiveCannotHoldAndKeepsTheOldArchive) {
    struct Case {
        const char* label;
        std::vector<std::string> files;  // laid into the folder "mod"
        std::vector<std::string> arguments;
        std::string err;
    };
    // One byte too long: a name field is 128 bytes and has to hold a closing NUL, which leaves
    // 127.
    const std::string longName(124, 'n');  // "sub\" + 124 bytes = 128
    const Case cases[] = {
        {"a name of 128 bytes", {"mod/sub/" + longName}, {"wad", "create", "mod", "-o", "old.wad"},
         "gp4mod: @/mod/sub/" + longName + ": its entry name \"sub\\" + longName +
             "\" is 128 bytes long; an archive name holds at most 127\n"},
#ifndef _WIN32
        // Only Linux folders hold two names apart from case; the game takes
        // them for one.
        {"two names apart from case", {"mod/Cars/A.tex", "mod/cars/a.tex"}, {"wad", "create", "mod", "-o", "old.wad"},
         "gp4mod: @/mod: two of its files give the entry names \"Cars\\A.tex\" and \"cars\\a.tex\", which differ "
         "only in case: the game takes them for one; rename one of them\n"},
        // Only Linux names can hold a "\\".
        {"a backslash inside a file name", {"mod/a\\b.tex"}, {"wad", "create", "mod", "-o", "old.wad"},
         "gp4mod: @/mod/a\\b.tex: its name holds a \\, which an archive takes for a folder separator\n"},
#endif
        {"the archive inside the folder", {"mod/x.tex"}, {"wad", "create", "mod", "-o", "mod/self.wad"},
         "gp4mod: mod/self.wad: lies inside mod, so the archive would be packed into itself\n"},
        {"no folder", {"other/x.tex"}, {"wad", "create", "mod", "-o", "old.wad"}, "gp4mod: mod: is not a folder\n"},
        {"no output", {"mod/x.tex"}, {"wad", "create", "mod"},
         "gp4mod wad create: --output is required\nRun gp4mod wad create --help for more information.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const Bytes old = MakeWad({{"kept", ToBytes("old")}});
        folder.Write("old.wad", old);
        for (const auto& file : c.files) folder.Write(file, "data");
        // The case without "-o" is the one with three arguments; it is a usage error and exits
        // with 2, the refusals with 1.
        EXPECT_EQ(RunGp4mod(folder.path(), c.arguments),
                  (Gp4modRun{c.arguments.size() == 3 ? 2 : 1, "", AtFolder(c.err, folder.path())}));
        EXPECT_EQ(ReadAll(folder / "old.wad"), old);
        EXPECT_FALSE(std::filesystem::exists(folder / "old.wad.new"));
        EXPECT_FALSE(std::filesystem::exists(folder / "mod/self.wad"));
    }
}

// A killed run's unfinished file beside the output is a leftover once the
// folder's lock is held: removed, and said, as the game-file runs do.
TEST(WadCommand, CreateAndPackageCreatePutRightWhatAKilledRunLeft) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::string output;
        std::string said;  // after what was put right
    };
    // The package's source path is taken from the folder of the output, so "../mod/a.tex" leads
    // from out back to mod. Both commands share the leftover message and differ in their last
    // line.
    const Case cases[] = {
        {"wad create", {"wad", "create", "mod", "-o", "out/cars.wad"}, "out/cars.wad",
         "out/cars.wad: 1 entry packed from mod\n"},
        {"package create",
         {"package", "create", "-o", "out/blue.wii", "--title", "T", "--author", "A", "--target", "cars.wad",
          "../mod/a.tex=a.tex"},
         "out/blue.wii", "out/blue.wii: 1 target written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.Write("mod/a.tex", "a");
        folder.Write(c.output, "old");
        // Half-written data under the name an interrupted run uses. It must be thrown away, not
        // taken for finished output or for a reason to stop.
        folder.Write(c.output + ".new", "cut sh");
        const std::string name = std::filesystem::path(c.output).filename().string();
        const auto run = RunGp4mod(folder.path(), c.arguments);
        EXPECT_EQ(run, (Gp4modRun{0,
                                  AtFolder("Removed @/" + c.output + ".new, left unfinished by an interrupted run; ",
                                           folder.path()) +
                                      name + " is as it was before that run.\n" + c.said,
                                  ""}));
        EXPECT_EQ(ListFolder(folder / "out"), std::vector<std::string>{name});
        EXPECT_NE(ReadAll(folder / c.output), ToBytes("old"));
    }
}

TEST(WadCommand, ListShowsEveryEntryAsStoredInTextAndJson) {
    TempFolder folder;
    folder.Write("cars.wad", MakeWad({{"Car\\A.tex", Pattern(3, 1)}, {"\xC9quipe\x01", {}}}));

    struct Case {
        std::vector<std::string> arguments;
        Gp4modRun run;
    };
    // Standard output carries the rows only; the heading and the count go
    // to stderr.
    const std::string heading = "index     offset       size  name\n";
    // -q drops heading and count, and --json prints neither. A pattern without a match gives
    // status 1 even when another one lists something.
    const Case cases[] = {
        {{"wad", "list", "cars.wad"},
         {0,
          "    0        276          3  Car\\A.tex\n"
          "    1        279          0  \xC3\x89quipe\\x01\n",
          heading + "2 entries\n"}},
        {{"wad", "list", "cars.wad", "car/*"}, {0, "    0        276          3  Car\\A.tex\n", heading + "1 of 2 entries\n"}},
        {{"-q", "wad", "list", "cars.wad", "car/*"}, {0, "    0        276          3  Car\\A.tex\n", ""}},
        // A pattern that matches nothing is told of; the others are listed.
        {{"wad", "list", "cars.wad", "*.bmp", "car\\a.tex"},
         {1, "    0        276          3  Car\\A.tex\n",
          heading + "1 of 2 entries\ngp4mod: cars.wad: holds no entry that matches \"*.bmp\"\n"}},
        {{"wad", "list", "--json", "cars.wad"}, {0, R"({
  "archive": "cars.wad",
  "count": 2,
  "entries": [
    {
      "index": 0,
      "name": "Car\\A.tex",
      "offset": 276,
      "size": 3
    },
    {
      "index": 1,
      "name": "Équipe\u0001",
      "offset": 279,
      "size": 0
    }
  ]
}
)", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(RunGp4mod(folder.path(), c.arguments), c.run);
    }

#ifndef _WIN32
    // A file name that is not UTF-8 (Windows names are always Unicode) still
    // gives a JSON document.
    folder.Write("caf\xE9.wad", MakeWad({}));
    // The lone byte E9 is not valid UTF-8, so the JSON carries U+FFFD (EF BF BD) in its place.
    // Entry names are treated otherwise: their byte C9 becomes the letter itself.
    EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "list", "--json", "caf\xE9.wad"}),
              (Gp4modRun{0, "{\n  \"archive\": \"caf\xEF\xBF\xBD.wad\",\n  \"count\": 0,\n  \"entries\": []\n}\n", ""}));
#endif
}

// One entry gives a file of 148 bytes: 4 for the count, 136 for the record, 8 of data from 140. A
// size of 9 ends at 149, one byte past the end, and a count of 2 needs 276 bytes before the data.
// list and extract must give the same message for each, since neither can rely on such a
// directory.
TEST(WadCommand, DamagedArchivesAreReportedAsTheInstallerReportsThem) {
    Bytes pastEnd = MakeWad({{"a", Pattern(8, 1)}});
    PutU32(pastEnd, fixtures::WadSizeAt(0), 9);
    Bytes longDirectory = MakeWad({{"a", Pattern(8, 1)}});
    PutU32(longDirectory, 0, 2);
    for (const char* command : {"list", "extract"}) {
        struct Case {
            Bytes archive;
            std::string err;
        };
        const Case cases[] = {
            {ToBytes("ab"), "gp4mod: cars.wad: is too short for a WAD archive (2 bytes)\n"},
            {longDirectory,
             "gp4mod: cars.wad: its directory of 2 entries runs past the end of the file (148 bytes)\n"},
            {pastEnd,
             "gp4mod: cars.wad: entry 0 \"a\": its data (offset 140, size 9) passes the end of the file (148 "
             "bytes)\n"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(command) + ": " + c.err);
            TempFolder folder;
            folder.Write("cars.wad", c.archive);
            std::vector<std::string> arguments{"wad", command, "cars.wad"};
            // Just extract is given a target folder; with one named, the listing below also shows
            // that it was not made.
            if (std::string(command) == "extract") arguments.insert(arguments.end(), {"-C", "out"});
            EXPECT_EQ(RunGp4mod(folder.path(), arguments), (Gp4modRun{1, "", c.err}));
            EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"cars.wad"});
        }
    }
}

TEST(WadCommand, ExtractRefusesNamesThatLeaveTheFolderAndWritesNothing) {
    struct Case {
        std::string name;
        std::string problem;
    };
    const Case cases[] = {
        {"\\windows\\win.ini", "would be written outside out"},
        {"/etc/passwd", "would be written outside out"},
        {"C:\\autoexec.bat", "would be written outside out"},
        {"c:evil", "would be written outside out"},
        {"..\\up.txt", "would be written outside out"},
        {"cars\\..\\..\\up.txt", "would be written outside out"},
        {"cars/../../up.txt", "would be written outside out"},
        {"", "has no file name"},
        {".\\\\", "has no file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The good entry stands first, so writing entry by entry would already have made
        // out/fine.txt. Nothing extracted means the names are checked before the first write.
        folder.Write("cars.wad", MakeWad({{"fine.txt", ToBytes("fine")}, {c.name, ToBytes("evil")}}));
        auto run = RunGp4mod(folder.path(), {"wad", "extract", "cars.wad", "-C", "out"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "gp4mod: cars.wad: entry 1 \"" + c.name + "\" " + c.problem + "; nothing was extracted\n");
        EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"cars.wad"});
        EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "up.txt"));
    }
}

TEST(WadCommand, ExtractWritesTheNamedEntriesOnly) {
    // Holds clashes on purpose: two entries named dup, and f both as a file and as a folder. They
    // stop a run when the clashing entries are selected, so the first cases succeed on the same
    // archive.
    const Bytes archive = MakeWad({{"Cars\\A.tex", ToBytes("a")},
                                   {"b.tex", ToBytes("b")},
                                   {"dup", ToBytes("1")},
                                   {"dup", ToBytes("2")},
                                   {"f", ToBytes("file")},
                                   {"f\\g", ToBytes("below")}});
    struct Case {
        const char* label;
        std::vector<std::string> names;
        int status;
        // Names directly below out, so "Cars" stands for the folder and not for its files. Empty
        // means that out must not exist.
        std::vector<std::string> written;  // below "out"
        std::string err;
    };
    const Case cases[] = {
        {"a name apart from ASCII case", {"cars\\a.TEX"}, 0, {"Cars"}, ""},
        {"two names", {"b.tex", "CARS\\A.TEX"}, 0, {"Cars", "b.tex"}, ""},
        // Told of, and the others are written, as tar does.
        {"a name the archive lacks", {"b.tex", "nope"}, 1, {"b.tex"},
         "gp4mod: cars.wad: holds no entry that matches \"nope\"\n"},
        {"two entries of one name", {"dup"}, 1, {},
         "gp4mod: cars.wad: entry 3 \"dup\" would be written over entry 2, whose name leads to the same file; "
         "nothing was extracted\n"},
        {"a file that is also a folder", {"f", "f\\g"}, 1, {},
         "gp4mod: cars.wad: entry 4 \"f\" is also a folder of another entry; nothing was extracted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.Write("cars.wad", archive);
        std::vector<std::string> arguments{"wad", "extract", "cars.wad"};
        arguments.insert(arguments.end(), c.names.begin(), c.names.end());
        arguments.insert(arguments.end(), {"-C", "out"});
        auto run = RunGp4mod(folder.path(), arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        if (c.written.empty()) {
            EXPECT_FALSE(std::filesystem::exists(folder / "out"));
        } else {
            EXPECT_EQ(ListFolder(folder / "out"), c.written);
        }
    }
    TempFolder folder;
    folder.Write("cars.wad", archive);
    // The match ignores case, but the file takes the archive's spelling, Cars/A.tex, not that of
    // the command line.
    ASSERT_EQ(RunGp4mod(folder.path(), {"wad", "extract", "cars.wad", "cars\\a.tex", "-C", "out"}).status, 0);
    EXPECT_EQ(ReadAll(folder / "out/Cars/A.tex"), ToBytes("a"));
}

TEST(WadCommand, ExtractKeepsAnEntryNamedLikeTheFileBesideAnother) {
    TempFolder folder;
    folder.Write("cars.wad", MakeWad({{"a.tex.new", ToBytes("second")}, {"a.tex", ToBytes("first")}}));
    ASSERT_EQ(RunGp4mod(folder.path(), {"wad", "extract", "cars.wad", "-C", "out"}).status, 0);
    EXPECT_EQ(ReadAll(folder / "out/a.tex"), ToBytes("first"));
    EXPECT_EQ(ReadAll(folder / "out/a.tex.new"), ToBytes("second"));
}

// ENTRY patterns: "*" within a component, "?" for one character, either
// separator, ASCII case aside; a pattern that matches nothing writes nothing.
TEST(WadCommand, ExtractTakesWildcardsAndEitherSeparator) {
    // The entry in Cars\sub shows that "*" stops at a separator: "cars\*" leaves deep.tex out, "*"
    // alone finds just readme.txt, and a pattern of three components such as "*\*\*" is needed to
    // reach it.
    const Bytes archive = MakeWad({{"Cars\\Williams.tex", ToBytes("w")},
                                   {"Cars\\sauber.tex", ToBytes("s")},
                                   {"Cars\\sub\\deep.tex", ToBytes("d")},
                                   {"Cars\\mesh.ct", ToBytes("m")},
                                   {"readme.txt", ToBytes("r")}});
    struct Case {
        std::vector<std::string> patterns;
        std::vector<std::string> written;  // below "out", "/" between components
    };
    const Case cases[] = {
        {{"cars\\*.tex"}, {"Cars/Williams.tex", "Cars/sauber.tex"}},
        {{"Cars/*.tex"}, {"Cars/Williams.tex", "Cars/sauber.tex"}},
        {{"CARS/WILLIAMS.TEX"}, {"Cars/Williams.tex"}},
        {{"cars\\sub/deep.tex"}, {"Cars/sub/deep.tex"}},
        {{"*\\*\\*"}, {"Cars/sub/deep.tex"}},
        {{"*"}, {"readme.txt"}},
        {{"cars\\*"}, {"Cars/Williams.tex", "Cars/mesh.ct", "Cars/sauber.tex"}},
        {{"cars\\????.??"}, {"Cars/mesh.ct"}},
        {{"*.t?t", "cars\\*.ct"}, {"Cars/mesh.ct", "readme.txt"}},
        {{"cars\\*\\*.tex", "readme.*"}, {"Cars/sub/deep.tex", "readme.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.patterns));
        TempFolder folder;
        folder.Write("cars.wad", archive);
        std::vector<std::string> arguments{"wad", "extract", "cars.wad", "-C", "out"};
        arguments.insert(arguments.end(), c.patterns.begin(), c.patterns.end());
        const auto run = RunGp4mod(folder.path(), arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> written;
        // ReadTree returns a map, so the names come in byte order with "/" between components, and
        // the expected lists must be written that way: Williams.tex before sauber.tex.
        for (const auto& [name, bytes] : test_support::ReadTree(folder / "out")) written.push_back(name);
        EXPECT_EQ(written, c.written);
    }
    // A pattern that matches nothing is told of, and the others extract, as
    // tar does; with none matching nothing is made.
    TempFolder folder;
    folder.Write("cars.wad", archive);
    // Status 1 tells of the unmatched pattern although two entries were extracted; what matched is
    // not undone.
    EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "extract", "cars.wad", "cars\\*.tex", "*.bmp", "-C", "out"}),
              (Gp4modRun{1, "2 entries extracted into out\n", "gp4mod: cars.wad: holds no entry that matches \"*.bmp\"\n"}));
    EXPECT_EQ(ListFolder(folder / "out/Cars"), (std::vector<std::string>{"Williams.tex", "sauber.tex"}));
    TempFolder none;
    none.Write("cars.wad", archive);
    EXPECT_EQ(RunGp4mod(none.path(), {"wad", "extract", "cars.wad", "*.bmp", "-C", "out"}),
              (Gp4modRun{1, "", "gp4mod: cars.wad: holds no entry that matches \"*.bmp\"\n"}));
    // The target folder is made once there is something to write, so no match leaves no folder.
    EXPECT_FALSE(std::filesystem::exists(none / "out"));
}

// Files already there are replaced, or kept with -k, which names each and
// exits with 1; without -C the files go into the current folder.
TEST(WadCommand, ExtractReplacesOrKeepsFilesThatAreThere) {
    const Bytes archive =
        MakeWad({{"a.tex", ToBytes("new a")}, {"sub\\b.tex", ToBytes("new b")}, {"c.tex", ToBytes("new c")}});
    struct Case {
        const char* label;
        std::vector<std::string> options;
        Gp4modRun run;  // "@" stands for the test's folder
        std::map<std::string, std::string> after;
    };
    // Named as the system writes a path below the current folder.
    const std::string a = "a.tex", b = std::filesystem::path("sub/b.tex").make_preferred().string();
    const std::string keptErr = "gp4mod: " + a + ": exists already; kept as it is, not extracted (-k)\n" +
                                "gp4mod: " + b + ": exists already; kept as it is, not extracted (-k)\n" +
                                "gp4mod: wad extract: 2 files kept as they were\n";
    // -k exits with 1 even though c.tex, which was missing, is extracted. With -v just the written
    // names are printed. In the last case sub/b.tex is not selected, so it is neither counted nor
    // reported, and it stays as it was.
    const Case cases[] = {
        {"replaced", {}, {0, "3 entries extracted into .\n", ""},
         {{"a.tex", "new a"}, {"sub/b.tex", "new b"}, {"c.tex", "new c"}}},
        {"kept", {"-k"}, {1, "1 entry extracted into .\n", keptErr},
         {{"a.tex", "old a"}, {"sub/b.tex", "old b"}, {"c.tex", "new c"}}},
        {"listed", {"-v", "--keep-old-files"}, {1, "c.tex\n1 entry extracted into .\n", keptErr},
         {{"a.tex", "old a"}, {"sub/b.tex", "old b"}, {"c.tex", "new c"}}},
        {"one kept", {"-k", "a.tex", "c.tex"},
         {1, "1 entry extracted into .\n",
          "gp4mod: " + a + ": exists already; kept as it is, not extracted (-k)\ngp4mod: wad extract: 1 file kept as it "
          "was\n"},
         {{"a.tex", "old a"}, {"sub/b.tex", "old b"}, {"c.tex", "new c"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        // The archive lies outside the folder the command runs in, so the tree of work holds the
        // extracted files and nothing else. Its path is passed in full for that reason.
        folder.Write("game/cars.wad", archive);
        folder.Write("work/a.tex", "old a");
        folder.Write("work/sub/b.tex", "old b");
        std::vector<std::string> arguments{"wad", "extract", (folder / "game/cars.wad").string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(RunGp4mod(folder / "work", arguments), c.run);
        std::map<std::string, std::string> after;
        for (const auto& [name, bytes] : test_support::ReadTree(folder / "work"))
            after[name] = std::string(bytes.begin(), bytes.end());
        EXPECT_EQ(after, c.after);
    }
}

// A folder that has an entry's name is not replaced, unlike a file of that name. The message names
// the path as the system writes it, hence make_preferred.
TEST(WadCommand, ExtractRefusesToWriteOverAFolder) {
    TempFolder folder;
    folder.Write("cars.wad", MakeWad({{"a.tex", ToBytes("a")}, {"b.tex", ToBytes("b")}}));
    std::filesystem::create_directories(folder / "out/b.tex");
    EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "extract", "cars.wad", "-C", "out"}),
              (Gp4modRun{1, "",
                         "gp4mod: " + std::filesystem::path("out/b.tex").make_preferred().string() +
                             ": is a folder, so entry 1 \"b.tex\" cannot be written there\n"}));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "out/b.tex"));
}

TEST(WadCommand, VerifySaysWhatItFound) {
    // The base for several cases: three records end at 412, a takes 412 to 420, b 420 to 428, and
    // the empty entry adds nothing, so the file has 428 bytes. The offsets and sizes in the
    // expected problems follow from these numbers; a change to the entries moves them.
    const Bytes sound = MakeWad({{"a", Pattern(8, 1)}, {"b", Pattern(8, 2)}, {"none", {}}});
    Bytes overlap = sound;
    PutU32(overlap, fixtures::WadOffsetAt(1), 416);  // inside a's 8 bytes at 412
    // a covers b and c, which do not touch each other.
    Bytes covering = MakeWad({{"a", Pattern(8, 1)}, {"b", Pattern(4, 2)}, {"c", Pattern(4, 3)}});
    // a now spans 412 to 428. c begins at 424, where b ends, so comparing neighbours alone would
    // find b's overlap and miss c's.
    PutU32(covering, fixtures::WadSizeAt(0), 16);
    Bytes noNul = sound;
    // Skips the 4-byte count and fills the whole 128-byte name field of entry 0; its offset and
    // size stay right, so one problem is expected.
    std::fill_n(noNul.begin() + 4, 128, 'x');
    Bytes pastEnd = sound;
    PutU32(pastEnd, fixtures::WadSizeAt(1), 100);
    Bytes cut = sound;
    // 200 bytes hold the count and one whole record (4 + 136 = 140), but not a second, which would
    // end at 276. verify still examines the one record, and so reports its data at 412 as well.
    cut.resize(200);
    struct Case {
        const char* label;
        Bytes archive;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"a sound archive", sound, {}},
        {"overlapping data", overlap,
         {"entry 1 \"b\" (offset 416, size 8) overlaps entry 0 \"a\" (offset 412, size 8)"}},
        {"one entry covering two", covering,
         {"entry 1 \"b\" (offset 420, size 4) overlaps entry 0 \"a\" (offset 412, size 16)",
          "entry 2 \"c\" (offset 424, size 4) overlaps entry 0 \"a\" (offset 412, size 16)"}},
        {"a name field without a NUL", noNul, {"entry 0: its name field holds no NUL"}},
        {"data past the end", pastEnd,
         {"entry 1 \"b\": its data (offset 420, size 100) passes the end of the file (428 bytes)"}},
        {"a cut directory", cut,
         {"its directory of 3 entries runs past the end of the file (200 bytes); only the first 1 lie inside it",
          "entry 0 \"a\": its data (offset 412, size 8) passes the end of the file (200 bytes)"}},
        {"a file too short", ToBytes("abc"), {"the file is too short for a WAD archive (3 bytes)"}},
        // The game looks names up apart from ASCII case.
        {"names apart from case",
         MakeWad({{"Cars\\A.tex", Pattern(2, 1)}, {"b", {}}, {"cars\\a.TEX", Pattern(2, 2)}, {"b", {}}}),
         {"entry 2 \"cars\\a.TEX\" has the name of entry 0 \"Cars\\A.tex\" apart from case, and the game finds "
          "only one of the two",
          "entry 3 \"b\" has the name of entry 1 \"b\", and the game finds only one of the two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.Write("x.wad", c.archive);
        std::string lines;
        for (const auto& problem : c.problems) lines += problem + "\n";
        const std::size_t length = c.archive.size();
        // A file under 4 bytes has no count to read; the heading then says 0 entries.
        const std::uint32_t count = length >= 4 ? fixtures::GetU32(c.archive, 0) : 0;
        const std::string head = "x.wad: " + std::to_string(count) + " entries, " + std::to_string(length) + " bytes\n";
        // Problems are the command's result and go to stdout with the heading; stderr gets just
        // their number, and the status is 1.
        const Gp4modRun expected =
            c.problems.empty()
                ? Gp4modRun{0, head + "The directory fits the file: no problems found\n", ""}
                : Gp4modRun{1, head + lines,
                            "gp4mod: x.wad: " + std::to_string(c.problems.size()) +
                                (c.problems.size() == 1 ? " problem" : " problems") + " found\n"};
        EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "verify", "x.wad"}), expected);
    }
}

// The directory ends at 4 + 136 = 140, and data moved to 100 lies inside it. The range 100 to 108
// is within the file, so a test against the file's length alone would accept it.
TEST(WadCommand, VerifyReportsDataInTheDirectoryAsJson) {
    Bytes archive = MakeWad({{"a", Pattern(8, 1)}});
    PutU32(archive, fixtures::WadOffsetAt(0), 100);
    TempFolder folder;
    folder.Write("x.wad", archive);
    auto run = RunGp4mod(folder.path(), {"wad", "verify", "--json", "x.wad"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, R"({
  "archive": "x.wad",
  "length": 148,
  "count": 1,
  "sound": false,
  "problems": [
    "entry 0 \"a\": its data (offset 100, size 8) overlaps the header and directory, which end at byte 140"
  ]
}
)");
}

// A count far past the file turns its data into thousands of garbage
// entries: the count comes first, then the first faults and how many more.
TEST(WadCommand, VerifyOfAHugeCountListsTheFirstFaultsOnly) {
    // The file has 4 + 136 + 5440 = 5580 bytes. With the count raised, the data after the first
    // record is read as records too: (5580 - 4) / 136 gives exactly 41 inside the file.
    Bytes archive = MakeWad({{"a", Pattern(136 * 40, 1)}});
    PutU32(archive, 0, 0x7FFFFFFF);
    TempFolder folder;
    folder.Write("x.wad", archive);
    const auto run = RunGp4mod(folder.path(), {"wad", "verify", "x.wad"});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(run.out.substr(at, end - at));
    // The heading, 20 problems and the line that counts the rest.
    ASSERT_EQ(lines.size(), 22u) << run.out;
    EXPECT_EQ(lines[0], "x.wad: 2147483647 entries, 5580 bytes");
    EXPECT_EQ(lines[1], "its directory of 2147483647 entries runs past the end of the file (5580 bytes); only the first "
                        "41 lie inside it");
    const auto json = RunGp4mod(folder.path(), {"wad", "verify", "--json", "x.wad"});
    // The JSON puts each problem on its own line; the other 8 are the two braces, archive, length,
    // count, sound and the two lines around the list. The text output must agree with this total:
    // it shows 20 and counts the total minus 20.
    const std::size_t all = static_cast<std::size_t>(std::count(json.out.begin(), json.out.end(), '\n')) - 8;
    EXPECT_GT(all, 20u);
    EXPECT_EQ(lines[21], "... and " + std::to_string(all - 20) + " more problems (--json lists them all)");
    EXPECT_EQ(run.err, "gp4mod: x.wad: " + std::to_string(all) + " problems found\n");
}

// -O: the entries' data one after another on standard output, as tar -O
// gives it, and no file written.
TEST(WadCommand, ExtractToStandardOutputWritesTheDataOnly) {
    const Bytes archive =
        MakeWad({{"Cars\\a.tex", ToBytes("aaa")}, {"b.tex", ToBytes("bb")}, {"cars\\c.ct", ToBytes("c")}});
    struct Case {
        std::vector<std::string> arguments;  // after "wad extract cars.wad"
        Gp4modRun run;
    };
    // The data comes in archive order, whatever the order of the patterns: "b.tex cars/a.tex"
    // gives "aaabb". Stdout holds data alone, so the -v names move to stderr and the count line is
    // dropped. -O with -C is a usage error and exits with 2.
    const Case cases[] = {
        {{"-O"}, {0, "aaabbc", ""}},
        {{"--to-stdout", "cars\\*"}, {0, "aaac", ""}},
        {{"-O", "-v", "b.tex", "cars/a.tex"}, {0, "aaabb", "Cars\\a.tex\nb.tex\n"}},
        {{"-O", "*.bmp", "b.tex"}, {1, "bb", "gp4mod: cars.wad: holds no entry that matches \"*.bmp\"\n"}},
        {{"-O", "-C", "out"},
         {2, "", "gp4mod wad extract: --folder excludes --to-stdout\nRun gp4mod wad extract --help for more information.\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        TempFolder folder;
        folder.Write("cars.wad", archive);
        std::vector<std::string> arguments{"wad", "extract", "cars.wad"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(RunGp4mod(folder.path(), arguments), c.run);
        EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"cars.wad"});
    }
}

// Each file is written beside its name and takes it once complete; what a
// killed run left there under such a name is no file of the archive's.
TEST(WadCommand, ExtractLeavesNothingButTheFilesAndKeepsOnlyRealFiles) {
    TempFolder folder;
    folder.Write("cars.wad", MakeWad({{"a.tex", ToBytes("new a")}, {"b.tex", ToBytes("new b")}}));
    // Looks like a file half written by an earlier run. It is left where it lies, and with -k it
    // must not count as an existing a.tex, or a.tex would not be extracted.
    folder.Write("out/.a.tex.x1y2z3.part", "cut sh");
    folder.Write("out/b.tex", "old b");
    EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "extract", "cars.wad", "-C", "out", "-k"}),
              (Gp4modRun{1, "1 entry extracted into out\n",
                         "gp4mod: " + std::filesystem::path("out/b.tex").make_preferred().string() +
                             ": exists already; kept as it is, not extracted (-k)\ngp4mod: wad extract: 1 file kept as "
                             "it was\n"}));
    EXPECT_EQ(ListFolder(folder / "out"), (std::vector<std::string>{".a.tex.x1y2z3.part", "a.tex", "b.tex"}));
    EXPECT_EQ(ReadAll(folder / "out/a.tex"), ToBytes("new a"));
}

TEST(WadCommand, WrongUsageExitsWithTwo) {
    TempFolder folder;
    // These cover a missing subcommand, a missing archive, one archive too many, an unknown
    // subcommand and an unknown option. Status 2 sets a wrong command line apart from 1, which
    // reports a fault in the files.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"wad"}, {"wad", "list"}, {"wad", "verify", "a.wad", "b.wad"}, {"wad", "pack"},
          {"wad", "extract"}, {"wad", "verify", "--bogus", "a.wad"}}) {
        auto run = RunGp4mod(folder.path(), arguments);
        EXPECT_EQ(run.status, 2) << arguments.back();
        EXPECT_NE(run.err, "") << arguments.back();
    }
    // Asking for help is no error: status 0 and the text on stdout.
    auto help = RunGp4mod(folder.path(), {"wad", "extract", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("-C,--folder"), std::string::npos);
}
