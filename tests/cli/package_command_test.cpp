// gp4mod package show and create, and restore after an install, run through
// the program.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "platform/file_system.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::PackageLayout;
using fixtures::Pattern;
using test_support::AtFolder;
using test_support::Bytes;
using test_support::Gp4modRun;
using test_support::ListFolder;
using test_support::ReadAll;
using test_support::RunGp4mod;
using test_support::TempFolder;
using test_support::ToBytes;

namespace {

// Drives gp4mod as a separate run in a fresh temporary folder per scenario, then compares its exit
// status, stdout and stderr with exact texts and the folder's files with bytes built by the
// fixtures. Packages are made either by the program's own create or by MakePackage, so the writer
// and the reader are checked against the same layout. The restore tests lay out archives and
// backups directly, apart from the round trip, where an install makes the backup. Failure cases
// also check that the files already there stay as they were. Expected archives derive from kCars,
// which no test changes.
const Bytes kCars = MakeWad({{"Car_Collision_Mesh.ct", Pattern(64, 1)}, {"other.tex", Pattern(16, 2)}});

}  // namespace

// The steps depend on each other: create writes the package that show and install read, and the
// install leaves the backup that restore needs. A step whose failure would make the later ones
// meaningless is therefore an ASSERT.
TEST(PackageCommand, CreateShowInstallAndRestoreRoundTrip) {
    TempFolder folder;
    folder.Write("game/cars.wad", kCars);
    // An archive without entries, for a target without pairs: the package must keep such a target,
    // and the install must still accept it.
    folder.Write("game/menu.wad", MakeWad({}));
    folder.Write("mods/files/mesh.ct", "new mesh");
    folder.Write("mods/files/logo.tex", "logo");

    // Sources count from the package's folder, so files\mesh.ct is found as mods/files/mesh.ct
    // although the program runs one level up; the empty stderr shows that no missing source was
    // warned about. A pair splits at its first "=": files\logo.tex=logo=1.tex gives the source
    // files\logo.tex and the entry logo=1.tex.
    ASSERT_EQ(RunGp4mod(folder.path(), {"package", "create", "-o", "mods/blue.wii", "--title", "Blue tyres",
                                        "--author", "Me, 2026", "--command", "readme.txt", "--target", "cars.wad",
                                        "files\\mesh.ct=car_collision_mesh.CT", "files\\logo.tex=logo=1.tex",
                                        "--target", "menu.wad"}),
              (Gp4modRun{0, "mods/blue.wii: 2 targets written\n", ""}));
    // The names are stored as typed, with the case of car_collision_mesh.CT kept; matching apart
    // from case is left to the install.
    const PackageLayout expected{"Blue tyres",
                               "Me, 2026",
                               {{"cars.wad",
                                 {{"files\\mesh.ct", "car_collision_mesh.CT"}, {"files\\logo.tex", "logo=1.tex"}}},
                                {"menu.wad", {}}},
                               "readme.txt"};
    EXPECT_EQ(ReadAll(folder / "mods/blue.wii"), MakePackage(expected));
    // The whole folder is listed, so a temporary file left behind by the write would fail here.
    EXPECT_EQ(ListFolder(folder / "mods"), (std::vector<std::string>{"blue.wii", "files"}));

    EXPECT_EQ(RunGp4mod(folder.path(), {"package", "show", "mods/blue.wii"}),
              (Gp4modRun{0,
                         "Title: Blue tyres\nAuthor: Me, 2026\nCommand: readme.txt\n"
                         "Target 1: cars.wad, 2 files\n"
                         "  files\\mesh.ct=car_collision_mesh.CT\n"
                         "  files\\logo.tex=logo=1.tex\n"
                         "Target 2: menu.wad, 0 files\n"
                         "Every source file is present\n",
                         ""}));

    auto installed = RunGp4mod(folder.path(), {"install", "mods/blue.wii", "--game", "game"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    // The mesh replaces Car_Collision_Mesh.ct in its place although the case differs, and
    // logo=1.tex, which matches no entry, goes to the end. The replaced entry is expected under a
    // lower-case name, which neither the package nor the old archive spells that way.
    EXPECT_EQ(ReadAll(folder / "game/cars.wad"), MakeWad({{"car_collision_mesh.ct", ToBytes("new mesh")},
                                                          {"other.tex", Pattern(16, 2)},
                                                          {"logo=1.tex", ToBytes("logo")}}));

    // Restoring undoes an install behind the back of its record entry, so the program must also
    // say which run's changes no longer count. The archive is named as typed, the backup by its
    // full path.
    ASSERT_EQ(RunGp4mod(folder.path(), {"restore", "game/cars.wad"}),
              (Gp4modRun{0,
                         AtFolder("The record no longer counts the changes of cars.wad by #1 'Blue tyres': restoring "
                                  "the backup undid them.\n"
                                  "game/cars.wad: restored from @/game/cars.wad.bak, which is kept\n",
                                  folder.path()),
                         ""}));
    EXPECT_EQ(ReadAll(folder / "game/cars.wad"), kCars);
    // The backup stays, so a second restore gives the same archive.
    EXPECT_EQ(ReadAll(folder / "game/cars.wad.bak"), kCars);
    ASSERT_EQ(RunGp4mod(folder.path(), {"restore", "game/cars.wad"}).status, 0);
    EXPECT_EQ(ReadAll(folder / "game/cars.wad"), kCars);
    // menu.wad has a backup too, though its target changed no entry: the install backs up each
    // archive it targets here.
    EXPECT_EQ(test_support::ListGameFolder(folder / "game"),
              (std::vector<std::string>{"cars.wad", "cars.wad.bak", "menu.wad", "menu.wad.bak"}));
}

// "/home/me/mods/blue.wii", as a Linux shell hands it to gp4mod.exe under
// Wine, is a path (under Wine one of the Linux side), never a Windows-style
// option.
TEST(PackageCommand, AnArgumentThatStartsWithASlashIsAPath) {
    TempFolder folder;
    const std::string package = "/no such folder/blue.wii";
    // Status 1 with "file not found" shows the word was taken as a path; a usage error would give
    // status 2. The expected path goes through ExpandPath because its full form depends on the
    // platform.
    EXPECT_EQ(RunGp4mod(folder.path(), {"package", "show", package}),
              (Gp4modRun{1, "", "gp4mod: " + platform::ExpandPath(package).string() + ": file not found\n"}));
}

// Each case starts with an older p.wii in place. A refusal must leave it byte for byte, and a
// success must replace it, with no second file in the folder either way.
TEST(PackageCommand, CreateRefusesTextsThatDoNotFitAndKeepsTheOldPackage) {
    // A name field is 128 bytes and must hold a closing NUL, so 127 bytes of text is the longest
    // that fits and 128 is the first length refused.
    const std::string fits(127, 'f');
    const std::string tooLong(128, 'x');
    struct Case {
        const char* label;
        std::vector<std::string> target;  // the words after --target
        std::vector<std::string> more;    // further options
        int status;
        // For status 1 this is the text after "gp4mod: p.wii: not written: "; for 0 and 2 it is
        // the whole of stderr.
        std::string err;
    };
    // The first case fills source, entry and command to the limit together, and its missing source
    // is a warning that still ends with status 0. In data/../../x.wad one step down and two up end
    // above the game folder, so a check of the first part alone would miss it. A text that cannot
    // be stored gives status 1, while a word that is no pair at all is a usage error with status
    // 2.
    const Case cases[] = {
        {"127 bytes fit", {"cars.wad", fits + "=" + fits}, {"--command", fits}, 0,
         "gp4mod: warning: the source file " + fits +
             " is not there; relative paths count from the package's folder\n"},
        {"an archive name with ..", {"..\\gp4.exe"}, {}, 1,
         "the archive name \"..\\gp4.exe\" leads out of the game folder; name an archive inside it, such as "
         "cars.wad"},
        {"an archive name with .. after a folder", {"data/../../x.wad"}, {}, 1,
         "the archive name \"data/../../x.wad\" leads out of the game folder; name an archive inside it, such as "
         "cars.wad"},
        // Shown as wad list shows names: the backslash before "x" doubled.
        {"an absolute archive name", {"\\windows\\x.wad"}, {}, 1,
         "the archive name \"\\windows\\\\x.wad\" leads out of the game folder; name an archive inside it, such as "
         "cars.wad"},
        {"a drive letter", {"D:x.wad"}, {}, 1,
         "the archive name \"D:x.wad\" leads out of the game folder; name an archive inside it, such as cars.wad"},
        {"an archive name of 128 bytes", {tooLong}, {}, 1,
         "the archive name \"" + tooLong + "\" is 128 bytes long; its field holds at most 127"},
        {"a source of 128 bytes", {"cars.wad", tooLong + "=e"}, {}, 1,
         "the source name of target cars.wad \"" + tooLong + "\" is 128 bytes long; its field holds at most 127"},
        {"an entry of 128 bytes", {"cars.wad", "s=" + tooLong}, {}, 1,
         "the entry name of target cars.wad \"" + tooLong + "\" is 128 bytes long; its field holds at most 127"},
        {"a command of 128 bytes", {"cars.wad"}, {"--command", tooLong}, 1,
         "the command \"" + tooLong + "\" is 128 bytes long; its field holds at most 127"},
        {"an empty entry name", {"cars.wad", "s="}, {}, 1, "the entry name of target cars.wad is empty"},
        {"an empty source", {"cars.wad", "=e"}, {}, 1, "the source name of target cars.wad is empty"},
        {"a pair without =", {"cars.wad", "s"}, {}, 2,
         "gp4mod package create: --target cars.wad: \"s\" is not a pair SOURCE=ENTRY\nRun gp4mod package create "
         "--help for more information.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const Bytes old = MakePackage({"Old", "me", {}, ""});
        folder.Write("p.wii", old);
        // The list ends with --target so that the case's words follow it directly. The further
        // options come after them, since a word standing there would be read as one more pair.
        std::vector<std::string> arguments{"package", "create", "-o", "p.wii", "--title", "T", "--author", "A",
                                           "--target"};
        arguments.insert(arguments.end(), c.target.begin(), c.target.end());
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        auto run = RunGp4mod(folder.path(), arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{"p.wii"});
        if (c.status == 0) {
            EXPECT_EQ(run.err, c.err);
            // The successful case must really have written: without this check, a run that kept
            // the old package and merely warned would pass.
            EXPECT_NE(ReadAll(folder / "p.wii"), old);
            continue;
        }
        // Usage errors come before any attempt at the package, so they lack the "not written"
        // prefix and are compared as they stand.
        EXPECT_EQ(run.err, c.status == 1 ? "gp4mod: p.wii: not written: " + c.err + "\n" : c.err);
        EXPECT_EQ(ReadAll(folder / "p.wii"), old);
    }
}

// Missing sources and a target outside the game folder are reported, but show still ends with
// status 0: it describes a package and leaves the refusing to the install.
TEST(PackageCommand, ShowListsMissingSourcesFromThePackagesFolder) {
    TempFolder folder;
    folder.Write("mods/files/here.ct", "here");
    // A decoy in the working directory: the pair with the source here.ct must be missing all the
    // same, because only mods/ counts for a package in mods/.
    folder.Write("here.ct", "beside gp4mod, not beside the package");
    // The title holds é as the single byte E9 and must come out as the UTF-8 pair C3 A9.
    // files/HERE.CT must find files/here.ct, so both the kind of slash and the case are ignored in
    // the lookup, while the output keeps the spelling of the package.
    folder.Write("mods/p.wii", MakePackage({"Caf\xE9", "me",
                                            {{"cars.wad", {{"files\\here.ct", "a"}, {"gone1.ct", "b"}, {"here.ct", "c"}}},
                                             {"menu.wad", {{"files/HERE.CT", "d"}}},
                                             {"..\\gp4.exe", {}}},
                                            ""}));
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // Both forms describe the same package. The absent command is "(none)" in the text but an
    // empty string in the JSON, so a program can tell it from a command of that name.
    const Case cases[] = {
        {{"package", "show", "mods/p.wii"},
         "Title: Caf\xC3\xA9\nAuthor: me\nCommand: (none)\n"
         "Target 1: cars.wad, 3 files\n"
         "  files\\here.ct=a\n"
         "  gone1.ct=b  (missing)\n"
         "  here.ct=c  (missing)\n"
         "Target 2: menu.wad, 1 file\n"
         "  files/HERE.CT=d\n"
         "Target 3: ..\\gp4.exe, 0 files  (leads out of the game folder: the install refuses it)\n"
         "Missing source files:\n"
         "  gone1.ct\n"
         "  here.ct\n"},
        {{"package", "show", "--json", "mods/p.wii"}, R"({
  "package": "mods/p.wii",
  "title": "Café",
  "author": "me",
  "command": "",
  "targets": [
    {
      "archive": "cars.wad",
      "leavesGameFolder": false,
      "pairs": [
        {
          "source": "files\\here.ct",
          "entry": "a",
          "missing": false
        },
        {
          "source": "gone1.ct",
          "entry": "b",
          "missing": true
        },
        {
          "source": "here.ct",
          "entry": "c",
          "missing": true
        }
      ]
    },
    {
      "archive": "menu.wad",
      "leavesGameFolder": false,
      "pairs": [
        {
          "source": "files/HERE.CT",
          "entry": "d",
          "missing": false
        }
      ]
    },
    {
      "archive": "..\\gp4.exe",
      "leavesGameFolder": true,
      "pairs": []
    }
  ],
  "missing": [
    "gone1.ct",
    "here.ct"
  ]
}
)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[2]);
        EXPECT_EQ(RunGp4mod(folder.path(), c.arguments), (Gp4modRun{0, c.out, ""}));
    }
}

TEST(PackageCommand, ShowReportsDamagedPackages) {
    // The file ends with the entry name and the command, 128 bytes each. Cutting 200 takes the
    // whole command and 72 bytes of the entry name, which leaves the 56 bytes the message speaks
    // of.
    Bytes cut = MakePackage({"T", "A", {{"cars.wad", {{"s", "e"}}}}, ""});
    cut.resize(cut.size() - 200);
    Bytes noNul = MakePackage({"T", "A", {}, ""});
    // The last 128 bytes are the command's field. Without a NUL its text has no end, so the reader
    // must stop at the field's border and refuse.
    std::fill(noNul.end() - 128, noNul.end(), 'x');
    struct Case {
        Bytes package;
        std::string err;
    };
    // In the last case the four bytes are the title's length, 4294967295, with nothing after them.
    // The length must be checked against what is left before it is used to read or to reserve
    // memory.
    const Case cases[] = {
        {cut, "the file ends before its target 1 entry name (128 bytes wanted, 56 left)"},
        {noNul, "its command holds no NUL in its 128 bytes"},
        {ToBytes("\xff\xff\xff\xff"), "the file ends before its title (4294967295 bytes wanted, 0 left)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        TempFolder folder;
        folder.Write("p.wii", c.package);
        EXPECT_EQ(RunGp4mod(folder.path(), {"package", "show", "p.wii"}),
                  (Gp4modRun{1, "", "gp4mod: " + (folder / "p.wii").string() + ": " + c.err + "\n"}));
    }
}

// A download not yet unpacked, given where a package is expected, is named
// for what it is by its first bytes, for show and install alike; a real
// package whose bytes happen to start so still loads.
TEST(PackageCommand, APackedDownloadIsNamedForWhatItIs) {
    const std::string unpack = ", not a package file (*.wii); the package in it must be unpacked first";
    // The tar signature stands at offset 257, not at the start, so the file must be long enough to
    // reach it and the program must look that far in.
    std::string tar(600, '\0');
    tar.replace(0, 12, "mod/blue.wii");
    tar.replace(257, 5, "ustar");
    struct Case {
        std::string bytes;
        std::string what;
    };
    // Signatures with NUL bytes that matter are given with a length, since a plain literal ends at
    // its first NUL. The 7-Zip one does end so, after its six signature bytes. The web page starts
    // with a newline and blanks and is written in capitals, neither of which may hide it.
    const Case cases[] = {
        {std::string("PK\x03\x04\x14\0\0\0", 8) + "blue.wii", "a ZIP archive" + unpack},
        {std::string("PK\x05\x06\0\0", 6), "an empty ZIP archive" + unpack},
        {"7z\xBC\xAF\x27\x1C\x00\x04", "a 7-Zip archive" + unpack},
        {"Rar!\x1A\x07\x01", "a RAR archive" + unpack},
        {std::string("\x1F\x8B\x08\0", 4), "a gzip-compressed file" + unpack},
        {"BZh91AY&SY", "a bzip2-compressed file" + unpack},
        {tar, "a tar archive" + unpack},
        {"MZ\x90", "a Windows program, not a package file (*.wii): perhaps an installer or a self-extracting "
                   "archive of the mod, which holds the package"},
        {"\n  <!DOCTYPE HTML><html>", "a web page, not a package file (*.wii): the download may have failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // The same name serves for all cases, so the kind can come from the bytes alone and not
        // from the extension.
        folder.Write("blue.zip", c.bytes);
        // The game folder is a usable one, so the install's failure must come from the package.
        folder.Write("game/cars.wad", kCars);
        const std::string err = "gp4mod: " + (folder / "blue.zip").string() + ": is " + c.what + "\n";
        EXPECT_EQ(RunGp4mod(folder.path(), {"package", "show", "blue.zip"}), (Gp4modRun{1, "", err}));
        EXPECT_EQ(RunGp4mod(folder.path(), {"install", "blue.zip", "--game", "game"}), (Gp4modRun{1, "", err}));
    }
    // Only a file that fails as a package is looked at so: a title that
    // holds a signature is a title.
    TempFolder folder;
    folder.Write("p.wii", MakePackage({"**ACE**PK\x03\x04", "A", {}, ""}));
    EXPECT_EQ(RunGp4mod(folder.path(), {"package", "show", "p.wii"}).status, 0);
}

// A restore overwrites the archive, so the backup must be found and checked first; in both cases
// cars.wad keeps its bytes and no file is added or lost.
TEST(RestoreCommand, RefusesWithoutASoundBackupAndLeavesTheArchive) {
    Bytes damaged = MakeWad({{"a", Pattern(8, 1)}});
    // The first four bytes are the number of entries. Five are claimed where one is present, so
    // the directory would run past the end of the 148 bytes.
    fixtures::PutU32(damaged, 0, 5);
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, Bytes>> files;
        std::string err;
    };
    const Case cases[] = {
        {"no backup", {{"cars.wad", kCars}},
         "@/cars.wad: has no backup to restore (@/cars.wad.bak not found)"},
        {"a damaged backup", {{"cars.wad", kCars}, {"cars.wad.bak", damaged}},
         "@/cars.wad.bak: its directory of 5 entries runs past the end of the file (148 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        for (const auto& [name, bytes] : c.files) folder.Write(name, bytes);
        EXPECT_EQ(RunGp4mod(folder.path(), {"restore", "cars.wad"}),
                  (Gp4modRun{1, "", "gp4mod: " + AtFolder(c.err, folder.path()) + "\n"}));
        EXPECT_EQ(ReadAll(folder / "cars.wad"), kCars);
        EXPECT_EQ(ListFolder(folder.path()).size(), c.files.size());
    }
}

TEST(RestoreCommand, FindsTheBackupApartFromCaseAndPutsBackAMissingArchive) {
    // As a path of the folder, and as the game knows it, through its drive.
    struct Case {
        std::string archive;
        // The name the archive gets on disk: that of the argument, not that of the backup.
        std::string written;
        std::vector<std::string> files;  // in the game folder afterwards
    };
    // Each list is in byte order, where capitals come before small letters: CARS.wad stands before
    // Cars.WAD.bak, but cars.wad after it.
    const Case cases[] = {
        {"game/cars.wad", "cars.wad", {"Cars.WAD.bak", "cars.wad"}},
#ifndef _WIN32
        {"G:\\CARS.wad", "CARS.wad", {"CARS.wad", "Cars.WAD.bak"}},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        TempFolder folder;
        // Only the backup exists, so the restore has to create the archive rather than replace it.
        folder.Write("game/Cars.WAD.bak", kCars);
#ifndef _WIN32
        // The game's drive, as a Wine prefix maps it.
        std::filesystem::create_directories(folder / "prefix/dosdevices");
        // Wine keeps its drives as links named by a small letter and a colon. G:\CARS.wad thus
        // leads through g: to game/CARS.wad, and the capital letter of the argument must still
        // find the link.
        std::filesystem::create_directory_symlink(folder / "game", folder / "prefix/dosdevices/g:");
        // Set for this iteration alone; the program started below inherits it and looks up the
        // drive there.
        test_support::ScopedEnvironment prefix("WINEPREFIX", (folder / "prefix").string());
#endif
        auto run = RunGp4mod(folder.path(), {"restore", c.archive});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ListFolder(folder / "game"), c.files);
        EXPECT_EQ(ReadAll(folder / "game" / c.written), kCars);
    }
}
