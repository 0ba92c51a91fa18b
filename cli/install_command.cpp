// gp4mod install: the installer window's Install, without a window.

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/game_folder.h"
#include "cli/standard_output.h"
#include "cli/terminal_progress.h"
#include "cli/text_output.h"
#include "game/install.h"
#include "game/snapshot.h"
#include "installer/install_errors.h"
#include "installer/install_plan.h"
#include "installer/install_room.h"
#include "installer/package_file.h"
#include "platform/code_page.h"
#include "platform/desktop_open.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/folder_room.h"
#include "platform/native_folder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace cli {

namespace {

// What the parser fills in. The fields are bound by reference to the command's options, so `game`
// stays empty when --game is not given, until the callback settles it on a copy.
struct InstallOptions {
    std::vector<std::string> packages;
    std::string game;
    bool dryRun = false;
    bool json = false;
};

// The words serve both the listing and the "change" field of the JSON, so changing one changes
// what scripts read. The listing also counts on none being longer than 7 letters.
const char* ChangeWord(installer::PairChange change) {
    switch (change) {
    case installer::PairChange::Replaced: return "replace";
    case installer::PairChange::Added: return "add";
    case installer::PairChange::Nothing: return "nothing";
    // Breaks out to the same answer as a value outside the enumeration, and with no default label
    // a compiler can still warn of a case left out.
    case installer::PairChange::Unknown: break;
    }
    return "unknown";
}

// A problem's text (UTF-8 already) on one line of the listing.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string PairLine(const installer::PlannedPair& pair) {
    // Two spaces, a word padded to 7 and two spaces make 11 characters, and 12 with the end mark.
    // A longer word would be cut short by snprintf, not written past the buffer.
    char word[16];
    std::snprintf(word, sizeof word, "  %-7s  ", ChangeWord(pair.change));
    std::string line = word;
    if (pair.change == installer::PairChange::Nothing)
        line += "(an empty entry name replaces and adds nothing)";
    else
        line += Shown(pair.entryName);
    // Sizes appear only when the new one is known and the change is a replacement or an addition.
    // An old size that is not known is shown as 0 here, while the JSON gives null for it.
    if (pair.newSize && pair.change == installer::PairChange::Replaced)
        line += "  " + std::to_string(pair.oldSize.value_or(0)) + " -> " + Counted(*pair.newSize, "byte", "bytes");
    else if (pair.newSize && pair.change == installer::PairChange::Added)
        line += "  " + Counted(*pair.newSize, "byte", "bytes");
    line += "  from " + Shown(pair.source);
    if (!pair.problem.empty()) line += "  (" + OneLine(pair.problem) + ")";
    return line;
}

// "replaces 3 entries of 'Blue liveries' (#2), 1 entry of 'Sounds' (#1)"
std::string ReplacesText(const std::vector<game::ReplacedEntries>& replaces) {
    std::string text;
    for (const game::ReplacedEntries& r : replaces) {
        const std::string one = r.Text();
        // The first text is kept whole and the later ones lose their first 9 characters, so one
        // verb serves the list. This relies on each Text() beginning with "replaces "; a change of
        // that wording must be made here too.
        text += text.empty() ? one : ", " + one.substr(std::string_view("replaces ").size());
    }
    return text;
}

Json ReplacesJson(const std::vector<game::ReplacedEntries>& replaces) {
    Json list = Json::array();
    for (const game::ReplacedEntries& r : replaces)
        list.push_back({{"number", r.number ? Json(*r.number) : Json(nullptr)},
                        {"title", r.title},
                        {"entries", r.entries},
                        {"text", r.Text()}});
    return list;
}

// What the system says of a folder the install would write in.
installer::FolderLook LookAt(const std::filesystem::path& folder) {
    return {platform::AvailableBytes(folder), platform::WhyNoFileCanBeMade(folder)};
}

void PrintPlan(const installer::PackageFile& model, const installer::InstallPlan& plan,
               const std::vector<game::ReplacedEntries>& replaces) {
    std::printf("Package: %s\n", Shown(model.title).c_str());
    // The joined text starts with its verb, so "It " makes a sentence of it; RunInstall puts ",
    // which " before the same text.
    if (!replaces.empty()) std::printf("It %s\n", ReplacesText(replaces).c_str());
    for (const auto& target : plan.targets) {
        std::string line = Shown(target.archiveName);
        // The note on a shared archive stands inside the brackets of the path, so it shows only
        // for a target whose path was resolved.
        if (!target.resolved.empty())
            line += " (" + platform::Utf8FromPath(target.resolved) +
                    (target.sameArchiveAsBefore ? ", rebuilt once with the target before it" : "") + ")";
        // Either the counts or the problem is told, never both; the pairs are listed in both
        // cases, as each can carry a problem of its own.
        if (target.problem.empty())
            line += ": " + Counted(target.entriesBefore, "entry", "entries") + " now, " +
                    std::to_string(target.entriesAfter) + " after the install";
        else
            line += ": " + OneLine(target.problem);
        std::printf("%s\n", line.c_str());
        for (const auto& pair : target.pairs) std::printf("%s\n", PairLine(pair).c_str());
    }
}

void PrintFolders(const std::vector<installer::FolderNeed>& folders) {
    for (const auto& need : folders) {
        std::string line = platform::Utf8FromPath(need.folder) + ": room for " + Counted(need.needed, "byte", "bytes") +
                           " needed, " + installer::NewArchivesText(need) + " beside the old ones";
        if (!need.problem.empty()) line += "  (" + need.problem + ")";
        std::printf("%s\n", line.c_str());
    }
}

// `goesThrough` comes from the caller because its meaning differs: for a single package it covers
// the folders as well, for one of several only that package's own plan. Names from the package are
// converted from ANSI, while paths and problem texts are put in as UTF-8.
Json PlanJson(const std::string& package, const installer::PackageFile& model, const installer::InstallPlan& plan,
              const std::vector<game::ReplacedEntries>& replaces, bool goesThrough) {
    Json targets = Json::array();
    for (const auto& target : plan.targets) {
        Json pairs = Json::array();
        for (const auto& pair : target.pairs) {
            Json item{{"source", AnsiToUtf8(pair.source)},
                      {"entry", AnsiToUtf8(pair.entryName)},
                      {"change", ChangeWord(pair.change)}};
            // Null stands for a size that is not known, which keeps it apart from an entry of 0
            // bytes. The key is there either way, as with the path and problem fields.
            item["oldSize"] = pair.oldSize ? Json(*pair.oldSize) : Json(nullptr);
            item["newSize"] = pair.newSize ? Json(*pair.newSize) : Json(nullptr);
            item["problem"] = pair.problem.empty() ? Json(nullptr) : Json(pair.problem);
            pairs.push_back(item);
        }
        Json item{{"archive", AnsiToUtf8(target.archiveName)}};
        item["path"] = target.resolved.empty() ? Json(nullptr) : Json(platform::Utf8FromPath(target.resolved));
        item["problem"] = target.problem.empty() ? Json(nullptr) : Json(target.problem);
        item["sameArchiveAsBefore"] = target.sameArchiveAsBefore;
        item["entriesBefore"] = target.entriesBefore;
        item["entriesAfter"] = target.entriesAfter;
        item["pairs"] = pairs;
        targets.push_back(item);
    }
    return {{"package", package},
            {"title", AnsiToUtf8(model.title)},
            {"wouldInstall", goesThrough},
            {"replaces", ReplacesJson(replaces)},
            {"targets", targets}};
}

// Unlike the printed lines, this gives the room available too, with null when the system did not
// tell it.
Json FoldersJson(const std::vector<installer::FolderNeed>& needs) {
    Json folders = Json::array();
    for (const auto& need : needs) {
        Json archives = Json::array();
        for (const auto& archive : need.archives) archives.push_back(AnsiToUtf8(archive));
        Json item{{"folder", platform::Utf8FromPath(need.folder)}, {"archives", archives}, {"needed", need.needed}};
        item["available"] = need.available ? Json(*need.available) : Json(nullptr);
        item["problem"] = need.problem.empty() ? Json(nullptr) : Json(need.problem);
        folders.push_back(item);
    }
    return folders;
}

// Plans the whole run, prints the plan in one of three shapes and only then fails if there are
// problems, so the reader gets the full list along with exit status 1. `packages` and `models` run
// in parallel: the same index means the same package.
void DryRun(const std::vector<std::string>& packages, const std::vector<const installer::PackageFile*>& models,
            const game::GameFolder& folder, bool json) {
    // All packages are planned in one call, in the order given. The plans and replacements that
    // come back are read by the same index as the models.
    const game::InstallPreview preview = game::PlanInstalls(models, folder);
    // What the run needs of its folders: a file made there, and room for
    // each archive as the whole run leaves it.
    installer::InstallPlan whole;
    // The targets of all plans are put into one, so that the folder needs and the problems are
    // worked out for the run and not package by package.
    for (const installer::InstallPlan& plan : preview.plans)
        whole.targets.insert(whole.targets.end(), plan.targets.begin(), plan.targets.end());
    const auto folders = installer::FolderNeeds(whole, LookAt);
    std::vector<std::string> problems = whole.Problems();
    for (const auto& need : folders)
        if (!need.problem.empty()) problems.push_back(need.problem);
    // One package gives its plan as the top object with "folders" added to it; several give a list
    // under "packages" with the folders beside it. Scripts have to expect both shapes.
    if (json && models.size() == 1) {
        Json plan = PlanJson(packages[0], *models[0], preview.plans[0], preview.replaces[0], problems.empty());
        plan["folders"] = FoldersJson(folders);
        PrintJson(plan);
    } else if (json) {
        Json list = Json::array();
        // Each package's "wouldInstall" looks at its own plan alone. With two sound packages and a
        // folder without room, both say true while the outer one says false, and the outer one
        // decides the exit status.
        for (std::size_t p = 0; p < models.size(); ++p)
            list.push_back(PlanJson(packages[p], *models[p], preview.plans[p], preview.replaces[p],
                                    preview.plans[p].Problems().empty()));
        PrintJson({{"wouldInstall", problems.empty()}, {"packages", list}, {"folders", FoldersJson(folders)}});
    } else {
        for (std::size_t p = 0; p < models.size(); ++p) PrintPlan(*models[p], preview.plans[p], preview.replaces[p]);
        PrintFolders(folders);
    }
    // A record that cannot be kept is only a note: it is not among `problems`, so it changes
    // neither "wouldInstall" nor the exit status.
    if (!preview.recordProblem.empty())
        std::cerr << "gp4mod: the install would not be recorded: " << preview.recordProblem << '\n';
    // Thrown after the output is printed, so that with --json the document is complete on standard
    // output although the command fails.
    if (!problems.empty())
        throw CLI::RuntimeError("dry run: nothing was written; the install would not go through (" +
                                    Counted(problems.size(), "problem", "problems") + ")",
                                kFailureStatus);
    // Left out with --json, where standard output must hold nothing but the document.
    if (!json) std::printf("Dry run: nothing was written; the install would go through\n");
}

// Each archive the install rebuilt, once, named as the disk spells it, with
// its count and its backup.
void PrintInstalled(const std::vector<installer::PackageFile*>& models, const game::GameFolder& folder) {
    // A list searched in order, not a map, so the archives are told in the order the packages
    // first name them.
    std::vector<std::pair<game::GameFile, std::uint32_t>> archives;
    for (const installer::PackageFile* model : models)
    for (const auto& target : model->targets) {
        game::GameFile archive = game::ArchiveOf(target, folder);
        // Targets are the same archive when their paths are equal after ArchiveOf, whatever name
        // each package gives it. If two packages leave an archive at 40 and then 42 entries, one
        // line is printed, with 42.
        auto same = std::find_if(archives.begin(), archives.end(),
                                 [&](const auto& known) { return known.first.path == archive.path; });
        // The last target of an archive holds its count after the install.
        if (same != archives.end()) same->second = target.entryCount;
        else archives.emplace_back(std::move(archive), target.entryCount);
    }
    for (const auto& [archive, count] : archives) {
        const std::string name = platform::Utf8FromPath(archive.path.lexically_relative(folder.Path()));
        Say(name + ": " + Counted(count, "entry", "entries") + "; the archive as it was is kept as " +
            platform::Utf8FromPath(archive.backup.filename()));
    }
}

// Loads every package, then either plans or installs, and tells the outcome. The steps after the
// install depend on their order: the targets are read for the summary before they are released,
// and the titles and commands are read from the same models.
void RunInstall(const InstallOptions& options) {
    const game::GameFolder folder = GameFolderNamed(options.game);
    // Loaded first, so that a package that is not there is reported by its
    // own path. Source paths of a package count from the folder that holds it.
    std::vector<std::unique_ptr<installer::PackageFile>> owned;
    // Plain pointers for the calls that take them; `owned` keeps the packages alive until the
    // function ends. Moving a unique_ptr into it does not move the package, so the pointers stay
    // good.
    std::vector<installer::PackageFile*> models;
    for (const std::string& name : options.packages) {
        const auto package = platform::ExpandPath(platform::PathFromUtf8(name));
        auto model = std::make_unique<installer::PackageFile>();
        installer::LoadPackage(package, *model);
        // The path is expanded before its parent is taken. The folder is used again below to work
        // out what the follow-up command names.
        model->sourceFolder = package.parent_path();
        models.push_back(model.get());
        owned.push_back(std::move(model));
    }
    if (options.dryRun) {
        // A vector of plain pointers does not convert to one of pointers to const, so a new one is
        // built from the range.
        DryRun(options.packages, std::vector<const installer::PackageFile*>(models.begin(), models.end()), folder,
               options.json);
        return;
    }

    // A missing source file is told once, by the check of every source
    // that the install makes before it changes anything.
    for (const installer::PackageFile* model : models) Say("Package: " + Shown(model->title));

    // Whether the game had its snapshot before the install, which keeps
    // the archives it changes as they were.
    const bool hadSnapshot = game::HasSnapshot(folder);
    // Declared outside the try block because the summary below reads it. The progress and message
    // objects live inside, so they are gone before a handler runs or the summary is printed.
    game::InstallResult installed;
    try {
        TerminalProgress progress("Installing...");
        StdoutMessages messages;
        installed = game::InstallPackages(models, folder, progress, messages);
    } catch (const platform::FolderBusy& busy) {
        // Under xargs -P many runs share one stderr: the refusal names its packages.
        std::string names;
        // The packages are named as they were typed, not by title, joined as "a.wii, b.wii".
        for (const std::string& name : options.packages) names += (names.empty() ? "" : ", ") + name;
        throw std::runtime_error(names + ": not installed: " + busy.what());
    } catch (const installer::MissingArchive& missing) {
        // On one line, with the path as this system spells it.
        std::string text = installer::kMissingFileText;
        // The last character of the text gives way to a space so that the path can follow it; the
        // text must not be empty.
        text.back() = ' ';
        throw std::runtime_error(text + platform::ShownPath(missing.ArchivePath()));
    }
    PrintInstalled(models, folder);
    Say("Installation Done!");
    for (std::size_t p = 0; p < models.size(); ++p) {
        const game::InstalledPackageRun& run = installed.packages[p];
        // A package without a number gets no "Recorded" line; the others keep their place, since
        // results and models share the index.
        if (!run.number) continue;
        std::string line = "Recorded as #" + std::to_string(*run.number) + ": " + Shown(models[p]->title);
        if (!run.replaces.empty()) line += ", which " + ReplacesText(run.replaces);
        Say(line);
    }
    for (const std::string& note : installed.notes) std::cerr << "gp4mod: " << note << '\n';
    // As the window would open it: the file it names, from the package's folder.
    for (const installer::PackageFile* model : models) {
        if (model->command.empty()) continue;
        const std::string command = AnsiToUtf8(model->command),
                          target = platform::DesktopTarget(command, model->sourceFolder);
        // When the target is the command unchanged, the package's own bytes go through Shown;
        // otherwise the target is UTF-8 already and is printed as it is.
        Say("Follow-up command (not started): " + (target == command ? Shown(model->command) : target));
    }
    // Must come after PrintInstalled, which reads the targets and their entry counts.
    for (installer::PackageFile* model : models) installer::ReleaseTargets(*model);
    // The summary is pushed out before the receipt is dropped, and before the snapshot hint goes
    // to stderr.
    std::cout.flush();
    // Told: a run that comes next installs anew.
    installed.receipt = {};
    // The state from before the install decides, as the install itself may have kept archives
    // since; `true` stops SuggestSnapshot from asking again.
    if (!hadSnapshot) SuggestSnapshot(folder, true);
}

}  // namespace

void AddInstallCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "install", "Install mod packages (*.wii) into the game's WAD archives, keeping each archive as it was "
                   "beside it with .bak appended, and record each package in the game folder's record of what is "
                   "installed (gp4mod installed lists it, gp4mod uninstall takes it out again). Several packages go "
                   "in one run: all of them, or, if any is refused, none.");
    // Shared, because the parser writes into these fields after this function has returned. The
    // callback's copy of the pointer keeps them alive as long as the command holds the callback.
    auto options = std::make_shared<InstallOptions>();
    command
        ->add_option("PACKAGE", options->packages,
                     "the package file, or several installed in one run in the order given, each archive rebuilt "
                     "once; a package's relative source paths count from its folder")
        ->required();
    auto* game = command->add_option("--game", options->game,
                                     "the game folder, which holds the WAD archives; without it, the folder the "
                                     "game's registry entry names")
                     ->check(NotStandardOutput("a game folder"));
    command->add_flag("-n,--dry-run", options->dryRun,
                      "change nothing: list, per archive, each entry the install would replace or add, with the "
                      "sizes before and after, and what would stop it; exits with 1 when it would not go through");
    // Because of needs(), --json without --dry-run is a usage error, so RunInstall need not look
    // at `json` on the installing path.
    command
        ->add_flag("--json", options->json, "with --dry-run: print the same as one JSON document, for scripts")
        ->needs("--dry-run");
    // The folder is settled here and not at registration, since the option's count is known only
    // after parsing. Working on a copy leaves the parsed options as they were.
    command->callback([options, game] {
        InstallOptions run = *options;
        run.game = GameFolderFor(*game, options->game);
        RunInstall(run);
    });
}

}  // namespace cli
