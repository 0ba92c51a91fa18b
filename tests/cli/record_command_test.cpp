// gp4mod installed and uninstall, and what install says of the record, run
// as the shell runs them.

#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <vector>

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::AtFolder;
using test_support::Bytes;
using test_support::Gp4modRun;
using test_support::ReadAll;
using test_support::ReadTree;
using test_support::RunGp4mod;
using test_support::TempFolder;

namespace {

// Installs small packages into a game folder of two archives and checks what the record then makes
// possible: telling which run overrides which, taking runs out again, and noticing archives
// changed by other means. RecordedGame builds the folder and runs gp4mod in it, and each test or
// case makes its own, because runs are numbered in the order they are installed and the expected
// texts name those numbers. The tests compare program output as well as file contents, so an
// archive and what is said about it have to agree.
const Bytes kCars = MakeWad({{"a.tex", Pattern(40, 1)}, {"b.tex", Pattern(40, 2)}, {"c.tex", Pattern(40, 3)}});
const Bytes kMaps = MakeWad({{"map.dat", Pattern(40, 4)}});

// Blue replaces two entries and adds one; Red replaces one of Blue's and
// one more; Green changes maps.wad alone. "Twin" is the title of two.
struct RecordedGame {
    TempFolder folder;
    // Only writes the files; nothing is installed yet, so the first install of a test becomes #1.
    RecordedGame() {
        folder.Write("game/cars.wad", kCars);
        folder.Write("game/maps.wad", kMaps);
        // s1.bin to s4.bin differ in both arguments of Pattern, from 21 and 11 up to 24 and 14, so
        // an entry filled from the wrong source shows.
        for (int i = 1; i <= 4; ++i) folder.Write("mods/s" + std::to_string(i) + ".bin", Pattern(20 + i, 10 + i));
        folder.Write("mods/blue.wii",
                     MakePackage({"Blue liveries", "me", {{"cars.wad", {{"s1.bin", "a.tex"}, {"s2.bin", "b.tex"}, {"s3.bin", "x.tex"}}}}, ""}));
        // A.TEX is spelled in capitals on purpose: it must count as the a.tex that Blue replaced,
        // or the overlap of the two would go unseen.
        folder.Write("mods/red.wii", MakePackage({"Red", "", {{"cars.wad", {{"s4.bin", "A.TEX"}, {"s4.bin", "c.tex"}}}}, ""}));
        folder.Write("mods/green.wii", MakePackage({"Twin", "", {{"maps.wad", {{"s1.bin", "map.dat"}}}}, ""}));
        // A target without pairs changes no entry, yet its install is recorded and takes a number.
        // It shares its title with Green so that the title alone cannot pick a run.
        folder.Write("mods/twin.wii", MakePackage({"Twin", "", {{"maps.wad", {}}}, ""}));
    }
    // The working directory is the temporary folder, so arguments such as mods/red.wii and game
    // are relative to it.
    Gp4modRun Run(std::vector<std::string> arguments) const { return RunGp4mod(folder.path(), arguments); }
};

// A text with each time of a run as "TIME".
std::string WithoutTimes(const std::string& text) {
    // Matches the date, the letter T, the time to the second and a Z. A time in another form stays
    // in the text and makes the comparison fail, so the format is checked too.
    return std::regex_replace(text, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"), "TIME");
}

}  // namespace

// The order matters: Blue is recorded first, then Red is tried dry, then installed. That Red still
// becomes #2 shows that the dry runs added nothing to the record.
TEST(RecordCommands, InstallTellsWhatItReplacesAndInstalledListsItAll) {
    RecordedGame game;
    ASSERT_EQ(game.Run({"install", "mods/blue.wii", "--game", "game"}).status, 0);

    // The dry run names the recorded run whose entries it would replace,
    // in its text and in its JSON.
    const Gp4modRun dry = game.Run({"install", "-n", "mods/red.wii", "--game", "game"});
    EXPECT_EQ(dry.status, 0);
    // Blue wrote a.tex, b.tex and x.tex, Red would write a.tex and c.tex: one name in common, so 1
    // entry.
    EXPECT_NE(dry.out.find("Package: Red\nIt replaces 1 entry of 'Blue liveries' (#1)\n"), std::string::npos) << dry.out;
    const auto json = nlohmann::json::parse(game.Run({"install", "-n", "--json", "mods/red.wii", "--game", "game"}).out);
    // The raw string needs the delimiter j because its text holds a closing parenthesis followed
    // by a quote, after #1, which would end a plain one early.
    EXPECT_EQ(json["replaces"], nlohmann::json::parse(R"j([{"number": 1, "title": "Blue liveries", "entries": 1,
                                                          "text": "replaces 1 entry of 'Blue liveries' (#1)"}])j"));

    // Two packages in one command are two runs with numbers of their own, in the order given.
    // Green touches another archive and so replaces nothing of the earlier runs.
    const Gp4modRun red = game.Run({"install", "mods/red.wii", "mods/green.wii", "--game", "game"});
    EXPECT_EQ(red.status, 0);
    EXPECT_NE(red.out.find("Installation Done!\nRecorded as #2: Red, which replaces 1 entry of 'Blue liveries' (#1)\n"
                           "Recorded as #3: Twin\n"),
              std::string::npos)
        << red.out;

    // An overridden entry stays listed under the earlier run, with a note of the later one. c.tex
    // has no such note, since Blue never touched it.
    EXPECT_EQ(WithoutTimes(game.Run({"installed", "game"}).out),
              "#1 Blue liveries  (blue.wii, TIME)\n"
              "  cars.wad\n"
              "    replaced a.tex  (overridden by #2 'Red')\n"
              "    replaced b.tex\n"
              "    added    x.tex\n"
              "#2 Red  (red.wii, TIME)\n"
              "  cars.wad\n"
              "    replaced a.tex\n"
              "    replaced c.tex\n"
              "#3 Twin  (green.wii, TIME)\n"
              "  maps.wad\n"
              "    replaced map.dat\n");
    const auto list = nlohmann::json::parse(game.Run({"installed", "game", "--json"}).out);
    EXPECT_EQ(list["state"], "read");
    ASSERT_EQ(list["packages"].size(), 3u);
    EXPECT_EQ(list["packages"][1]["number"], 2);
    EXPECT_EQ(list["packages"][1]["title"], "Red");
    EXPECT_EQ(list["packages"][1]["file"], "red.wii");
    // The first entry of the first run's first change is Blue's a.tex, the same one the text marks
    // as overridden by #2.
    EXPECT_EQ(list["packages"][0]["changes"][0]["entries"][0]["overriddenBy"]["number"], 2);
    EXPECT_EQ(list["changedOutside"], nlohmann::json::array());
}

// The numbers follow from the install below: Blue is #1, Red #2, Green #3 and Twin #4. A title
// shared by two runs or an unknown number gives status 2, a name that matches no run gives 1.
TEST(RecordCommands, UninstallTakesOutWhatItNamesOrSaysWhyNotWithTheRightStatus) {
    struct Case {
        std::string label;
        std::vector<std::string> which;
        int status;
        std::string said;  // the start of stdout, or of stderr for a failure; "@" the test's folder
    };
    // Taking out one run does not just put old entries back: the archive is rebuilt from its
    // starting point with the runs that remain, so Red's a.tex survives the loss of Blue. With
    // both gone nothing is left to apply, and cars.wad is back to its starting point.
    const Case cases[] = {
        {"by number", {"1"}, 0, "Took out #1 'Blue liveries'\ncars.wad: rebuilt from its starting point with #2"},
        {"by file name in any case", {"RED.WII"}, 0, "Took out #2 'Red'\ncars.wad: rebuilt from its starting point with #1"},
        {"two, one by title", {"Blue liveries", "2"}, 0,
         "Took out #1 'Blue liveries' and #2 'Red'\ncars.wad: back to its starting point"},
        {"a title two runs have", {"Twin"}, 2, "gp4mod: \"Twin\" names #3 'Twin' and #4 'Twin'; name one of them by its number\n"},
        {"a number no run has", {"9"}, 2, "gp4mod: #9 is not in the list of what is installed (1, 2, 3, 4)\n"},
        {"a package that is not installed", {"yellow.wii"}, 1,
         "gp4mod: \"yellow.wii\" is not installed: no recorded run has that number, file name or title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordedGame game;
        ASSERT_EQ(game.Run({"install", "mods/blue.wii", "mods/red.wii", "mods/green.wii", "mods/twin.wii", "--game", "game"}).status, 0);
        // Taken after the installs, so it covers whatever they left in the game folder besides the
        // archives.
        const auto before = ReadTree(game.folder / "game");
        std::vector<std::string> arguments = {"uninstall"};
        arguments.insert(arguments.end(), c.which.begin(), c.which.end());
        arguments.insert(arguments.end(), {"--game", "game"});

        // The dry run goes first, on the same state: it must give the status of the real one and
        // leave the tree alone, or the real run would start from something else.
        std::vector<std::string> dry = arguments;
        dry.push_back("--dry-run");
        EXPECT_EQ(game.Run(dry).status, c.status);
        EXPECT_EQ(ReadTree(game.folder / "game"), before);

        const Gp4modRun run = game.Run(arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::string& text = c.status == 0 ? run.out : run.err;
        EXPECT_TRUE(text.starts_with(AtFolder(c.said, game.folder.path()))) << text;
        if (c.status != 0) {
            // A refused uninstall must not change anything, not even partly.
            EXPECT_EQ(ReadTree(game.folder / "game"), before);
        }
    }
}

// An archive changed outside the record stops the uninstall that needs it,
// which says how to go on; installed --accept is one way, and then the
// uninstall goes through.
TEST(RecordCommands, AChangedArchiveIsToldAndAcceptedAsItIs) {
    RecordedGame game;
    ASSERT_EQ(game.Run({"install", "mods/blue.wii", "mods/green.wii", "--game", "game"}).status, 0);
    const Bytes changed = MakeWad({{"a.tex", Pattern(9, 9)}});
    // Written past the program, so the record still describes the archive as Blue left it.
    game.folder.Write("game/cars.wad", changed);

    // The same sentence is expected from installed and from uninstall, so it is built once. It has
    // to name both ways on, with commands that can be typed as they stand.
    const std::string line = AtFolder(
        "@/game/cars.wad changed outside the record since #1 'Blue liveries' was installed. To record from it as it is "
        "now (the recorded runs' changes of it then stay in it for good): gp4mod installed --accept cars.wad @/game; "
        "to go back to the archive as shipped: gp4mod restore --original @/game/cars.wad.",
        game.folder.path());
    EXPECT_NE(game.Run({"installed", "game"}).out.find("Changed outside the record:\n  " + line + "\n"), std::string::npos);
    const auto before = ReadTree(game.folder / "game");
    EXPECT_EQ(game.Run({"uninstall", "1", "--game", "game"}),
              (Gp4modRun{1, "", "gp4mod: Taking out #1 'Blue liveries' would rebuild cars.wad, so nothing was changed: " + line + "\n"}));
    // The check for outside changes comes before any write; otherwise a refusal could leave the
    // folder half changed.
    EXPECT_EQ(ReadTree(game.folder / "game"), before);
    // Green needs maps.wad alone.
    EXPECT_EQ(game.Run({"uninstall", "2", "--game", "game"}).status, 0);

    // Accepting makes the present bytes the new starting point. Blue changed nothing but cars.wad,
    // so nothing of it could still be taken out and it leaves the list.
    EXPECT_EQ(game.Run({"installed", "game", "--accept", "cars.wad"}),
              (Gp4modRun{0,
                         "cars.wad: recorded as it is now; later uninstalls rebuild it from here\n"
                         "#1 'Blue liveries' left the list: cars.wad was all it changed, and it stays in it\n",
                         ""}));
    EXPECT_EQ(game.Run({"installed", "game"}).out, AtFolder("Nothing is installed in @/game through these tools yet.\n", game.folder.path()));
    ASSERT_EQ(game.Run({"install", "mods/red.wii", "--game", "game"}).status, 0);
    EXPECT_EQ(game.Run({"uninstall", "Red", "--game", "game"}).status, 0);
    // The result is the accepted archive, not the one the game began with: the uninstall of Red
    // went back to the new starting point.
    EXPECT_EQ(ReadAll(game.folder / "game/cars.wad"), changed);
}

TEST(RecordCommands, ARecordThatCannotBeReadIsToldAndInstalledFails) {
    RecordedGame game;
    ASSERT_EQ(game.Run({"install", "mods/blue.wii", "--game", "game"}).status, 0);
    // The parser stops at the n, the third character, where a quoted name should begin; hence
    // column 3 in the message.
    game.folder.Write("game/gp4tools.record.json", "{ not json");
    const Gp4modRun run = game.Run({"installed", "game"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(AtFolder("gp4mod: @/game/gp4tools.record.json: cannot be trusted as the record of "
                                             "what is installed: it is not JSON (parse error at line 1, column 3: Missing a name "
                                             "for object member.). Nothing can be uninstalled",
                                             game.folder.path())))
        << run.err;
    // With --json the caller still gets a document on stdout and reads the trouble from its state,
    // whereas the text form leaves stdout empty.
    const auto json = nlohmann::json::parse(game.Run({"installed", "game", "--json"}).out);
    EXPECT_EQ(json["state"], "unreadable");
    // Without a readable record there is no telling what run 1 changed, so the uninstall must
    // fail.
    EXPECT_EQ(game.Run({"uninstall", "1", "--game", "game"}).status, 1);
    // The install goes in all the same, and says it is not recorded.
    const Gp4modRun red = game.Run({"install", "mods/red.wii", "--game", "game"});
    // An unreadable record does not block an install; the status stays 0 and stderr alone tells
    // that this run cannot be uninstalled by the record.
    EXPECT_EQ(red.status, 0);
    EXPECT_NE(red.err.find("gp4mod: The install is not recorded: "), std::string::npos) << red.err;
}
