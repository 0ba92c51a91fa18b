// fault_sweep [SCENARIO...]: every input/output call of gp4mod's runs that
// change a game folder (install, restore, snapshot, the way back to the kept
// originals, save fix, apply), made to fail or killed before it, one at a
// time, each followed by the same command run again as a player would run
// it when the first did not say it had done its job. Each outcome is held
// against a clean run's: the game folder must end as the clean run leaves
// it, no archive's content may be lost, no run may say it did its job when
// it did not, and nothing outside the game folder may change. Slow (a few
// minutes); not a test of the suite: scripts/fault-sweep.sh runs it.
//
// It needs gp4mod and the io_faults library, named by GP4MOD and
// GP4_IO_FAULTS at its build; GP4_SWEEP_GP4MOD names another gp4mod, such
// as an earlier version's, to sweep instead.

#include "fixtures/bytes.h"
#include "fixtures/game_files.h"
#include "fixtures/package_file.h"
#include "fixtures/settings_file.h"
#include "fixtures/wad_file.h"
#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "wad/directory.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Drives gp4mod through a table of scenarios and judges it from the folder it leaves and the text
// it prints. For each scenario, Sweep first makes a clean run under the fault library, which logs
// its calls. The number of log lines becomes the number of calls to break, and the resulting tree
// becomes the reference. Worker threads then draw call numbers from a shared counter, lay out a
// private folder for each try, run the command through Run, and compare trees under the lock of a
// Tally. main adds up the tallies and turns them into the exit status.
extern char** environ;

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::MakePackage;
using fixtures::MakeWad;
using fixtures::Pattern;

namespace {

using Tree = std::map<std::string, Bytes>;

// Keys are paths relative to the folder, with forward slashes, so trees laid under different roots
// can be compared with ==. Only regular files are recorded: an empty folder or a pipe makes no
// difference between two trees. A folder that cannot be opened gives an empty tree.
Tree ReadTree(const fs::path& folder) {
    Tree tree;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        tree[it->path().lexically_relative(folder).generic_string()] =
            Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return tree;
}

// Replaces a file that exists already. The layouts below rely on this: they call LayGame first and
// then write over single files.
void Write(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Outcome {
    int status;  // the exit status, or 128 + the signal that ended it
    std::string out;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs gp4mod with `arguments` from `folder`, with `environment` added.
Outcome Run(const fs::path& folder, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment) {
    // The output file lies beside game/ and mods/, not in them, so no tree that is compared ever
    // holds it.
    const fs::path out = folder / "run.out";
    static const std::string program = std::getenv("GP4_SWEEP_GP4MOD") ? std::getenv("GP4_SWEEP_GP4MOD") : GP4MOD;
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must neither grow nor go away until the
    // child is started. The same holds for envp and variables below.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The added variables come before the inherited ones, so a lookup that takes the first match,
    // as getenv does in glibc, finds the added value when both name the same variable.
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions take effect in the order they are added. The folder change comes first, so
    // run.out below is created in this try's folder, and arguments such as mods/one.wii are found
    // there too. A relative program path would also be looked up from there.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Error output is dropped: whether a run claims success is judged from its standard output
    // alone.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error instead of setting errno. The empty output makes Says answer
    // no for a program that never started.
    if (started != 0) return {127, {}};
    int raw = 0;
    ::waitpid(child, &raw, 0);
    // A run killed by the fault library ends by SIGKILL, signal 9, and so gets status 128 + 9 =
    // 137. The text is read here, before the file is removed.
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), ReadText(out)};
    fs::remove(out);
    return outcome;
}

// A run of gp4mod that changes a game folder, laid out afresh for each try.
struct Scenario {
    // Also the word that picks this scenario on the command line, where it must match exactly.
    std::string name;
    std::function<void(const fs::path& root)> lay;  // game/ and mods/ below root
    std::vector<std::string> arguments;
    // Several texts are needed where a second run may find the work already done: save fix then
    // says "is right already" instead of "checksum renewed".
    std::vector<std::string> success;  // what the run says on stdout when it has done its job, one of these
};

// The exit status plays no part: a run that printed its success text and was killed afterwards
// still counts as having said it.
bool Says(const std::string& out, const Scenario& scenario) {
    return std::any_of(scenario.success.begin(), scenario.success.end(),
                       [&](const std::string& text) { return out.find(text) != std::string::npos; });
}

const Bytes kCarsOld = MakeWad({{"cars\\a.tex", Pattern(3000, 1)}, {"car_collision_mesh.ct", Pattern(400, 2)},
                                {"cars\\b.tex", Pattern(700, 3)}});
// The earlier backups differ from the archives in size and entries (30 bytes of a.tex against
// 3000), so a comparison shows which of the two a .bak file holds.
const Bytes kCarsBackup = MakeWad({{"cars\\a.tex", Pattern(30, 9)}});
const Bytes kMapsOld = MakeWad({{"map.dat", Pattern(2000, 4)}, {"map2.dat", Pattern(10, 5)}});
const Bytes kMapsBackup = MakeWad({{"map.dat", Pattern(20, 8)}});

void LayGame(const fs::path& root) {
    Write(root / "game/cars.wad", kCarsOld);
    Write(root / "game/cars.wad.bak", kCarsBackup);
    Write(root / "game/maps.wad", kMapsOld);
    Write(root / "game/maps.wad.bak", kMapsBackup);
    Write(root / "game/GP4.exe", fixtures::FakeExecutable(102));
    Write(root / "game/f1gstate.sav", fixtures::FakeSave());
    Write(root / "mods/new.tex", Pattern(5000, 6));
    Write(root / "mods/extra.bin", Pattern(900, 7));
    Write(root / "mods/one.wii", MakePackage({"One", "", {{"cars.wad", {{"new.tex", "cars\\a.tex"}, {"extra.bin", "x"}}}}, ""}));
    Write(root / "mods/two.wii", MakePackage({"Two",
                                              "",
                                              {{"cars.wad", {{"new.tex", "cars\\a.tex"}}},
                                               {"maps.wad", {{"extra.bin", "map.dat"}, {"new.tex", "added"}}}},
                                              ""}));
    // The same archive and the same entry, each spelt in two cases, so both targets fall on one
    // file.
    Write(root / "mods/twice.wii",
          MakePackage({"Twice", "", {{"cars.wad", {{"new.tex", "x"}}}, {"CARS.WAD", {{"extra.bin", "X"}}}}, ""}));
    Write(root / "mods/team.car", fixtures::FixedSettingsFile(580, 7));
}

std::vector<Scenario> Scenarios() {
    // The state after an install: the backup holds the old archive and cars.wad the new one, so
    // the restore has something to put back.
    const auto installed = [](const fs::path& root) {
        LayGame(root);
        Write(root / "game/cars.wad.bak", kCarsOld);
        Write(root / "game/cars.wad", MakeWad({{"cars\\a.tex", Pattern(5000, 6)}}));
    };
    const auto snapshotted = [](const fs::path& root) {
        LayGame(root);
        for (const char* name : {"cars.wad", "maps.wad", "GP4.exe", "f1gstate.sav"}) {
            std::error_code ec;
            // The copies have to be made before the files are changed below, or the kept originals
            // would hold the changed bytes.
            fs::copy_file(root / "game" / name, root / "game" / (std::string(name) + ".orig"), ec);
        }
        Write(root / "game/cars.wad", MakeWad({{"cars\\a.tex", Pattern(5000, 6)}}));
        Bytes save = fixtures::FakeSave();
        // Flipping the lowest bit changes the byte whatever the fixture holds there, so the save
        // is sure to differ from its kept original.
        save[100] ^= 1;      // the player's progress
        save[96932] ^= 1;    // a tyre code a settings run wrote
        Write(root / "game/f1gstate.sav", save);
    };
    return {
        {"install of one archive", LayGame, {"install", "mods/one.wii", "--game", "game"}, {"Installation Done!"}},
        {"install of two archives", LayGame, {"install", "mods/two.wii", "--game", "game"}, {"Installation Done!"}},
        {"install of two archives in two folders",
         [](const fs::path& root) {
             LayGame(root);
             fs::create_directories(root / "game/data");
             // The archive and its backup move together, so the install still finds an earlier
             // backup to replace, now in a second folder.
             fs::rename(root / "game/maps.wad", root / "game/data/maps.wad");
             fs::rename(root / "game/maps.wad.bak", root / "game/data/maps.wad.bak");
             // Replaces the two.wii that LayGame wrote with one that names the archive at its new
             // place.
             Write(root / "mods/two.wii", MakePackage({"Two",
                                                       "",
                                                       {{"cars.wad", {{"new.tex", "cars\\a.tex"}}},
                                                        {"data\\maps.wad", {{"extra.bin", "map.dat"}}}},
                                                       ""}));
         },
         {"install", "mods/two.wii", "--game", "game"},
         {"Installation Done!"}},
        {"install naming one archive twice", LayGame, {"install", "mods/twice.wii", "--game", "game"},
         {"Installation Done!"}},
        {"restore from the backup", installed, {"restore", "game/cars.wad"}, {"restored from"}},
        {"snapshot", LayGame, {"snapshot", "game"}, {"kept now in"}},
        {"restore of every kept original", snapshotted, {"restore", "--original", "--all", "game"}, {"put back in"}},
        {"restore of the kept save", snapshotted, {"restore", "--original", "game/f1gstate.sav"},
         {"put back as kept", "keeps already"}},
        {"save fix", LayGame, {"save", "fix", "game/f1gstate.sav"}, {"checksum renewed", "is right already"}},
        {"apply", LayGame, {"apply", "mods/team.car", "--exe", "game/GP4.exe"}, {"successfully installed"}},
    };
}

// The lock files mean nothing while no run holds them.
Tree WithoutLocks(Tree tree) {
    // Only the last part of the path is compared, so a lock in a subfolder such as game/data goes
    // as well.
    std::erase_if(tree, [](const auto& file) { return fs::path(file.first).filename() == "gp4tools.lock"; });
    return tree;
}

bool IsArchive(const std::string& name) {
    // Looks for .wad anywhere in the name, so cars.wad.bak and cars.wad.orig count as archives
    // too, while cars.wad.new and cars.wad.bak.new do not.
    return name.find(".wad") != std::string::npos && name.find(".new") == std::string::npos &&
           name.find(".replaced") == std::string::npos && name.find(".set-aside") == std::string::npos;
}

// Names an interrupted run leaves that a clean run does not.
bool IsLeftover(const std::string& name) {
    // These must end the name, while .set-aside may stand anywhere in it.
    for (const char* ending : {".new", ".replaced", "gp4tools.intent", "gp4tools.done"})
        if (name.size() >= std::string(ending).size() && name.ends_with(ending)) return true;
    return name.find(".set-aside") != std::string::npos;
}

// Gives an empty text when the archive opens and its directory passes the check, else the message
// of the error. Exceptions of other types pass through.
std::string DirectoryProblem(const fs::path& archive) {
    try {
        auto file = platform::BinaryFile::OpenRead(archive);
        wad::ReadCheckedDirectory(file);
        return {};
    } catch (const platform::FileError& e) {
        return e.what();
    }
}

struct Tally {
    std::mutex mutex;
    // runs counts tries, not started processes; the second runs are in reruns. differing grows by
    // at most one per try, but lost and broken grow per archive, so one try can add several.
    long runs = 0, reruns = 0, differing = 0, lost = 0, broken = 0, falseSuccess = 0, failedRerun = 0,
         leftovers = 0, outside = 0;
    std::vector<std::string> notes;

    // Takes no lock itself: the caller must already hold mutex, which cannot be locked twice by
    // one thread. Past 40 notes the text is dropped, while the counters go on.
    void Note(const std::string& text) {
        if (notes.size() < 40) notes.push_back(text);
    }
};

// Expects work to exist and to be fresh, because the fault library appends to its log and a line
// left from before would count as a call.
void Sweep(const Scenario& scenario, const fs::path& work, unsigned threads, Tally& total) {
    // The clean run: how many calls it makes, and what it leaves.
    const fs::path clean = work / "clean";
    scenario.lay(clean);
    // Read before the run, so that it holds the files as they were laid out and not as gp4mod left
    // them.
    const Tree mods = ReadTree(clean / "mods");
    const fs::path log = work / "clean.log";
    const Outcome reference = Run(clean, scenario.arguments, {"LD_PRELOAD=" + std::string(GP4_IO_FAULTS),
                                                              "GP4_IO_LOG=" + log.string()});
    // Without a clean run that succeeds there is nothing to compare with, so the whole sweep
    // stops.
    if (!Says(reference.out, scenario)) {
        std::fprintf(stderr, "%s: the clean run failed (status %d)\n", scenario.name.c_str(), reference.status);
        std::exit(1);
    }
    Tree expected = WithoutLocks(ReadTree(clean / "game"));
    long calls = 0;
    {
        // GP4_SWEEP_CALLS=1 shows the clean run's calls, to read a note by.
        const bool show = std::getenv("GP4_SWEEP_CALLS") != nullptr;
        std::ifstream in(log);
        // The log has one line per call, so the number of lines is the highest call number worth
        // breaking.
        for (std::string line; std::getline(in, line); ++calls)
            if (show) std::printf("  %s\n", line.c_str());
    }

    Tally tally;
    // Starts at 1 because the fault library numbers its calls from 1.
    std::atomic<long> next{1};
    const auto worker = [&](unsigned slot) {
        // fetch_add hands each number to one thread only. With 3 calls, the numbers 1 to 3 are
        // tried, and a thread that draws 4 or more stops.
        for (long k; (k = next.fetch_add(1)) <= calls;) {
            // Each call is tried in both ways, so 150 calls make 300 tries.
            for (const char* mode : {"fail", "kill"}) {
                // One folder per thread, emptied and laid out again for every try, so no try sees
                // what another left.
                const fs::path root = work / ("try" + std::to_string(slot));
                fs::remove_all(root);
                scenario.lay(root);
                const std::string label = scenario.name + ", call " + std::to_string(k) + " " + mode;
                const Outcome first = Run(root, scenario.arguments,
                                          {"LD_PRELOAD=" + std::string(GP4_IO_FAULTS),
                                           "GP4_IO_FAULT=" + std::to_string(k) + ":" + mode});
                // A player who was told the run did its job runs nothing again.
                const bool said = Says(first.out, scenario);
                bool rerun = false, rerunFailed = false;
                if (!said) {
                    rerun = true;
                    // No fault is set this time: the second run has to mend what the first one
                    // left.
                    const Outcome second = Run(root, scenario.arguments, {});
                    rerunFailed = !Says(second.out, scenario);
                }
                // Reading the tree before taking the lock lets the threads do this work side by
                // side.
                const Tree game = WithoutLocks(ReadTree(root / "game"));
                std::lock_guard<std::mutex> hold(tally.mutex);
                ++tally.runs;
                tally.reruns += rerun;
                if (rerunFailed) {
                    ++tally.failedRerun;
                    tally.Note(label + ": the run again failed");
                }
                if (ReadTree(root / "mods") != mods) {
                    ++tally.outside;
                    tally.Note(label + ": a file outside the game folder changed");
                }
                bool differs = false, leftover = false;
                for (const auto& [name, bytes] : game)
                    if (IsLeftover(name)) leftover = true;
                // Checks that every file of the clean run is there with the same bytes. A file
                // that is not an archive, such as GP4.exe, can make the folder differ but is never
                // counted as lost.
                for (const auto& [name, bytes] : expected) {
                    const auto found = game.find(name);
                    if (found != game.end() && found->second == bytes) continue;
                    differs = true;
                    if (!IsArchive(name)) continue;
                    // Lost: the clean run's content of this archive is found
                    // under no name of the game folder.
                    const bool anywhere = std::any_of(game.begin(), game.end(),
                                                      [&](const auto& file) { return file.second == bytes; });
                    // If cars.wad.bak should hold the old archive but those bytes still stand in
                    // cars.wad, the folder differs and yet nothing is lost.
                    if (!anywhere) {
                        ++tally.lost;
                        tally.Note(label + ": " + name + " lost");
                    }
                }
                // The other direction: a file the clean run does not have makes the folder differ
                // too, unless it is a known leftover, which is counted apart.
                for (const auto& [name, bytes] : game)
                    if (!expected.count(name) && !IsLeftover(name)) differs = true;
                for (const auto& [name, bytes] : game)
                    if (name.ends_with(".wad") && !DirectoryProblem(root / "game" / name).empty()) {
                        ++tally.broken;
                        tally.Note(label + ": " + name + " broken: " + DirectoryProblem(root / "game" / name));
                    }
                if (differs) {
                    ++tally.differing;
                    // Such a try had no second run, since the first one claimed success, so the
                    // difference is what a player would be left with.
                    if (said) {
                        ++tally.falseSuccess;
                        tally.Note(label + ": said it had done its job, but the folder is not as a clean run leaves it");
                    } else {
                        tally.Note(label + ": the folder is not as a clean run leaves it");
                    }
                }
                if (leftover) ++tally.leftovers;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker, t);
    // The workers use this function's locals by reference and fill tally, so all of them must end
    // before tally is read without its lock.
    for (auto& thread : pool) thread.join();

    // Changes outside the game folder have no column here; they show in the notes and in the last
    // line of main.
    std::printf("%-40s %5ld calls %6ld runs %5ld again %4ld differ %3ld lost %3ld broken %3ld false %3ld failed %4ld "
                "left\n",
                scenario.name.c_str(), calls, tally.runs, tally.reruns, tally.differing, tally.lost, tally.broken,
                tally.falseSuccess, tally.failedRerun, tally.leftovers);
    for (const auto& note : tally.notes) std::printf("    %s\n", note.c_str());
    // Shows each scenario's result as soon as it is done, even when the output goes to a file or a
    // pipe.
    std::fflush(stdout);
    std::lock_guard<std::mutex> hold(total.mutex);
    total.runs += tally.runs;
    total.reruns += tally.reruns;
    total.differing += tally.differing;
    total.lost += tally.lost;
    total.broken += tally.broken;
    total.falseSuccess += tally.falseSuccess;
    total.failedRerun += tally.failedRerun;
    total.leftovers += tally.leftovers;
    total.outside += tally.outside;
}

}  // namespace

int main(int argc, char** argv) {
    const std::set<std::string> chosen(argv + 1, argv + argc);
    // hardware_concurrency may return 0 when it cannot tell, which becomes 1 here; 16 becomes 8.
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    // The process number keeps two sweeps that run at once out of each other's folders.
    const fs::path work = fs::temp_directory_path() / ("gp4-fault-sweep-" + std::to_string(::getpid()));
    Tally total;
    for (const Scenario& scenario : Scenarios()) {
        if (!chosen.empty() && !chosen.count(scenario.name)) continue;
        const fs::path folder = work / std::to_string(total.runs);
        fs::create_directories(folder);
        Sweep(scenario, folder, threads, total);
        fs::remove_all(folder);
    }
    fs::remove_all(work);
    std::printf("all: %ld runs (%ld run again), %ld not as a clean run leaves the folder, %ld archives lost, %ld "
                "broken, %ld false successes, %ld failed again, %ld with leftovers, %ld changed files outside\n",
                total.runs, total.reruns, total.differing, total.lost, total.broken, total.falseSuccess,
                total.failedRerun, total.leftovers, total.outside);
    // Only lost or broken archives, false successes and changes outside fail the sweep. Folders
    // that differ without a claim of success, failed second runs and leftovers are only reported.
    return total.lost + total.broken + total.falseSuccess + total.outside > 0 ? 1 : 0;
}
