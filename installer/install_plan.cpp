#include "installer/install_plan.h"

#include "installer/archive_rebuild.h"
#include "installer/contained_name.h"
#include "installer/wad_archive.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

#include <algorithm>
#include <map>

namespace installer {

namespace {

struct PlannedEntry {
    std::string name;  // lower-cased
    std::uint32_t size;
};

// The directory as the install reads it: names lower-cased.
std::vector<PlannedEntry> ReadEntries(const std::filesystem::path& archivePath) {
    auto archive = platform::BinaryFile::OpenRead(archivePath);
    std::vector<PlannedEntry> entries;
    ReadCheckedDirectory(archive, [&](std::uint32_t, const DirectoryRecord& record) {
        NameField name{};
        std::copy(record.name.begin(), record.name.end(), name.begin());
        LowerCaseName(name);
        entries.push_back({std::string(FieldText(name)), record.size});
    });
    return entries;
}

// The source's length as the install measures it, or the install's error.
std::optional<std::uint32_t> MeasureSource(std::string_view source, std::string& problem) {
    const auto fullPath = platform::ExpandPath(SourcePath(source));
    try {
        const std::uint64_t length = platform::BinaryFile::OpenRead(fullPath).Length();
        if (length <= UINT32_MAX) return static_cast<std::uint32_t>(length);
        problem = platform::FileError(fullPath, "is larger than the 4 GiB an archive entry can hold").what();
    } catch (const platform::FileError&) {
        problem = CannotOpenFile(platform::Utf8FromPath(fullPath)).what();
    }
    return std::nullopt;
}

// The pairs laid over `entries`, the archive as the run would find it; with
// no archive only the sources are measured.
void PlanPairs(const PackageTarget& target, std::vector<PlannedEntry>* entries, PlannedTarget& planned) {
    for (std::uint32_t k = 0; k < target.fileCount; ++k) {
        PlannedPair pair;
        pair.source = std::string(target.SourceName(k));
        NameField name = MakeNameField(target.EntryName(k));
        LowerCaseName(name);
        pair.entryName = std::string(FieldText(name));
        pair.newSize = MeasureSource(pair.source, pair.problem);
        const std::uint32_t size = pair.newSize.value_or(0);
        // The sentinel's empty name comes first in the install's search.
        if (!entries) {
            pair.change = PairChange::Unknown;
        } else if (pair.entryName.empty()) {
            pair.change = PairChange::Nothing;
        } else if (auto found = std::find_if(entries->begin(), entries->end(),
                                             [&](const PlannedEntry& e) { return e.name == pair.entryName; });
                   found != entries->end()) {
            pair.change = PairChange::Replaced;
            pair.oldSize = found->size;
            found->size = size;
        } else {
            pair.change = PairChange::Added;
            entries->push_back({pair.entryName, size});
        }
        planned.pairs.push_back(std::move(pair));
    }
}

}  // namespace

std::vector<std::string> InstallPlan::Problems() const {
    std::vector<std::string> problems;
    for (const auto& target : targets) {
        if (!target.problem.empty()) problems.push_back(target.problem);
        for (const auto& pair : target.pairs)
            if (!pair.problem.empty()) problems.push_back(pair.problem);
    }
    return problems;
}

InstallPlan PlanInstall(const PackageFile& model, std::string_view gameFolder) {
    InstallPlan plan;
    // Each archive as the targets before have left it.
    std::map<std::filesystem::path, std::vector<PlannedEntry>> archives;
    for (const PackageTarget& target : model.targets) {
        PlannedTarget planned;
        planned.archiveName = std::string(FieldText(target.archiveName));
        planned.archivePath = std::string(gameFolder) + platform::AnsiToUtf8(planned.archiveName);
        std::vector<PlannedEntry>* entries = nullptr;
        const bool refused = LeavesFolder(platform::AnsiToUtf8(planned.archiveName));
        if (!refused) planned.resolved = platform::ResolveWindowsPath(planned.archivePath);
        if (refused) {
            planned.problem = RefusedArchiveName(platform::AnsiToUtf8Escaped(planned.archiveName)).what();
        } else if (auto known = archives.find(planned.resolved); known != archives.end()) {
            entries = &known->second;
        } else if (!platform::FileExists(planned.resolved)) {
            planned.problem = MissingArchive(planned.archivePath).what();
        } else {
            try {
                entries = &archives.emplace(planned.resolved, ReadEntries(planned.resolved)).first->second;
            } catch (const platform::FileError& error) {
                planned.problem = error.what();
            }
        }
        if (entries) planned.entriesBefore = static_cast<std::uint32_t>(entries->size());
        PlanPairs(target, entries, planned);
        if (entries) {
            planned.entriesAfter = static_cast<std::uint32_t>(entries->size());
            std::uint64_t end = kCountFieldSize + kDirectoryEntrySize * entries->size();
            for (const auto& entry : *entries) end += entry.size;
            if (end > UINT32_MAX)
                planned.problem = platform::FileError(planned.resolved, "the archive would pass 4 GiB, more than "
                                                                        "its offsets can address")
                                      .what();
        }
        plan.targets.push_back(std::move(planned));
    }
    return plan;
}

}  // namespace installer
