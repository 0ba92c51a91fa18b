// gp4mod wad extract: entries of an archive as files below a folder, or
// their data on standard output.

#include "cli/entry_patterns.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "cli/terminal_progress.h"
#include "cli/text_output.h"
#include "cli/wad_commands.h"
#include "wad/archive_faults.h"
#include "installer/contained_name.h"
#include "installer/wad_check.h"
#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/interrupted_run.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace cli {

namespace {

namespace fs = std::filesystem;

struct ExtractOptions {
    std::string archive;
    std::vector<std::string> entries;
    std::string folder = ".";
    bool keep = false;
    bool verbose = false;
    bool toStandardOutput = false;
};

struct Extraction {
    std::size_t index;
    fs::path relative;
};

// The files to write and where each goes, in directory order. Every name
// is checked before anything is written, so a refused name leaves the
// folder untouched.
std::vector<Extraction> PlanExtraction(const ExtractOptions& options, const std::string& archiveName,
                                       const std::vector<installer::StoredEntry>& entries,
                                       const std::vector<std::size_t>& chosen) {
    const fs::path archive = platform::PathFromUtf8(archiveName);
    std::vector<Extraction> plan;
    std::map<fs::path, std::size_t> files;
    std::set<fs::path> folders;
    for (std::size_t i : chosen) {
        const std::string& name = entries[i].name;
        const std::string label = wad::EntryLabel(i, name);
        const std::string text = platform::AnsiToUtf8(name);
        if (installer::LeavesFolder(text))
            throw platform::FileError(archive, label + " would be written outside " + options.folder +
                                                   "; nothing was extracted");
        const auto components = installer::NameComponents(text);
        if (components.empty()) throw platform::FileError(archive, label + " has no file name; nothing was extracted");
        fs::path relative;
        for (const auto& component : components) relative /= platform::PathFromUtf8(component);
        if (auto [at, fresh] = files.emplace(relative, i); !fresh)
            throw platform::FileError(archive, label + " would be written over entry " + std::to_string(at->second) +
                                                   ", whose name leads to the same file; nothing was extracted");
        for (fs::path parent = relative.parent_path(); !parent.empty(); parent = parent.parent_path())
            folders.insert(parent);
        plan.push_back({i, relative});
    }
    for (const auto& step : plan)
        if (folders.count(step.relative))
            throw platform::FileError(archive, wad::EntryLabel(step.index, entries[step.index].name) +
                                                   " is also a folder of another entry; nothing was extracted");
    return plan;
}

// Makes the folders files go into, each once.
class FolderMaker {
public:
    void Make(const fs::path& folder) {
        if (folder.empty() || made_.count(folder)) return;
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) throw platform::FileError(folder, "cannot be made: " + platform::DescribeError(ec));
        made_.insert(folder);
    }

private:
    std::set<fs::path> made_;
};

// A file of its own beside `target` for its data while it is written:
// ".NAME.XXXXXX.part", never one that is there already.
platform::BinaryFile CreateBeside(const fs::path& target, fs::path& temporary, platform::UnfinishedFile& unfinished) {
    static std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0;; ++attempt) {
        std::string tag;
        for (int i = 0; i < 6; ++i) tag += kLetters[random() % (sizeof kLetters - 1)];
        temporary = target.parent_path() /
                    platform::PathFromUtf8("." + platform::Utf8FromPath(target.filename()) + "." + tag + ".part");
        try {
            return platform::CreateUnfinished(temporary, unfinished);
        } catch (const platform::FileError&) {
            std::error_code ec;
            if (attempt == 20 || !fs::exists(fs::symlink_status(temporary, ec))) throw;
        }
    }
}

// Writes one entry's data as the file `target`, replacing a file there as
// tar replaces it. The data goes into a file beside it, which takes the
// name only once complete: the name never holds a file cut short, and an
// interrupt removes the one being written.
void WriteEntry(platform::BinaryFile& archive, const installer::StoredEntry& entry, const fs::path& target) {
    fs::path temporary;
    platform::UnfinishedFile unfinished;
    std::optional<platform::BinaryFile> made;
    try {
        made.emplace(CreateBeside(target, temporary, unfinished));
    } catch (const platform::FileError& e) {
        throw platform::FileError(target, "cannot be written: " + e.problem());
    }
    auto& out = *made;
    const auto removeTemporary = [&] {
        std::error_code ec;
        fs::remove(temporary, ec);
    };
    try {
        platform::CopyBytes(archive, entry.offset, entry.size, out);
        // The run's one sync at the end then finds most of it on the disk.
        platform::StartWriteback(out);
        out.Close();
        // An interrupt waits for the rename: it finds the file either still
        // to remove or under its name, whole.
        const platform::InterruptsHeld held;
        unfinished.Finish();
        platform::RenamePath(temporary, target);
    } catch (const platform::FileError& e) {
        removeTemporary();
        // The file in writing is the entry's file to the user.
        if (e.path() == temporary) throw platform::FileError(target, "cannot be written: " + e.problem());
        throw;
    } catch (...) {
        removeTemporary();
        throw;
    }
}

// The chosen entries' data one after another on standard output, as tar -O
// gives it.
void WriteToStandardOutput(platform::BinaryFile& archive, const std::vector<installer::StoredEntry>& entries,
                           const std::vector<std::size_t>& chosen, bool verbose) {
    auto out = platform::BinaryFile::StandardOutput();
    for (std::size_t i : chosen) {
        if (verbose) std::fprintf(stderr, "%s\n", Shown(entries[i].name).c_str());
        platform::CopyBytes(archive, entries[i].offset, entries[i].size, out);
    }
    out.Close();
}

void ExtractArchive(const ExtractOptions& options) {
    auto archive = OpenInput(options.archive);
    const std::string archiveName = InputName(options.archive);
    const auto entries = installer::ReadStoredDirectory(archive);
    const auto chosen = ChooseEntries(options.entries, entries, archiveName);
    // What went wrong is told once the rest is done, as tar does.
    const std::vector<std::string>& faults = chosen.faults;
    std::vector<fs::path> kept;

    if (options.toStandardOutput) {
        WriteToStandardOutput(archive, entries, chosen.indices, options.verbose);
    } else {
        const auto plan = PlanExtraction(options, archiveName, entries, chosen.indices);
        const fs::path folder = platform::PathFromUtf8(options.folder);
        std::uint64_t total = 0;
        for (const auto& step : plan) total += entries[step.index].size;
        // A listing of the files written takes the place of the meter.
        TerminalProgress progress("Extracting...", total >= kMeteredBytes && !options.verbose);
        progress.SetMaximum(static_cast<std::int32_t>(std::min<std::size_t>(plan.size(), INT32_MAX)));

        FolderMaker folders;
        // Files of the current folder are named as they are below it; they
        // are made by their full paths.
        const bool here = folder == ".";
        const fs::path full = platform::ExpandPath(folder).lexically_normal();
        for (const auto& step : plan) {
            const fs::path target = here ? step.relative : folder / step.relative;
            folders.Make(target.parent_path());
            std::error_code ec;
            const auto status = fs::symlink_status(target, ec);
            if (fs::is_directory(status))
                throw platform::FileError(target, "is a folder, so " +
                                                      wad::EntryLabel(step.index, entries[step.index].name) +
                                                      " cannot be written there");
            if (fs::exists(status) && options.keep) {
                kept.push_back(target);
            } else {
                WriteEntry(archive, entries[step.index], full / step.relative);
                if (options.verbose) std::printf("%s\n", platform::Utf8FromPath(target).c_str());
            }
            progress.Step();
        }
        // Durable once for the whole run, not file by file.
        if (!plan.empty()) platform::SyncFileSystem(folder);
        progress.Reset();
        // Nothing to say when no pattern chose anything.
        if (!plan.empty() || faults.empty())
            Say(Counted(plan.size() - kept.size(), "entry", "entries") + " extracted into " + options.folder);
    }

    if (faults.empty() && kept.empty()) return;
    std::cout.flush();
    for (const auto& path : kept)
        std::cerr << "gp4mod: " << platform::Utf8FromPath(path) << ": exists already; kept as it is, not extracted (-k)\n";
    for (const auto& fault : faults) std::cerr << "gp4mod: " << fault << '\n';
    throw CLI::RuntimeError(kept.empty() ? std::string()
                                         : "wad extract: " + Counted(kept.size(), "file", "files") +
                                               (kept.size() == 1 ? " kept as it was" : " kept as they were"),
                            kFailureStatus);
}

}  // namespace

void AddWadExtractCommand(CLI::App& wad) {
    auto options = std::make_shared<ExtractOptions>();
    auto* extract = wad.add_subcommand(
        "extract", "Write entries of an archive as files below a folder; \"\\\" or \"/\" in a name makes a "
                   "subfolder. A file already there is replaced, unless -k keeps it. Each file is written beside "
                   "its name and takes it once complete. A pattern that matches no entry is told of, and the "
                   "status is then 1, but the other entries are written.");
    extract->add_option("ARCHIVE", options->archive, "the archive, - for standard input")->required();
    extract->add_option("ENTRY", options->entries, EntryPatternHelp("to write"));
    auto* folder = extract
                       ->add_option("-C,--folder", options->folder,
                                    "the folder the files go into, made if missing; the current folder when not given")
                       ->check(NotStandardOutput("a folder"));
    auto* keep = extract->add_flag("-k,--keep-old-files", options->keep,
                                   "keep files that are there already and name them; the status is then 1");
    extract
        ->add_flag("-O,--to-stdout", options->toStandardOutput,
                   "write the entries' data to standard output, one after another in directory order, instead of "
                   "files")
        ->excludes(folder)
        ->excludes(keep);
    extract->add_flag("-v,--verbose", options->verbose,
                      "print each file as it is written (with -O, each entry's name on stderr)");
    extract->callback([options] { ExtractArchive(*options); });
}

}  // namespace cli
