// gp4mod wad extract: entries of an archive as files below a folder.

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
#include "platform/wildcard.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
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
};

struct Extraction {
    std::size_t index;
    fs::path relative;
};

std::vector<std::size_t> ChosenEntries(const ExtractOptions& options,
                                       const std::vector<installer::StoredEntry>& entries) {
    std::vector<std::size_t> chosen;
    if (options.entries.empty()) {
        for (std::size_t i = 0; i < entries.size(); ++i) chosen.push_back(i);
        return chosen;
    }
    std::set<std::size_t> picked;
    for (const auto& wanted : options.entries) {
        const std::string pattern = platform::Utf8ToAnsi(wanted, "the ENTRY \"" + wanted + "\"");
        const auto pick = [&](auto matches) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (matches(entries[i].name)) picked.insert(i);
        };
        const std::size_t before = picked.size();
        pick([&](const std::string& entry) { return platform::PathMaskMatches(pattern, entry); });
        // A name as the listing shows it, control characters escaped, is
        // taken back too.
        if (picked.size() == before)
            pick([&](const std::string& entry) { return platform::PathMaskMatches(wanted, Shown(entry)); });
        if (picked.size() == before)
            throw platform::FileError(platform::PathFromUtf8(options.archive),
                                      "holds no entry that matches \"" + wanted + "\"");
    }
    return {picked.begin(), picked.end()};
}

// The entries to write and where each goes, in directory order. Every name
// is checked before anything is written, so a refused name leaves the
// folder untouched.
std::vector<Extraction> PlanExtraction(const ExtractOptions& options,
                                       const std::vector<installer::StoredEntry>& entries) {
    const fs::path archive = platform::PathFromUtf8(options.archive);
    std::vector<Extraction> plan;
    std::map<fs::path, std::size_t> files;
    std::set<fs::path> folders;
    for (std::size_t i : ChosenEntries(options, entries)) {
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

// Writes one entry's data as the file `target`. A file already there is
// replaced, as tar replaces it; a file only partly written is removed.
void WriteEntry(platform::BinaryFile& archive, const installer::StoredEntry& entry, const fs::path& target,
                bool exists) {
    if (exists) platform::RemoveFile(target);
    auto out = platform::BinaryFile::CreateNew(target);
    try {
        platform::CopyBytes(archive, entry.offset, entry.size, out);
        // The run's one sync at the end then finds most of it on the disk.
        platform::StartWriteback(out);
        out.Close();
    } catch (...) {
        std::error_code ec;
        fs::remove(target, ec);
        throw;
    }
}

void ExtractArchive(const ExtractOptions& options) {
    auto archive = platform::BinaryFile::OpenRead(platform::PathFromUtf8(options.archive));
    const auto entries = installer::ReadStoredDirectory(archive);
    const auto plan = PlanExtraction(options, entries);
    const fs::path folder = platform::PathFromUtf8(options.folder);

    std::uint64_t total = 0;
    for (const auto& step : plan) total += entries[step.index].size;
    // A listing of the files written takes the place of the meter.
    TerminalProgress progress("Extracting...", total >= kMeteredBytes && !options.verbose);
    progress.SetMaximum(static_cast<std::int32_t>(std::min<std::size_t>(plan.size(), INT32_MAX)));

    FolderMaker folders;
    std::vector<fs::path> kept;
    // Files of the current folder are named as they are below it.
    const bool here = folder == ".";
    for (const auto& step : plan) {
        const fs::path target = here ? step.relative : folder / step.relative;
        folders.Make(target.parent_path());
        std::error_code ec;
        const auto status = fs::symlink_status(target, ec);
        if (fs::is_directory(status))
            throw platform::FileError(target, "is a folder, so " +
                                                  wad::EntryLabel(step.index, entries[step.index].name) +
                                                  " cannot be written there");
        const bool exists = fs::exists(status);
        if (exists && options.keep) {
            kept.push_back(target);
        } else {
            WriteEntry(archive, entries[step.index], target, exists);
            if (options.verbose) std::printf("%s\n", platform::Utf8FromPath(target).c_str());
        }
        progress.Step();
    }
    // Durable once for the whole run, not file by file.
    platform::SyncFileSystem(folder);
    progress.Reset();

    const std::size_t written = plan.size() - kept.size();
    std::printf("%s extracted into %s\n", Counted(written, "entry", "entries").c_str(), options.folder.c_str());
    if (kept.empty()) return;
    std::cout.flush();
    for (const auto& path : kept)
        std::cerr << "gp4mod: " << platform::Utf8FromPath(path) << ": exists already; kept as it is, not extracted (-k)\n";
    throw CLI::RuntimeError("wad extract: " + Counted(kept.size(), "file", "files") + " kept as they were",
                            kFailureStatus);
}

}  // namespace

void AddWadExtractCommand(CLI::App& wad) {
    auto options = std::make_shared<ExtractOptions>();
    auto* extract = wad.add_subcommand(
        "extract", "Write entries of an archive as files below a folder; \"\\\" or \"/\" in a name makes a "
                   "subfolder. A file already there is replaced, unless -k keeps it.");
    extract->add_option("ARCHIVE", options->archive, "the archive")->required();
    extract->add_option("ENTRY", options->entries,
                        "the entries to write (all when none is named): names apart from ASCII case, \"\\\" or "
                        "\"/\" between components, \"*\" for any characters within a component and \"?\" for "
                        "one, as in 'cars\\*.tex'");
    extract
        ->add_option("-C,--folder", options->folder,
                     "the folder the files go into, made if missing; the current folder when not given")
        ->check(NotStandardOutput("a folder"));
    extract->add_flag("-k,--keep-old-files", options->keep,
                      "keep files that are there already and name them; the status is then 1");
    extract->add_flag("-v,--verbose", options->verbose, "print each file as it is written");
    extract->callback([options] { ExtractArchive(*options); });
}

}  // namespace cli
