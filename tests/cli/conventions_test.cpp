// What every gp4mod command shares: its version, how wrong usage is told,
// and "-" for standard output.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using test_support::Gp4modRun;
using test_support::ReadAll;
using test_support::RunGp4mod;
using test_support::TempFolder;

// Runs gp4mod as a whole program in throwaway folders and compares exit status, standard output
// and stderr with exact texts, so a changed word in a message fails here. The tests are mostly
// tables: a row holds the arguments and what is expected, and a loop lays out files, runs the row
// and compares. Status 2 stands for wrong usage and 1 for a run that failed. Where a refused run
// must leave no trace, the folder is looked at afterwards as well. The tests share no state, since
// they make their own folders.
TEST(Conventions, VersionIsTheProjectsVersion) {
    TempFolder folder;
    // GP4_VERSION has to expand to a string literal, because it is joined to its neighbours at
    // compile time.
    EXPECT_EQ(RunGp4mod(folder.path(), {"--version"}), (Gp4modRun{0, "gp4mod " GP4_VERSION "\n", ""}));
}

TEST(Conventions, WrongUsageNamesTheCommandAndTheWordAndExitsWithTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string err;  // the first line; the second says where the help is
        // The command as far as it was understood, so the hint leads to the help of the deepest
        // command reached: "wad lst x" points to gp4mod wad, "wad list" to gp4mod wad list.
        std::string help;
    };
    // These lists are matched as text, so adding, renaming or reordering a command means changing
    // them here too.
    const std::string all = "install, installed, uninstall, apply, wad, package, car, save, restore, snapshot";
    const std::string wad = "list, extract, create, verify, diff";
    // The files named in the rows do not exist, so status 2 with a usage message also shows that
    // the arguments are judged before a file is opened. After "--" a word is still looked up as a
    // command, and an unknown option is blamed on the command it follows: --x in "wad --x list"
    // belongs to wad, not to list.
    const Case cases[] = {
        {{}, "gp4mod: a command is needed: " + all, "gp4mod"},
        {{"frobnicate"}, "gp4mod: unknown command \"frobnicate\"; the commands are " + all, "gp4mod"},
        {{"--", "frobnicate"}, "gp4mod: unknown command \"frobnicate\"; the commands are " + all, "gp4mod"},
        {{"--frob"}, "gp4mod: unknown option \"--frob\"", "gp4mod"},
        {{"wad"}, "gp4mod wad: a command is needed: " + wad, "gp4mod wad"},
        {{"wad", "lst", "x"}, "gp4mod wad: unknown command \"lst\"; the commands are " + wad, "gp4mod wad"},
        {{"wad", "--x", "list", "a.wad"}, "gp4mod wad: unknown option \"--x\"", "gp4mod wad"},
        {{"wad", "list"}, "gp4mod wad list: ARCHIVE is required", "gp4mod wad list"},
        {{"wad", "list", "--bogus", "a.wad"}, "gp4mod wad list: unknown option \"--bogus\"", "gp4mod wad list"},
        {{"wad", "verify", "a.wad", "b.wad"}, "gp4mod wad verify: unexpected argument \"b.wad\"", "gp4mod wad verify"},
        {{"install", "p.wii", "--json"}, "gp4mod install: --json requires --dry-run", "gp4mod install"},
        {{"wad", "extract", "a.wad", "-C", "-"},
         "gp4mod wad extract: --folder: \"-\" (standard output) cannot stand for a folder; write ./- for one "
         "named \"-\"",
         "gp4mod wad extract"},
        {{"install", "p.wii", "--game", "-"},
         "gp4mod install: --game: \"-\" (standard output) cannot stand for a game folder; write ./- for one named "
         "\"-\"",
         "gp4mod install"},
        {{"restore", "-"},
         "gp4mod restore: FILE: \"-\" (standard output) cannot stand for a game file or folder; write ./- for one "
         "named \"-\"",
         "gp4mod restore"},
        {{"snapshot", "-"},
         "gp4mod snapshot: GAME: \"-\" (standard output) cannot stand for a game folder; write ./- for one named "
         "\"-\"",
         "gp4mod snapshot"},
        {{"restore"}, "gp4mod restore: FILE is required", "gp4mod restore"},
        {{"restore", "--all", "game"}, "gp4mod restore: --all requires --original", "gp4mod restore"},
        {{"save", "fix", "-"},
         "gp4mod save fix: SAVE: \"-\" (standard output) cannot stand for a save; write ./- for one named \"-\"",
         "gp4mod save fix"},
    };
    // One folder serves all rows because wrong usage must write nothing; the check after the loop
    // relies on it staying empty.
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(RunGp4mod(folder.path(), c.arguments),
                  (Gp4modRun{2, "", c.err + "\nRun " + c.help + " --help for more information.\n"}));
    }
    EXPECT_TRUE(test_support::ListFolder(folder.path()).empty());
}

// Where a command writes one file, "-" writes the same bytes to standard
// output, and what it says goes to stderr.
TEST(Conventions, DashWritesTheFileToStandardOutput) {
    // The arguments end in -o, so the name added last becomes its value: out.bin in one run, "-"
    // in the other.
    struct Case {
        const char* label;
        std::vector<std::string> toFile;  // the output's name is appended
        // Expected only of the run that writes to "-"; the run that writes out.bin is checked for
        // its status alone.
        std::string err;
    };
    const Case cases[] = {
        {"an archive", {"wad", "create", "mod", "-o"}, "standard output: 2 entries packed from mod\n"},
        {"a package",
         {"package", "create", "--title", "T", "--author", "A", "--target", "cars.wad", "mod/a.tex=a.tex", "-o"},
         "1 target written to standard output\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.Write("mod/a.tex", fixtures::Pattern(3000, 1));
        folder.Write("mod/sub/b.tex", "b");
        auto toFile = c.toFile;
        // out.bin lands beside mod, not in it, so the second run packs the same two files as the
        // first.
        toFile.push_back("out.bin");
        ASSERT_EQ(RunGp4mod(folder.path(), toFile).status, 0);
        auto toStandardOutput = c.toFile;
        toStandardOutput.push_back("-");
        const Gp4modRun run = RunGp4mod(folder.path(), toStandardOutput);
        const auto file = ReadAll(folder / "out.bin");
        // The string is built from the iterators, so zero bytes in the file are compared too and
        // do not end the text early.
        EXPECT_EQ(run, (Gp4modRun{0, std::string(file.begin(), file.end()), c.err}));
        // "-" must not have been taken as a file name.
        EXPECT_FALSE(std::filesystem::exists(folder / "-"));
    }
}

TEST(Conventions, VersionComesAfterAnyCommandToo) {
    TempFolder folder;
    // The first list spells out its type so that the bare braces after it can be converted to it.
    // The rows lack things the commands need otherwise, such as a package for install or a command
    // after wad, yet --version must answer with status 0.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"install", "--version"}, {"wad", "--version"}, {"wad", "extract", "--version"},
          {"save", "fix", "x.sav", "--version"}}) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_EQ(RunGp4mod(folder.path(), arguments), (Gp4modRun{0, "gp4mod " GP4_VERSION "\n", ""}));
    }
}

// -q: nothing is said of what was done; what a command was asked to show,
// and errors, still come.
TEST(Conventions, QuietSaysOnlyErrorsAndWhatWasAskedFor) {
    struct Case {
        std::vector<std::string> arguments;
        Gp4modRun run;
    };
    // The option is taken before the command, after its arguments, and as --quiet. Package create
    // names gone.bin, which is laid nowhere, and must still succeed without a word. The last two
    // rows fail, and their errors must come through in spite of -q.
    const Case cases[] = {
        {{"-q", "install", "mods/a.wii", "--game", "game"}, {0, "", ""}},
        {{"install", "mods/a.wii", "--game", "game", "--quiet"}, {0, "", ""}},
        {{"-q", "snapshot", "game"}, {0, "", ""}},
        {{"-q", "restore", "game/cars.wad"}, {0, "", ""}},
        {{"-q", "wad", "create", "mods", "-o", "out.wad"}, {0, "", ""}},
        {{"wad", "extract", "game/cars.wad", "-C", "out", "-q"}, {0, "", ""}},
        {{"-q", "package", "create", "-o", "p.wii", "--title", "T", "--author", "A", "--target", "cars.wad",
          "gone.bin=gone"},
         {0, "", ""}},
        {{"-q", "wad", "list", "game/cars.wad"}, {0, "    0        140          0  a\n", ""}},
        {{"-q", "wad", "list", "missing.wad"}, {1, "", "gp4mod: missing.wad: file not found\n"}},
        {{"-q", "wad", "extract", "game/cars.wad", "b", "-C", "out"},
         {1, "", "gp4mod: game/cars.wad: holds no entry that matches \"b\"\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // A new folder for each row, because install and restore change the game files the next
        // row starts from.
        TempFolder folder;
        folder.Write("game/cars.wad", fixtures::MakeWad({{"a", {}}}));
        // Gives the restore row a backup to go back to.
        folder.Write("game/cars.wad.bak", fixtures::MakeWad({{"a", {}}}));
        folder.Write("mods/a.bin", "new");
        // The last field is a follow-up command, which install would mention if it were not quiet.
        folder.Write("mods/a.wii", fixtures::MakePackage({"A", "", {{"cars.wad", {{"a.bin", "x"}}}}, "a.bin"}));
        EXPECT_EQ(RunGp4mod(folder.path(), c.arguments), c.run);
    }
}

// "-" for an archive reads it from standard input, a file or a pipe alike.
TEST(Conventions, DashReadsAnArchiveFromStandardInput) {
    TempFolder folder;
    const auto archive = fixtures::MakeWad({{"cars\\a.tex", fixtures::Pattern(3000, 1)}, {"b.tex", {}}});
    folder.Write("cars.wad", archive);
    folder.Write("short.wad", "ab");
    // A pipe cannot be rewound or asked for its size, so an archive read from it has to work
    // without either.
    for (const bool piped : {false, true}) {
        SCOPED_TRACE(piped ? "through a pipe" : "from a file");
        const test_support::StandardInput cars{folder / "cars.wad", piped}, cut{folder / "short.wad", piped};
        // Whole runs are compared, so status and stderr must match the listing by file name as
        // well.
        EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "list", "-q", "-"}, cars),
                  RunGp4mod(folder.path(), {"wad", "list", "-q", "cars.wad"}));
        // The size is expected from a pipe as well, where it is known only once the input has been
        // read.
        EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "verify", "-"}, cars),
                  (Gp4modRun{0,
                             "standard input: 2 entries, " + std::to_string(archive.size()) +
                                 " bytes\nThe directory fits the file: no problems found\n",
                             ""}));
        EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "list", "-"}, cut),
                  (Gp4modRun{1, "", "gp4mod: standard input: is too short for a WAD archive (2 bytes)\n"}));
        // A separate folder, so that the tree read below holds nothing but what was extracted.
        TempFolder out;
        // The pattern is typed with "/" though the entry is stored as cars\a.tex. It leaves b.tex
        // out, hence 1 entry, and without -C the files go into the current folder.
        EXPECT_EQ(RunGp4mod(out.path(), {"wad", "extract", "-", "cars/*"}, cars),
                  (Gp4modRun{0, "1 entry extracted into .\n", ""}));
        EXPECT_EQ(test_support::ReadTree(out.path()),
                  (std::map<std::string, test_support::Bytes>{{"cars/a.tex", fixtures::Pattern(3000, 1)}}));
    }
}

// A game folder that is not there, or is a file, is told as such before
// anything else is tried, with the path as this system spells it.
TEST(Conventions, AGameFolderThatIsMissingOrAFileIsToldFirst) {
    // Gives game\cars.wad on Windows and game/cars.wad elsewhere, as the message is expected to
    // show it.
    const std::string file = std::filesystem::path("game/cars.wad").make_preferred().string();
    const std::string isAFile =
        "gp4mod: " + file + ": is a file, not the game folder; the game folder is the one that holds it, game\n";
    const std::string missing = "gp4mod: nowhere: is not there, so it cannot be the game folder\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // gone.wii is missing too, so an error about the game folder proves that the folder is checked
    // before the package. The last row types a backslash, which must be understood on other
    // systems as well and shown in their spelling.
    const Case cases[] = {
        {{"install", "gone.wii", "--game", "nowhere"}, missing},
        {{"install", "gone.wii", "--game", "game/cars.wad"}, isAFile},
        {{"install", "gone.wii", "--game", "game/cars.wad", "--dry-run"}, isAFile},
        {{"snapshot", "game/cars.wad"}, isAFile},
        {{"snapshot", "nowhere"}, missing},
        {{"restore", "--original", "--all", "game\\cars.wad"}, isAFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        TempFolder folder;
        folder.Write("game/cars.wad", fixtures::MakeWad({}));
        // Taken before the run, so that a changed, added or removed file shows up in the
        // comparison after it.
        const auto before = test_support::ReadTree(folder.path());
        EXPECT_EQ(RunGp4mod(folder.path(), c.arguments), (Gp4modRun{1, "", c.err}));
        EXPECT_EQ(test_support::ReadTree(folder.path()), before);
        // No backup or other file may be left beside the archive.
        EXPECT_EQ(test_support::ListFolder(folder / "game"), std::vector<std::string>{"cars.wad"});
    }
}
