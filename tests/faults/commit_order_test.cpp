// The order of the system calls with which gp4mod replaces game files, as
// the program makes them (logged by the io_faults library in front of the C
// library): a power cut at any moment leaves whole files, because each new
// file is on the disk before it takes a name, and a change of several files
// names its intent on the disk before the first of them is renamed.

#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "fixtures/package_file.h"
#include "fixtures/wad_file.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::TempFolder;

namespace {

struct Call {
    long number;
    std::string name;
    std::string path;
    std::string to;
};

std::vector<Call> ReadLog(const std::filesystem::path& log) {
    std::vector<Call> calls;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        Call call;
        words >> call.number >> call.name >> call.path >> call.to;
        calls.push_back(call);
    }
    return calls;
}

bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string Parent(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// What is wrong with the order of `calls`; empty when a cut at any point
// leaves only whole files.
std::vector<std::string> OrderFaults(const std::vector<Call>& calls) {
    std::vector<std::string> faults;
    std::map<std::string, long> written, flushed;  // the last write and flush of each file
    long intentNamed = 0, folderFlushedAfterIntent = 0, lastRename = 0, folderFlushedAfterRenames = 0;
    std::set<std::string> folders;
    for (const Call& call : calls) {
        if (call.name == "write") written[call.path] = call.number;
        if (call.name == "fsync") {
            flushed[call.path] = call.number;
            if (intentNamed && folders.count(call.path)) folderFlushedAfterIntent = call.number;
            if (lastRename && folders.count(call.path)) folderFlushedAfterRenames = call.number;
        }
        if (call.name == "rename") {
            // A new content is on the disk before it takes its name.
            if (written.count(call.path) && (!flushed.count(call.path) || flushed[call.path] < written[call.path]))
                faults.push_back("call " + std::to_string(call.number) + " renames " + call.path +
                                 " before it was flushed");
            folders.insert(Parent(call.to));
            if (EndsWith(call.to, "/gp4tools.intent")) {
                intentNamed = call.number;
                folderFlushedAfterIntent = 0;
            } else if (intentNamed) {
                // The intent is on the disk before the first file it names
                // changes.
                if (!folderFlushedAfterIntent)
                    faults.push_back("call " + std::to_string(call.number) + " renames " + call.path +
                                     " before the intent's name was flushed");
                lastRename = call.number;
                folderFlushedAfterRenames = 0;
            }
        }
        if (call.name == "unlink" && EndsWith(call.path, "/gp4tools.intent")) {
            // The renames are on the disk before the change takes effect.
            if (lastRename && !folderFlushedAfterRenames)
                faults.push_back("call " + std::to_string(call.number) + " removes the intent before the renames "
                                 "were flushed");
            intentNamed = lastRename = 0;
        }
    }
    return faults;
}

}  // namespace

TEST(CommitOrder, EveryNewFileIsOnTheDiskBeforeItTakesItsNameAndEveryIntentBeforeItsRenames) {
    TempFolder folder;
    folder.Write("game/cars.wad", MakeWad({{"cars\\a.tex", Pattern(300, 1)}}));
    folder.Write("game/cars.wad.bak", MakeWad({}));
    folder.Write("game/maps.wad", MakeWad({{"map.dat", Pattern(200, 2)}}));
    folder.Write("game/GP4.exe", fixtures::FakeExecutable(102));
    folder.Write("game/f1gstate.sav", fixtures::FakeSave());
    folder.Write("mods/new.tex", Pattern(500, 3));
    folder.Write("mods/two.wii",
                 MakePackage({"Two", "", {{"cars.wad", {{"new.tex", "cars\\a.tex"}}}, {"maps.wad", {{"new.tex", "x"}}}}, ""}));

    struct Run {
        std::vector<std::string> arguments;
        std::size_t renames;  // at least
    };
    const Run runs[] = {
        {{"install", "mods/two.wii", "--game", "game"}, 6},
        {{"restore", "game/cars.wad"}, 1},
        {{"snapshot", "game"}, 4},
        {{"install", "mods/two.wii", "--game", "game"}, 7},
        {{"restore", "--original", "--all", "game"}, 2},
        {{"save", "fix", "game/f1gstate.sav"}, 1},
        {{"restore", "--original", "game/f1gstate.sav"}, 3},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(testing::PrintToString(run.arguments));
        TempFolder logs;
        const auto log = logs / "calls.log";
        std::vector<std::string> arguments = {"LD_PRELOAD=" + std::string(GP4_IO_FAULTS), "GP4_IO_LOG=" + log.string(),
                                              GP4MOD};
        arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
        if (run.arguments[0] == "save") folder.Write("game/f1gstate.sav", fixtures::FakeSave());
        const auto done = test_support::RunProgram(folder.path(), "/usr/bin/env", arguments);
        ASSERT_EQ(done.status, 0) << done.err;
        const auto calls = ReadLog(log);
        std::size_t renames = 0;
        for (const Call& call : calls) renames += call.name == "rename";
        EXPECT_GE(renames, run.renames);
        EXPECT_EQ(OrderFaults(calls), std::vector<std::string>{});
    }
}
