// gp4mod wad diff: what differs between two archives.

#include "cli/text_output.h"
#include "cli/wad_commands.h"
#include "installer/wad_check.h"
#include "platform/ascii_case.h"
#include "platform/binary_file.h"
#include "platform/file_compare.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cli {

namespace {

// Trouble, not a difference: one of the archives cannot be read.
constexpr int kTroubleStatus = 2;

struct DiffOptions {
    std::string first;
    std::string second;
    bool json = false;
};

// The open file stays with its entries because their offsets mean something only in that file, and
// Compare reads the data through them.
struct Archive {
    platform::BinaryFile file;
    std::vector<installer::StoredEntry> entries;
};

// Opens the file and reads its directory; a failure in either passes up to DiffArchives, which
// gives it the trouble status.
Archive OpenArchive(const std::string& path) {
    auto file = platform::BinaryFile::OpenRead(platform::PathFromUtf8(path));
    auto entries = installer::ReadStoredDirectory(file);
    return {std::move(file), std::move(entries)};
}

// An entry found in both archives with different content, under the name the first one gives it.
// Equal sizes mean that the bytes differ.
struct Change {
    std::string name;
    std::uint32_t oldSize;
    std::uint32_t newSize;
};

// The outcome of a comparison. `same` counts the pairs that match and has no say in none(), so two
// empty archives count as alike.
struct Differences {
    std::vector<installer::StoredEntry> removed, added;
    std::vector<Change> changed;
    std::size_t same = 0;
    bool none() const { return removed.empty() && added.empty() && changed.empty(); }
};

// Entries pair up by name apart from ASCII case, as the game and the
// install match names; a name held twice pairs its first with the first.
Differences Compare(Archive& a, Archive& b) {
    // Positions in the second archive by lowered name, in directory order. If A.JAM stands at 0
    // and a.jam at 4, the key a.jam holds 0 and 4; the first such entry of the first archive takes
    // 0, the next takes 4.
    std::map<std::string, std::deque<std::size_t>> inSecond;
    for (std::size_t i = 0; i < b.entries.size(); ++i)
        inSecond[platform::LowerAsciiText(b.entries[i].name)].push_back(i);
    std::vector<bool> paired(b.entries.size(), false);
    Differences found;
    for (const auto& entry : a.entries) {
        // A name the second archive lacks gets an empty queue here, and one whose entries are all
        // taken has an empty queue too. Both mean removed: three of a name against two leave the
        // third without a partner.
        auto& candidates = inSecond[platform::LowerAsciiText(entry.name)];
        if (candidates.empty()) {
            found.removed.push_back(entry);
            continue;
        }
        // Refers to the entry itself and not to the queue, so it stays valid after the pop below.
        const auto& other = b.entries[candidates.front()];
        paired[candidates.front()] = true;
        candidates.pop_front();
        // The sizes are compared first, so data is read only for pairs of equal size and one
        // length serves both sides. The offsets themselves are not compared: an entry that merely
        // moved counts as the same.
        if (entry.size != other.size || !platform::EqualBytes(a.file, entry.offset, b.file, other.offset, entry.size))
            found.changed.push_back({entry.name, entry.size, other.size});
        else
            ++found.same;
    }
    // What no entry of the first archive claimed is added, in the second archive's own order.
    for (std::size_t i = 0; i < b.entries.size(); ++i)
        if (!paired[i]) found.added.push_back(b.entries[i]);
    return found;
}

// Prints the finished comparison as one document or as lines: changed, removed and added entries,
// then a summary. Identical entries are counted but not listed.
void PrintDifferences(const DiffOptions& options, const Differences& found) {
    if (options.json) {
        Json removed = Json::array(), added = Json::array(), changed = Json::array();
        auto named = [](const installer::StoredEntry& entry) {
            return Json{{"name", AnsiToUtf8(entry.name)}, {"size", entry.size}};
        };
        for (const auto& entry : found.removed) removed.push_back(named(entry));
        for (const auto& entry : found.added) added.push_back(named(entry));
        for (const auto& change : found.changed)
            changed.push_back(
                {{"name", AnsiToUtf8(change.name)}, {"oldSize", change.oldSize}, {"newSize", change.newSize}});
        // Here `same` is a yes or no for the archives as a whole, while `unchanged` is the number
        // of matching entries.
        PrintJson({{"first", options.first},
                   {"second", options.second},
                   {"same", found.none()},
                   {"added", added},
                   {"removed", removed},
                   {"changed", changed},
                   {"unchanged", found.same}});
        return;
    }
    for (const auto& change : found.changed) {
        // With equal sizes an arrow would show no difference, so the line reads "812 bytes, other
        // bytes"; otherwise it reads "812 -> 900 bytes".
        if (change.oldSize == change.newSize)
            std::printf("changed  %s  %s, other bytes\n", Shown(change.name).c_str(),
                        Counted(change.oldSize, "byte", "bytes").c_str());
        else
            std::printf("changed  %s  %u -> %s\n", Shown(change.name).c_str(), static_cast<unsigned>(change.oldSize),
                        Counted(change.newSize, "byte", "bytes").c_str());
    }
    for (const auto& entry : found.removed)
        std::printf("removed  %s  %s\n", Shown(entry.name).c_str(), Counted(entry.size, "byte", "bytes").c_str());
    for (const auto& entry : found.added)
        std::printf("added    %s  %s\n", Shown(entry.name).c_str(), Counted(entry.size, "byte", "bytes").c_str());
    if (found.none())
        std::printf("%s and %s hold the same entries with the same bytes (%s)\n", options.first.c_str(),
                    options.second.c_str(), Counted(found.same, "entry", "entries").c_str());
    else
        std::printf("%s -> %s: %zu changed, %zu removed, %zu added, %zu the same\n", options.first.c_str(),
                    options.second.c_str(), found.changed.size(), found.removed.size(), found.added.size(),
                    found.same);
}

// Compares completely before anything is printed, so an archive that fails halfway leaves no
// partial listing on standard output.
void DiffArchives(const DiffOptions& options) {
    Differences found;
    try {
        Archive first = OpenArchive(options.first);
        Archive second = OpenArchive(options.second);
        found = Compare(first, second);
    } catch (const std::exception& error) {
        // Any failure to open, read or compare ends with this status, so a script does not take it
        // for the 1 that means a difference.
        throw CLI::RuntimeError(error.what(), kTroubleStatus);
    }
    // Stands outside the try on purpose: CLI::RuntimeError is a std::exception too, and the throw
    // below would be caught there and turned from 1 into the trouble status.
    PrintDifferences(options, found);
    // The differences are already printed, so the exception carries the status alone, as diff
    // tools commonly do.
    if (!found.none()) throw CLI::RuntimeError("", 1);
}

}  // namespace

void AddWadDiffCommand(CLI::App& wad) {
    // Shared with the callback, which runs during parsing, after this function has returned; the
    // options write into these fields until then.
    auto options = std::make_shared<DiffOptions>();
    auto* diff = wad.add_subcommand(
        "diff", "List the entries that differ between two archives: changed (in size or bytes), removed (only in "
                "the first), added (only in the second). Names match apart from ASCII case, as the game matches "
                "them; the order of the entries does not count. Exits with 0 when the archives hold the same "
                "entries with the same bytes, 1 when they differ, 2 when one cannot be read.");
    diff->add_option("FIRST", options->first, "the archive compared from, such as the backup")->required();
    diff->add_option("SECOND", options->second, "the archive compared to")->required();
    AddJsonFlag(*diff, options->json);
    diff->callback([options] { DiffArchives(*options); });
}

}  // namespace cli
