// Texts and names of game files through gp4mod: the files hold them in the
// code page (Windows-1252), the file system and the screen have them as
// UTF-8, the way Wine stores the same Windows names.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "platform/code_page.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using fixtures::WriteFile;
using test_support::Bytes;
using test_support::Gp4modRun;
using test_support::ReadAll;
using test_support::RunGp4mod;
using test_support::TempFolder;
using test_support::ToBytes;

namespace fs = std::filesystem;

namespace {

struct GameName {
    const char* label;
    std::string ansi;  // as a package or archive made on Windows holds it
    std::string utf8;  // as gp4mod shows it and takes it typed
    // The files of the case exist only under the ANSI bytes, as in a folder
    // unpacked byte for byte; otherwise under the UTF-8 name, as Wine has it.
    bool rawOnDisk;
};

const std::vector<GameName> kNames = {
    {"e acute", "caf\xE9", "caf\u00E9", false},
    {"euro sign", "\x80uro", "\u20ACuro", false},
    {"OE ligature, which lower-casing leaves alone", "\x8Cuvre", "\u0152uvre", false},
#ifndef _WIN32
    {"only the raw bytes on disk", "r\xE9sum\xE9", "r\u00E9sum\u00E9", true},
#endif
};

// `utf8` below `folder`, as the file system spells the name.
fs::path Below(const fs::path& folder, const std::string& utf8) { return folder / platform::PathFromUtf8(utf8); }

// The case's name with `suffix`, spelt as the case has it on disk.
fs::path Spelt(const GameName& name, const std::string& suffix) {
    return name.rawOnDisk ? fs::path(name.ansi + suffix) : platform::PathFromUtf8(name.utf8 + suffix);
}

// The names in the last column of `wad list`, as printed; its heading goes
// to stderr.
std::vector<std::string> ListedNames(const std::string& listing) {
    std::vector<std::string> names;
    std::size_t at = 0;
    for (std::size_t end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = listing.substr(at, end - at);
        if (line.size() > 29) names.push_back(line.substr(29));
    }
    return names;
}

}  // namespace

TEST(GameTexts, PackageCreateShowAndInstallKeepTheCodePage) {
    for (const auto& name : kNames) {
        SCOPED_TRACE(name.label);
        TempFolder folder;
        WriteFile(folder / "game" / Spelt(name, ".wad"), MakeWad({{"other.tex", Pattern(16, 2)}}));
        WriteFile(folder / "mods/files" / Spelt(name, ".bin"), ToBytes("new data"));
        const std::string package = "mods/" + name.utf8 + ".wii";

        EXPECT_EQ(RunGp4mod(folder.path(),
                            {"package", "create", "-o", package, "--title", "\u00C9quipe " + name.utf8, "--author",
                             "Jos\u00E9 \u2013 2002", "--command", name.utf8 + ".txt", "--target", name.utf8 + ".wad",
                             "files\\" + name.utf8 + ".bin=Cars\\" + name.utf8 + ".tex"}),
                  (Gp4modRun{0, package + ": 1 target written\n", ""}));
        // The bytes Windows writes for the same texts.
        EXPECT_EQ(ReadAll(Below(folder.path(), package)),
                  MakePackage({"\xC9quipe " + name.ansi,
                               "Jos\xE9 \x96 2002",
                               {{name.ansi + ".wad", {{"files\\" + name.ansi + ".bin", "Cars\\" + name.ansi + ".tex"}}}},
                               name.ansi + ".txt"}));

        EXPECT_EQ(RunGp4mod(folder.path(), {"package", "show", package}),
                  (Gp4modRun{0,
                             "Title: \u00C9quipe " + name.utf8 + "\nAuthor: Jos\u00E9 \u2013 2002\nCommand: " +
                                 name.utf8 + ".txt\nTarget 1: " + name.utf8 + ".wad, 1 file\n  files\\" + name.utf8 +
                                 ".bin=Cars\\" + name.utf8 + ".tex\nEvery source file is present\n",
                             ""}));

        EXPECT_EQ(RunGp4mod(folder.path(), {"install", "--dry-run", package, "--game", "game"}),
                  (Gp4modRun{0,
                             "Package: \u00C9quipe " + name.utf8 + "\n" + name.utf8 + ".wad (" +
                                 test_support::AtFolder("@/game/", folder.path()) + name.utf8 +
                                 ".wad): 1 entry now, 2 after the install\n  add      cars\\" + name.utf8 +
                                 ".tex  8 bytes  from files\\" + name.utf8 + ".bin\n" +
                                 test_support::AtFolder("@/game", folder.path()) +
                                 ": room for 300 bytes needed, the new " + name.utf8 +
                                 ".wad beside the old ones\nDry run: nothing was written; the install would go through\n",
                             ""}));
        EXPECT_EQ(RunGp4mod(folder.path(), {"install", package, "--game", "game"}),
                  (Gp4modRun{0,
                             "Package: \u00C9quipe " + name.utf8 + "\n" + name.utf8 +
                                 ".wad: 2 entries; the archive as it was is kept as " + name.utf8 +
                                 ".wad.bak\nInstallation Done!\nRecorded as #1: \u00C9quipe " + name.utf8 +
                                 "\nFollow-up command (not started): " + name.utf8 +
                                 ".txt\n",
                             test_support::NoSnapshotNote(test_support::AtFolder("@/game", folder.path()))}));
        // Only A to Z are lower-cased in the entry name.
        EXPECT_EQ(ReadAll(folder / "game" / Spelt(name, ".wad")),
                  MakeWad({{"other.tex", Pattern(16, 2)}, {"cars\\" + name.ansi + ".tex", ToBytes("new data")}}));
        // The backup is spelt as its archive is on the disk.
        EXPECT_EQ(ReadAll(folder / "game" / Spelt(name, ".wad.bak")), MakeWad({{"other.tex", Pattern(16, 2)}}));
    }
}

TEST(GameTexts, WadCreateListAndExtractRoundTrip) {
    // A folder and a file of each name, in archive order.
    TempFolder folder;
    std::vector<const GameName*> order;
    for (const auto& name : kNames) {
        WriteFile(folder / "mod" / Spelt(name, "") / Spelt(name, ".tex"), ToBytes(name.utf8));
        order.push_back(&name);
    }
    std::sort(order.begin(), order.end(), [](const GameName* a, const GameName* b) { return a->ansi < b->ansi; });
    std::vector<fixtures::WadEntry> entries;
    for (const GameName* name : order) entries.push_back({name->ansi + "\\" + name->ansi + ".tex", ToBytes(name->utf8)});

    // Typed paths are UTF-8 text too.
    const std::string archive = "sortie \u00E9t\u00E9.wad";
    ASSERT_EQ(RunGp4mod(folder.path(), {"wad", "create", "mod", "-o", archive}).status, 0);
    // The entry names Windows writes for the same names.
    EXPECT_EQ(ReadAll(Below(folder.path(), archive)), MakeWad(entries));

    const auto listed = RunGp4mod(folder.path(), {"wad", "list", archive});
    const auto json = RunGp4mod(folder.path(), {"wad", "list", "--json", archive});
    ASSERT_EQ(listed.status, 0);
    ASSERT_EQ(json.status, 0);
    const std::vector<std::string> shown = ListedNames(listed.out);
    const auto documented = nlohmann::json::parse(json.out)["entries"];
    ASSERT_EQ(shown.size(), order.size());
    ASSERT_EQ(documented.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]->label);
        const std::string utf8 = order[i]->utf8 + "\\" + order[i]->utf8 + ".tex";
        EXPECT_EQ(shown[i], utf8);
        EXPECT_EQ(documented[i]["name"], utf8);
        // Each printed name is taken back, and the file is written under its
        // UTF-8 name, however the packed file was spelt.
        for (const std::string& printed : {shown[i], documented[i]["name"].get<std::string>()}) {
            TempFolder back;
            EXPECT_EQ(RunGp4mod(back.path(), {"wad", "extract", platform::Utf8FromPath(Below(folder.path(), archive)), printed, "-C", "x"}),
                      (Gp4modRun{0, "1 entry extracted into x\n", ""}));
            EXPECT_EQ(ReadAll(Below(back / "x", order[i]->utf8 + "/" + order[i]->utf8 + ".tex")),
                      ToBytes(order[i]->utf8));
        }
    }
    EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "extract", archive, "nothing", "-C", "x"}),
              (Gp4modRun{1, "", "gp4mod: " + archive + ": holds no entry that matches \"nothing\"\n"}));
}

#ifndef _WIN32
// Control characters are listed as \xNN; that form and the raw character of
// the JSON listing both name the entry. (Windows allows no such file name.)
TEST(GameTexts, AnEscapedNameIsTakenBack) {
    TempFolder folder;
    folder.Write("a.wad", MakeWad({{"bell\x07.tex", ToBytes("ding")}}));
    const auto listed = RunGp4mod(folder.path(), {"wad", "list", "a.wad"});
    ASSERT_EQ(ListedNames(listed.out).front(), "bell\\x07.tex");
    for (const std::string printed : {"bell\\x07.tex", "BELL\x07.TEX"}) {
        SCOPED_TRACE(printed);
        TempFolder back;
        EXPECT_EQ(RunGp4mod(back.path(), {"wad", "extract", (folder / "a.wad").string(), printed, "-C", "x"}).status,
                  0);
        EXPECT_EQ(ReadAll(back / "x/bell\x07.tex"), ToBytes("ding"));
    }
}

// A control character and a backslash before "x" list apart: the run of
// backslashes before an "x" shows doubled. Each listed name is taken back.
TEST(GameTexts, AControlCharacterAndABackslashBeforeXListApart) {
    TempFolder folder;
    folder.Write("a.wad", MakeWad({{"a\x01.wav", ToBytes("control")},
                                   {"a\\x01.wav", ToBytes("folder a")},
                                   {"b\\\x01.wav", ToBytes("folder b")}}));
    const auto listed = RunGp4mod(folder.path(), {"wad", "list", "a.wad"});
    ASSERT_EQ(ListedNames(listed.out), (std::vector<std::string>{R"(a\x01.wav)", R"(a\\x01.wav)", R"(b\\\x01.wav)"}));
    const std::pair<std::string, std::string> written[] = {
        {"a\x01.wav", "control"}, {"a/x01.wav", "folder a"}, {"b/\x01.wav", "folder b"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(ListedNames(listed.out)[i]);
        TempFolder back;
        EXPECT_EQ(RunGp4mod(back.path(), {"wad", "extract", (folder / "a.wad").string(), ListedNames(listed.out)[i]}),
                  (Gp4modRun{0, "1 entry extracted into .\n", ""}));
        EXPECT_EQ(test_support::ReadTree(back.path()),
                  (std::map<std::string, Bytes>{{written[i].first, ToBytes(written[i].second)}}));
    }
}
#endif

TEST(GameTexts, WhatTheCodePageCannotHoldIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* label;
        std::vector<std::string> files;  // laid into the test's folder
        std::vector<std::string> arguments;
        std::string err;  // "@" stands for the test's folder
    };
    const auto create = [](std::string title, std::string author, std::vector<std::string> more) {
        std::vector<std::string> arguments = {"package", "create", "-o", "p.wii", "--title", title, "--author", author};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    const std::string refused = "holds \"\u65E5\" (U+65E5), which Windows-1252 cannot hold\n";
    const Case cases[] = {
        {"a title", {}, create("\u65E5\u672C", "A", {"--target", "cars.wad"}),
         "gp4mod: p.wii: not written: --title " + refused},
        {"an author", {}, create("T", "\u00C9 \u65E5", {"--target", "cars.wad"}),
         "gp4mod: p.wii: not written: --author " + refused},
        {"a command", {}, create("T", "A", {"--command", "\u65E5.txt", "--target", "cars.wad"}),
         "gp4mod: p.wii: not written: --command " + refused},
        {"an archive name", {}, create("T", "A", {"--target", "\u65E5.wad"}),
         "gp4mod: p.wii: not written: the archive name \"\u65E5.wad\" " + refused},
        {"a pair", {}, create("T", "A", {"--target", "cars.wad", "a.bin=\u65E5.tex"}),
         "gp4mod: p.wii: not written: the pair \"a.bin=\u65E5.tex\" " + refused},
        {"a file to pack", {"mod/\u00E9/\u65E5.tex"}, {"wad", "create", "mod", "-o", "out.wad"},
         "gp4mod: @/mod/\u00E9/\u65E5.tex: its entry name \"\u00E9\\\u65E5.tex\" " + refused},
        {"an entry to extract", {"a.wad"}, {"wad", "extract", "a.wad", "\u65E5", "-C", "x"},
         "gp4mod: the ENTRY \"\u65E5\" " + refused},
#ifndef _WIN32
        {"a title that is not UTF-8", {}, create("caf\xE9", "A", {"--target", "cars.wad"}),
         "gp4mod: p.wii: not written: --title holds the byte 0xE9, which is not UTF-8 text\n"},
        {"a name kept byte for byte beside its UTF-8 spelling", {"mod/caf\xE9.tex", "mod/caf\u00E9.tex"},
         {"wad", "create", "mod", "-o", "out.wad"},
         "gp4mod: @/mod: two of its files give the entry name \"caf\u00E9.tex\"; rename one of them\n"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        for (const auto& file : c.files) WriteFile(Below(folder.path(), file), MakeWad({}));
        const auto before = test_support::ListFolder(folder.path());
        EXPECT_EQ(RunGp4mod(folder.path(), c.arguments),
                  (Gp4modRun{1, "", test_support::AtFolder(c.err, folder.path())}));
        EXPECT_EQ(test_support::ListFolder(folder.path()), before);
    }
}
