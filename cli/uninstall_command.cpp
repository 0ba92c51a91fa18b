// gp4mod uninstall: takes recorded packages out of the game, in any order.

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/game_folder.h"
#include "cli/standard_output.h"
#include "cli/terminal_progress.h"
#include "cli/text_output.h"
#include "game/installed.h"
#include "game/uninstall.h"
#include "platform/code_page.h"
#include "platform/file_commit.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace cli {

namespace {

// The words of one uninstall as parsed. The runs in `which` stay text until RunsNamed turns them
// into numbers against the list of installed runs.
struct UninstallOptions {
    std::vector<std::string> which;
    std::string game;
    bool dryRun = false;
    bool json = false;
};

std::string RunText(int number, const std::string& title) { return "#" + std::to_string(number) + " '" + ShownText(title) + "'"; }

// Joins the runs as a sentence would: one stands alone, two give "#1 'A' and #2 'B'", three give
// "#1 'A', #2 'B' and #3 'C'". No runs give an empty text.
std::string RunsText(const std::vector<game::InstalledRun>& runs) {
    std::string text;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // The last run is tested for first, so "and" stands before it and a comma before the ones
        // between.
        if (i > 0) text += i + 1 == runs.size() ? " and " : ", ";
        text += RunText(runs[i].number, runs[i].title);
    }
    return text;
}

// Serves the dry run and the finished uninstall alike: `done` changes the tense and adds the
// backup's name, the rest comes from the same plan. Each file gets one line, and a file not
// written in place also gets one indented line per entry.
void PrintPlan(const game::GameFolder& folder, const game::UninstallPlan& plan, bool done) {
    for (const game::UninstallPlan::File& file : plan.files) {
        const std::string backup = platform::Utf8FromPath(folder.File(file.file).backup.filename());
        std::string line = file.file + ": ";
        // A file written in place has neither a backup nor entries to tell of here, so its line is
        // complete and the loop moves on.
        if (file.inPlace) {
            line += (done ? "written back" : "would be written back") +
                    std::string(" in place where the settings wrote, as the runs that remain leave it");
            std::printf("%s\n", line.c_str());
            continue;
        }
        if (file.rebuilt) {
            line += (done ? "rebuilt" : "would be rebuilt") + std::string(" from its starting point with");
            // Remaining runs are given by number alone: 2 and 5 read "with #2, #5".
            for (std::size_t i = 0; i < file.remaining.size(); ++i) line += (i ? ", #" : " #") + std::to_string(file.remaining[i]);
        } else {
            line += done ? "back to its starting point" : "would go back to its starting point";
        }
        // Only a finished uninstall names the backup, since a dry run has kept none.
        line += done ? "; the archive as it was is kept as " + backup : "";
        std::printf("%s\n", line.c_str());
        for (const game::UninstallPlan::File::Entry& entry : file.entries) {
            // A run that supplies the entry wins over the `gone` mark; with neither, the entry is
            // as in the starting point.
            std::string what = entry.from ? "from " + RunText(entry.from->number, entry.from->title)
                                          : entry.gone ? std::string("gone") : std::string("as in its starting point");
            std::printf("  %s: %s\n", ShownText(entry.name).c_str(), what.c_str());
        }
    }
}

// Builds the one document for both outcomes of a dry run, so a script finds the same four keys
// whether the uninstall would go through or not. An empty refusal turns into a null problem.
Json PlanJson(const game::UninstallPlan& plan, bool goesThrough, const std::string& refusal) {
    Json runs = Json::array();
    for (const game::InstalledRun& run : plan.runs)
        runs.push_back({{"number", run.number}, {"title", run.title}, {"file", run.file}});
    Json files = Json::array();
    for (const game::UninstallPlan::File& file : plan.files) {
        Json entries = Json::array();
        for (const game::UninstallPlan::File::Entry& entry : file.entries) {
            // Stays null when no remaining run supplies the entry; `gone` then tells a vanished
            // entry from one that is back to its starting point.
            Json from = nullptr;
            if (entry.from) from = {{"number", entry.from->number}, {"title", entry.from->title}};
            entries.push_back({{"entry", entry.name}, {"from", from}, {"gone", entry.gone}});
        }
        files.push_back({{"file", file.file}, {"rebuilt", file.rebuilt}, {"inPlace", file.inPlace}, {"remaining", file.remaining},
                         {"entries", entries}});
    }
    return {{"wouldUninstall", goesThrough},
            {"problem", refusal.empty() ? Json(nullptr) : Json(refusal)},
            {"runs", runs},
            {"files", files}};
}

// Reads the installed list, resolves the words to run numbers, then either plans only or
// uninstalls. Failures of these steps that come as UnknownRun or UninstallRefused become a
// CLI::RuntimeError with an exit status; other exceptions pass through.
void RunUninstall(const UninstallOptions& options) {
    const game::GameFolder folder = GameFolderNamed(options.game);
    StdoutMessages messages;
    // The numbers and the list are declared outside the try because the handler for a refusal
    // still reads them.
    std::vector<int> numbers;
    game::InstalledList list;
    try {
        list = game::ReadInstalled(folder, messages, options.dryRun);
        // An unreadable list is raised as a refusal, so a dry run with --json reports it in the
        // same document as a refused plan.
        if (list.state == game::InstalledList::State::Unreadable) throw game::UninstallRefused(list.problem);
        numbers = game::RunsNamed(list, options.which);
        if (options.dryRun) {
            // The dry run plans from the list read above, while the real run below hands over only
            // the folder and the numbers.
            const game::UninstallPlan plan = game::PlanUninstall(folder, list, numbers);
            if (options.json) {
                PrintJson(PlanJson(plan, true, {}));
                return;
            }
            std::printf("Would take out %s\n", RunsText(plan.runs).c_str());
            PrintPlan(folder, plan, false);
            std::printf("Dry run: nothing was written; the uninstall would go through\n");
            return;
        }
        game::UninstallPlan plan;
        {
            // The inner block ends the progress display's life before the result lines are
            // printed.
            TerminalProgress progress("Uninstalling...");
            plan = game::Uninstall(folder, numbers, progress, messages);
        }
        std::printf("Took out %s\n", RunsText(plan.runs).c_str());
        PrintPlan(folder, plan, true);
        std::printf("Uninstall done!\n");
    } catch (const game::UnknownRun& unknown) {
        // A word that names no run gets the usage status or the failure status as the exception
        // itself tells, and no JSON document is printed for it.
        throw CLI::RuntimeError(unknown.what(), unknown.Usage() ? kUsageStatus : kFailureStatus);
    } catch (const game::UninstallRefused& refused) {
        // A script still gets its document when the uninstall is refused; the throw below then
        // sets the failure status and carries the reason.
        if (options.dryRun && options.json) {
            game::UninstallPlan none;
            // Picks the named runs in the order of the list, not of the words. If the refusal came
            // before the numbers were resolved, `numbers` is empty and so is the document's list
            // of runs.
            for (const game::InstalledRun& run : list.runs)
                for (int number : numbers)
                    if (run.number == number) none.runs.push_back(run);
            PrintJson(PlanJson(none, false, refused.what()));
        }
        throw CLI::RuntimeError(refused.what(), kFailureStatus);
    }
}

}  // namespace

void AddUninstallCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "uninstall", "Take recorded packages and settings runs out of the game, in any order, long after their "
                     "downloads are gone: each archive they changed is rebuilt once, from the archive as shipped (its "
                     "NAME.orig) with the runs that remain laid over it in their order, byte for byte as doing those "
                     "again one by one would leave it; an archive no remaining run changes becomes the archive as "
                     "shipped. Each keeps what it held before as NAME.bak, as after an install. What settings runs "
                     "wrote in GP4.exe, cars.wad and f1gstate.sav is written back in place, as the runs that remain "
                     "leave it (in the save only the tyre codes, then its checksum is renewed, so progress stays); "
                     "only those bytes count, so other tools' patches elsewhere in GP4.exe stay.");
    // The options are bound to the fields by reference and filled in while parsing, after this
    // function has returned. The callback's copy of the pointer keeps them alive until then.
    auto options = std::make_shared<UninstallOptions>();
    command
        ->add_option("WHICH", options->which,
                     "a number from gp4mod installed, a package file's name, or a title one run alone has (a "
                     "settings run's title is the names of its settings files)")
        ->required();
    auto* game = command->add_option("--game", options->game,
                                     "the game folder; without it, the folder the game's registry entry names")
                     ->check(NotStandardOutput("a game folder"));
    command->add_flag("-n,--dry-run", options->dryRun,
                      "change nothing: say which archives would be rebuilt and what each entry the packages had "
                      "would hold afterwards, or what stops the uninstall");
    command->add_flag("--json", options->json, "with --dry-run: print the same as one JSON document, for scripts")
        ->needs("--dry-run");
    command->callback([options, game] {
        // Works on a copy, so the folder found by GameFolderFor replaces the typed text for this
        // run only and the parsed options stay as they were.
        UninstallOptions run = *options;
        run.game = GameFolderFor(*game, options->game);
        RunUninstall(run);
    });
}

}  // namespace cli
