// gp4mod wad: list, pack and check WAD archives; extract and diff have
// files of their own.

#include "cli/commands.h"
#include "cli/entry_patterns.h"
#include "cli/output_file.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "cli/terminal_progress.h"
#include "cli/text_output.h"
#include "cli/wad_commands.h"
#include "installer/archive_entry.h"
#include "wad/name_field.h"
#include "installer/wad_archive.h"
#include "installer/wad_check.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace cli {

namespace {

namespace fs = std::filesystem;

// Shared by list and verify, each with an object of its own. Verify registers no ENTRY argument,
// so its `entries` stays empty.
struct ArchiveOptions {
    std::string archive;
    std::vector<std::string> entries;
    bool json = false;
};

// Reads the directory, narrows it to the wanted entries and prints those. Faults in the choice are
// held back until the end, so the entries that did match are still listed before the command
// fails.
void ListArchive(const ArchiveOptions& options) {
    auto archive = OpenInput(options.archive);
    const std::string archiveName = InputName(options.archive);
    const auto entries = installer::ReadStoredDirectory(archive);
    // The indices are positions in the whole directory, so an entry keeps its number however the
    // list is narrowed.
    const auto chosen = ChooseEntries(options.entries, entries, archiveName);
    if (options.json) {
        Json list = Json::array();
        for (std::size_t i : chosen.indices)
            list.push_back({{"index", i},
                            {"name", AnsiToUtf8(entries[i].name)},
                            {"offset", entries[i].offset},
                            {"size", entries[i].size}});
        // The count is that of the whole archive, not of the list beside it: two entries chosen
        // out of 60 give a count of 60 and a list of two.
        PrintJson({{"archive", archiveName}, {"count", entries.size()}, {"entries", list}});
    } else {
        // Standard output carries the rows only, for a script to read.
        if (!Quiet()) std::fprintf(stderr, "%5s %10s %10s  %s\n", "index", "offset", "size", "name");
        for (std::size_t i : chosen.indices)
            std::printf("%5zu %10u %10u  %s\n", i, static_cast<unsigned>(entries[i].offset),
                        static_cast<unsigned>(entries[i].size), Shown(entries[i].name).c_str());
        // The rows leave the buffer before the closing count goes to stderr, or a terminal showing
        // both could put the count above them.
        std::fflush(stdout);
        // Without patterns the line reads "60 entries"; with patterns that chose three of them, "3
        // of 60 entries".
        if (!Quiet())
            std::fprintf(stderr, "%s\n",
                         options.entries.empty()
                             ? Counted(entries.size(), "entry", "entries").c_str()
                             : (std::to_string(chosen.indices.size()) + " of " +
                                Counted(entries.size(), "entry", "entries"))
                                   .c_str());
    }
    // Comes after both forms of output, so --json also ends with the faults on stderr and a
    // failing status.
    if (chosen.faults.empty()) return;
    std::cout.flush();
    for (const auto& fault : chosen.faults) std::cerr << "gp4mod: " << fault << '\n';
    // The text is empty because the faults have been written already; only the status is left to
    // pass on.
    throw CLI::RuntimeError("", kFailureStatus);
}

// So many faults are listed before the rest are only counted: a count field
// far past the file turns its data into thousands of garbage entries.
constexpr std::size_t kListedProblems = 20;

// Prints what CheckArchive found and fails when there is any problem. The JSON form carries all of
// them, the plain form at most kListedProblems and a count of the rest.
void VerifyArchive(const ArchiveOptions& options) {
    auto archive = OpenInput(options.archive);
    const std::string archiveName = InputName(options.archive);
    const auto findings = installer::CheckArchive(archive);
    if (options.json) {
        Json problems = Json::array();
        for (const auto& problem : findings.problems) problems.push_back(problem);
        PrintJson({{"archive", archiveName},
                   {"length", findings.length},
                   {"count", findings.count},
                   {"sound", findings.problems.empty()},
                   {"problems", problems}});
    } else {
        std::printf("%s: %s, %llu bytes\n", archiveName.c_str(), Counted(findings.count, "entry", "entries").c_str(),
                    static_cast<unsigned long long>(findings.length));
        // With 23 problems, 20 are printed and the next line says "... and 3 more"; with 20 or
        // fewer, `more` is zero and that line is left out.
        const std::size_t listed = std::min(findings.problems.size(), kListedProblems);
        for (std::size_t i = 0; i < listed; ++i) std::printf("%s\n", findings.problems[i].c_str());
        if (const std::size_t more = findings.problems.size() - listed)
            std::printf("... and %zu more %s (--json lists them all)\n", more, more == 1 ? "problem" : "problems");
        if (findings.problems.empty()) std::printf("The directory fits the file: no problems found\n");
    }
    // Thrown only after the report is complete, in either form, so the status adds to the output
    // instead of replacing it.
    if (!findings.problems.empty())
        throw CLI::RuntimeError(
            archiveName + ": " + Counted(findings.problems.size(), "problem", "problems") + " found",
            kFailureStatus);
}

struct CreateOptions {
    std::string folder;
    std::string archive;
};

// A file found below the folder, ready for its directory entry. The size is the one measured while
// collecting; the directory is written from it, and the file is held to it again when its bytes
// are copied.
struct PackedFile {
    std::string name;  // relative to the folder, "\" between components, ANSI text
    fs::path path;
    std::uint32_t size;
};

// Compares the paths by their text alone, so the caller has to resolve links first. Seen from /g,
// /g/a.wad is "a.wad" and counts as inside, while /h/a.wad is "../h/a.wad" and does not. The
// folder itself gives "." and counts as inside; paths with no relative form give an empty one and
// do not.
bool Inside(const fs::path& path, const fs::path& folder) {
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// Gathers every file to pack with its entry name and size, sorted by name. The first one that
// cannot be stored stops the whole run with a FileError, before CreateArchive has opened any
// output. Folders give no entries of their own, so an empty one leaves no trace in the archive.
std::vector<PackedFile> CollectFiles(const fs::path& folder) {
    std::vector<PackedFile> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    if (ec) throw platform::FileError(folder, "cannot be read: " + platform::DescribeError(ec));
    for (; it != end; it.increment(ec)) {
        if (ec) throw platform::FileError(folder, "cannot be read: " + platform::DescribeError(ec));
        const fs::path& path = it->path();
        // The walk goes into real folders by itself but not into linked ones. A link to a folder
        // therefore falls through to the refusal below, as its files would otherwise be missing
        // without a word. A link to a regular file is packed as that file.
        if (it->is_directory(ec) && !it->is_symlink(ec)) continue;
        if (!it->is_regular_file(ec))
            throw platform::FileError(path, it->is_directory(ec) ? "is a link to a folder, which is not packed"
                                                                  : "is not a regular file, so it cannot be packed");
        std::string text;
        // Rebuilds the path below the folder with the archive's separator: cars/a.jam becomes
        // cars\a.jam.
        for (const auto& component : path.lexically_relative(folder)) {
            const std::string part = platform::Utf8FromPath(component);
            // Linux allows a backslash inside a file name. A file called a\b would get the same
            // entry name as the file b in the folder a.
            if (part.find('\\') != std::string::npos)
                throw platform::FileError(path, "its name holds a \\, which an archive takes for a folder separator");
            text += (text.empty() ? "" : "\\") + part;
        }
        // The archive holds the name as the game reads it.
        std::string name;
        // The conversion's refusal is raised again as a FileError, so the message also tells which
        // file on disk is meant.
        try {
            name = platform::Utf8ToAnsi(text, "its entry name \"" + text + "\"");
        } catch (const platform::UnencodableText& refused) {
            throw platform::FileError(path, refused.what());
        }
        // One byte of the field is kept back for the closing NUL, so a name of exactly
        // kNameFieldSize bytes is already too long.
        if (name.size() >= wad::kNameFieldSize)
            throw platform::FileError(path, "its entry name \"" + text + "\" is " + std::to_string(name.size()) +
                                                " bytes long; an archive name holds at most " +
                                                std::to_string(wad::kNameFieldSize - 1));
        const std::uintmax_t size = it->file_size(ec);
        if (ec) throw platform::FileError(path, "cannot be measured: " + platform::DescribeError(ec));
        // Has to come before the cast below, which would cut a file of 4294967296 bytes down to a
        // size of 0.
        if (size > UINT32_MAX) throw platform::FileError(path, "is larger than the 4 GiB an archive entry can hold");
        files.push_back({name, path, static_cast<std::uint32_t>(size)});
    }
    // A folder walk has no fixed order. Sorting by the bytes of the name makes the order of the
    // entries depend on the names alone; upper case letters come before lower case ones.
    std::sort(files.begin(), files.end(), [](const PackedFile& a, const PackedFile& b) { return a.name < b.name; });
    // The game looks names up apart from ASCII case: two such names are one
    // entry to it. On Linux a name kept byte for byte and its UTF-8 spelling
    // give one entry too.
    std::map<std::string, const PackedFile*> seen;
    // The map holds pointers into `files`, which is no longer changed at this point. A name
    // already seen is not replaced, so `at` leads to the earlier file and the message can name
    // both: A.JAM and a.jam meet under the key a.jam.
    for (const PackedFile& file : files) {
        const auto [at, fresh] = seen.emplace(platform::LowerAsciiText(file.name), &file);
        if (fresh) continue;
        // The very same name from two files gets its own message, as telling that they differ in
        // case would be wrong.
        if (at->second->name == file.name)
            throw platform::FileError(folder, "two of its files give the entry name \"" +
                                                  platform::AnsiToUtf8Escaped(file.name) + "\"; rename one of them");
        throw platform::FileError(folder, "two of its files give the entry names \"" +
                                              platform::AnsiToUtf8Escaped(at->second->name) + "\" and \"" +
                                              platform::AnsiToUtf8Escaped(file.name) +
                                              "\", which differ only in case: the game takes them for one; rename "
                                              "one of them");
    }
    return files;
}

// Checks the paths, collects the files, then writes the directory followed by the data. Everything
// the directory needs is known before the first byte goes out, which lets the same steps serve a
// file and standard output.
void CreateArchive(const CreateOptions& options) {
    const bool toStandardOutput = IsStandardOutput(options.archive);
    const fs::path folder = platform::ExpandPath(platform::PathFromUtf8(options.folder)).lexically_normal();
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw platform::FileError(platform::PathFromUtf8(options.folder), "is not a folder");
    const fs::path archivePath = platform::ExpandPath(platform::PathFromUtf8(options.archive)).lexically_normal();
    // Links are resolved on both sides, so an output reached through a link into the folder is
    // noticed too. The weak form is needed because the archive need not exist yet. Standard output
    // has no place in a folder and skips the test.
    if (!toStandardOutput && Inside(fs::weakly_canonical(archivePath, ec), fs::weakly_canonical(folder, ec)))
        throw platform::FileError(platform::PathFromUtf8(options.archive), "lies inside " + options.folder +
                                                       ", so the archive would be packed into itself");

    const auto files = CollectFiles(folder);
    // The entries are appended in the order of `files`, the order in which `pack` copies the data;
    // the two have to stay in step for the directory to describe what follows it.
    installer::ArchiveEntryList entries;
    // Summed in 64 bits, as the files together may pass what one 32-bit size holds. The sum only
    // decides the condition given to the progress display.
    std::uint64_t total = 0;
    for (const auto& file : files) {
        auto entry = std::make_unique<installer::ArchiveEntry>();
        entry->name = wad::MakeNameField(file.name);
        entry->size = file.size;
        entries.Append(std::move(entry));
        total += file.size;
    }

    TerminalProgress progress("Packing...", total >= kMeteredBytes);
    // The display counts files, not bytes, and takes a signed 32-bit maximum, so a larger number
    // of files is capped.
    progress.SetMaximum(static_cast<std::int32_t>(std::min<std::size_t>(files.size(), INT32_MAX)));

    auto pack = [&](platform::BinaryFile& out) {
        installer::WriteDirectory(out, entries, static_cast<std::uint32_t>(files.size()));
        for (const PackedFile& file : files) {
            auto source = platform::BinaryFile::OpenRead(file.path);
            // The directory with the old size is already written. A file that grew or shrank since
            // then would no longer match its entry, so packing stops here.
            if (source.Length() != file.size)
                throw platform::FileError(file.path, "changed its length while it was packed");
            platform::CopyBytes(source, 0, file.size, out);
            progress.Step();
        }
    };
    if (toStandardOutput) {
        auto out = platform::BinaryFile::StandardOutput();
        pack(out);
        out.Close();
    } else {
        WriteOutputFile(archivePath, "packing an archive", pack);
    }
    progress.Reset();
    const std::string done = Counted(files.size(), "entry", "entries") + " packed from " + options.folder;
    // The archive may be what standard output carries.
    if (!toStandardOutput)
        Say(options.archive + ": " + done);
    else if (!Quiet())
        std::fprintf(stderr, "standard output: %s\n", done.c_str());
}

}  // namespace

// Registers the subcommands in the order the usage error for a missing or unknown command names
// them. Each command's options live in a shared object that its callback holds, since parsing
// fills them in after this function has returned.
void AddWadCommand(CLI::App& app) {
    auto* wad = app.add_subcommand("wad", "List, extract, pack and check the game's WAD archives (*.wad).");
    // Exactly one subcommand has to follow; a bare "gp4mod wad" is a usage error.
    wad->require_subcommand(1);

    auto list = std::make_shared<ArchiveOptions>();
    auto* listCommand = wad->add_subcommand(
        "list", "List the entries of an archive: index, offset, size, name, one line each on standard output; the "
                "heading and the count go to stderr. A pattern that matches no entry is told of, and the status "
                "is then 1.");
    listCommand->add_option("ARCHIVE", list->archive, "the archive, - for standard input")->required();
    // Not required: with no pattern the vector stays empty, which ListArchive takes as a listing
    // of the whole archive when it words the count.
    listCommand->add_option("ENTRY", list->entries, EntryPatternHelp("to list"));
    AddJsonFlag(*listCommand, list->json);
    listCommand->callback([list] { ListArchive(*list); });

    AddWadExtractCommand(*wad);

    auto create = std::make_shared<CreateOptions>();
    auto* createCommand = wad->add_subcommand(
        "create", "Pack every file below a folder into a new archive, names relative to the folder with \"\\\" "
                  "between components, sorted; two names alike apart from case are refused, as the game takes them "
                  "for one. An archive at the output is replaced as an install replaces one, under the lock of its "
                  "folder.");
    createCommand->add_option("FOLDER", create->folder, "the folder to pack")->required();
    createCommand->add_option("-o,--output", create->archive, "the archive to write, - for standard output")
        ->required();
    createCommand->callback([create] { CreateArchive(*create); });

    auto verify = std::make_shared<ArchiveOptions>();
    auto* verifyCommand = wad->add_subcommand(
        "verify", "Check an archive's directory against its file: entries inside the file, name fields with a "
                  "NUL, no two names alike apart from case (the game finds only one of them), no overlapping data. "
                  "Lists the first faults and counts the rest; exits with 1 when it finds a problem.");
    verifyCommand->add_option("ARCHIVE", verify->archive, "the archive, - for standard input")->required();
    AddJsonFlag(*verifyCommand, verify->json);
    verifyCommand->callback([verify] { VerifyArchive(*verify); });

    AddWadDiffCommand(*wad);
}

}  // namespace cli
