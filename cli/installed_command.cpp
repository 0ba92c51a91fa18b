// gp4mod installed: what the record of a game folder says is installed, in
// the order it ran, and what changed outside it.

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/game_folder.h"
#include "cli/standard_output.h"
#include "cli/text_output.h"
#include "game/installed.h"
#include "game/uninstall.h"
#include "platform/code_page.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace cli {

namespace {

// A non-empty `accept` turns the command from listing into recording one file; the other fields
// are the same as for the list.
struct InstalledOptions {
    std::string game;
    std::string accept;
    bool json = false;
};

// Null says that no later run wrote over the item. The same form serves for the run a drifted file
// is set against, under "since".
Json OverriderJson(const std::optional<game::Overrider>& by) {
    if (!by) return nullptr;
    return {{"number", by->number}, {"title", by->title}};
}

std::string OverriderText(const game::Overrider& by) {
    return "#" + std::to_string(by.number) + " '" + ShownText(by.title) + "'";
}

// These words are the "state" field of the JSON, which scripts read; a state outside the
// enumeration counts as unreadable.
const char* StateWord(game::InstalledList::State state) {
    switch (state) {
    case game::InstalledList::State::NoRecord: return "none";
    case game::InstalledList::State::Read: return "read";
    case game::InstalledList::State::Unreadable: break;
    }
    return "unreadable";
}

// Goes down from run to changed file to entry or range, and gives the whole list whatever its
// state, so an unreadable record still yields a document with its "state" and "problem". Overrides
// are told per entry and per range, and "allOverridden" sums them up for the run.
Json ListJson(const game::GameFolder& folder, const game::InstalledList& list) {
    Json packages = Json::array();
    for (const game::InstalledRun& run : list.runs) {
        Json changes = Json::array();
        for (const game::InstalledChange& change : run.changes) {
            Json entries = Json::array();
            for (const game::InstalledEntry& entry : change.entries)
                entries.push_back({{"entry", entry.name},
                                   {"was", entry.added ? "added" : "replaced"},
                                   {"source", entry.source},
                                   {"overriddenBy", OverriderJson(entry.overriddenBy)}});
            Json ranges = Json::array();
            // An empty entry name means the range belongs to the file itself, which is given as
            // null.
            for (const game::InstalledRange& range : change.ranges)
                ranges.push_back({{"entry", range.entry.empty() ? Json(nullptr) : Json(range.entry)},
                                  {"at", range.at},
                                  {"length", range.length},
                                  {"overriddenBy", OverriderJson(range.overriddenBy)}});
            Json item{{"file", change.file}, {"entries", entries}};
            // The key is there only for settings runs, so a script must look at "kind" before it
            // reads "ranges"; "entries" is there for both kinds.
            if (run.kind == game::RunKind::Settings) item["ranges"] = ranges;
            changes.push_back(item);
        }
        packages.push_back({{"number", run.number},
                            {"kind", run.kind == game::RunKind::Package ? "package" : "settings"},
                            {"title", run.title},
                            {"author", run.author},
                            {"file", run.file},
                            {"when", run.when},
                            {"allOverridden", run.allOverridden},
                            {"changes", changes}});
    }
    Json drift = Json::array();
    for (const game::DriftLine& line : list.drift)
        drift.push_back({{"file", line.file}, {"since", OverriderJson(line.since)}, {"text", line.text}});
    return {{"game", platform::Utf8FromPath(folder.Path())},
            {"record", platform::Utf8FromPath(list.recordPath)},
            {"state", StateWord(list.state)},
            {"problem", list.problem.empty() ? Json(nullptr) : Json(list.problem)},
            {"packages", packages},
            {"changedOutside", drift}};
}

// Prints the same data as ListJson for a reader, but nothing at all for an unreadable record:
// RunInstalled then throws the problem text.
void PrintList(const game::GameFolder& folder, const game::InstalledList& list) {
    // What is wrong goes to the error stream.
    if (list.state == game::InstalledList::State::Unreadable) return;
    // There is no return here, since files changed outside the record can still be listed below
    // when no run is.
    if (list.state == game::InstalledList::State::NoRecord || list.runs.empty()) {
        std::printf("Nothing is installed in %s through these tools yet.\n",
                    platform::Utf8FromPath(folder.Path()).c_str());
    }
    for (const game::InstalledRun& run : list.runs) {
        // A settings run is shown by the ranges it wrote and a package by its file and entries, so
        // the heading and the body both depend on the kind.
        const bool settings = run.kind == game::RunKind::Settings;
        if (settings)
            std::printf("#%d %s  (team settings, %s)%s\n", run.number, ShownText(run.title).c_str(), run.when.c_str(),
                        run.allOverridden ? "  every range overridden by later runs" : "");
        else
            std::printf("#%d %s  (%s, %s)%s\n", run.number, ShownText(run.title).c_str(), ShownText(run.file).c_str(),
                        run.when.c_str(), run.allOverridden ? "  every entry overridden by later packages" : "");
        for (const game::InstalledChange& change : run.changes) {
            if (settings) {
                std::printf("  %s: %zu %s written\n", change.file.c_str(), change.ranges.size(),
                            change.ranges.size() == 1 ? "range" : "ranges");
                for (const game::InstalledRange& range : change.ranges) {
                    // A range of 4 bytes at offset 100 in an entry reads "4 bytes at 100 of" and
                    // the entry's name; without an entry the line ends at the offset.
                    std::string line = "    " + std::to_string(range.length) + (range.length == 1 ? " byte" : " bytes") +
                                       " at " + std::to_string(range.at);
                    if (!range.entry.empty()) line += " of " + ShownText(range.entry);
                    if (range.overriddenBy) line += "  (overridden by " + OverriderText(*range.overriddenBy) + ")";
                    std::printf("%s\n", line.c_str());
                }
                // The lines below are for packages; without this a settings run would also be told
                // as rebuilt with no entry changed.
                continue;
            }
            std::printf("  %s%s\n", change.file.c_str(), change.entries.empty() ? ": rebuilt, no entry changed" : "");
            for (const game::InstalledEntry& entry : change.entries) {
                // Both words are padded to 9 characters, so that the entry names line up.
                std::string line = std::string("    ") + (entry.added ? "added    " : "replaced ") + ShownText(entry.name);
                if (entry.overriddenBy) line += "  (overridden by " + OverriderText(*entry.overriddenBy) + ")";
                std::printf("%s\n", line.c_str());
            }
        }
    }
    // Stands outside the loop over runs, as a drifted file belongs to the folder and not to one
    // run.
    if (!list.drift.empty()) {
        std::printf("Changed outside the record:\n");
        for (const game::DriftLine& line : list.drift) std::printf("  %s\n", line.text.c_str());
    }
}

// Makes the file's present state the one later uninstalls start from. Runs that changed nothing
// but this file have nothing left to take out, so they drop off the list, and each is named to the
// user with its number.
void Accept(const game::GameFolder& folder, const std::string& file) {
    StdoutMessages messages;
    // Nothing is printed as recorded until this call has returned, so if it throws, the lines
    // below are not reached.
    const auto left = game::AcceptAsStart(folder, file, messages);
    std::printf("%s: recorded as it is now; later uninstalls rebuild it from here\n", file.c_str());
    for (const game::InstalledRun& run : left)
        std::printf("#%d '%s' left the list: %s was all it changed, and it stays in it\n", run.number,
                    ShownText(run.title).c_str(), file.c_str());
}

// Does one of two things, accepting a file or listing, on the same folder. Reading the record does
// not throw for an unreadable one here: the state comes back in the list and is turned into a
// failure at the end.
void RunInstalled(const InstalledOptions& options) {
    const game::GameFolder folder = GameFolderNamed(options.game);
    // Accepting replaces the listing, so --json has no effect along with it. An empty file name
    // counts as none given, and the list is shown.
    if (!options.accept.empty()) return Accept(folder, options.accept);
    StdoutMessages messages;
    const game::InstalledList list = game::ReadInstalled(folder, messages);
    if (options.json) PrintJson(ListJson(folder, list));
    else PrintList(folder, list);
    // Comes after the output, so --json has printed its document before the command exits with
    // status 1.
    if (list.state == game::InstalledList::State::Unreadable) throw CLI::RuntimeError(list.problem, kFailureStatus);
}

}  // namespace

void AddInstalledCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "installed", "List what is installed in a game folder through gp4mod, packsmith and Gridmender, in the "
                     "order it ran: each package with its number, title, file and when it was installed, the archives "
                     "and entries it changed, and which later package overrode each entry; each settings run, titled "
                     "by the settings files applied, with the ranges it wrote in each file and which later run wrote "
                     "over each; then each file that changed outside the record, and what to do about it.");
    // The options outlive this function through the callback's copy of the pointer, as the parser
    // fills them in later by reference.
    auto options = std::make_shared<InstalledOptions>();
    // Optional here, and a plain argument where install has --game; the same GameFolderFor reads
    // it, so leaving it out leads to the registry.
    auto* game = command->add_option("GAME", options->game,
                                     "the game folder; without it, the folder the game's registry entry names")
                     ->check(NotStandardOutput("a game folder"));
    AddJsonFlag(*command, options->json);
    command->add_option("--accept", options->accept,
                        "record FILE (an archive, or a file settings runs patched, as the list names it) as it is "
                        "now, after it changed outside the record: later uninstalls rebuild it from there, and what "
                        "the runs so far changed in it stays in it for good");
    // Runs after parsing, when the count of GAME is known. A folder that is not there is refused
    // here, before the record is looked for.
    command->callback([options, game] {
        InstalledOptions run = *options;
        run.game = GameFolderFor(*game, options->game);
        RunInstalled(run);
    });
}

}  // namespace cli
