#include "installer/install_plan.h"

#include "installer/archive_rebuild.h"
#include "installer/pair_merge.h"
#include "installer/wad_archive.h"
#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "platform/native_folder.h"
#include "wad/wad_layout.h"

#include <map>

namespace installer {

namespace {

// An archive as the targets before have left it.
struct PlannedArchive {
    ArchiveEntryList entries;
    std::uint32_t count = 0;
};

// Pair k with its source measured as the install measures it.
PlannedPair& MeasurePair(const PackageTarget& target, std::uint32_t k, const std::filesystem::path& sourceFolder,
                         PlannedTarget& planned) {
    PlannedPair& pair = planned.pairs.emplace_back();
    pair.source = std::string(target.SourceName(k));
    pair.entryName = std::string(wad::FieldText(StoredEntryName(target, k)));
    pair.change = PairChange::Unknown;
    try {
        pair.newSize = SourceLength(pair.source, sourceFolder);
    } catch (const std::runtime_error& error) {
        pair.problem = error.what();
    }
    return pair;
}

// The pairs merged into `archive` as the install merges them; with no
// archive only the sources are measured.
void PlanPairs(const PackageTarget& target, PlannedArchive* archive, const std::filesystem::path& sourceFolder,
               PlannedTarget& planned) {
    if (!archive) {
        for (std::uint32_t k = 0; k < target.fileCount; ++k) MeasurePair(target, k, sourceFolder, planned);
        return;
    }
    MergePairs(
        target, archive->entries, archive->count,
        [&](std::uint32_t k) { return MeasurePair(target, k, sourceFolder, planned).newSize.value_or(0); },
        [&](std::uint32_t, const MergedPair& what) {
            PlannedPair& pair = planned.pairs.back();
            pair.change = what.change;
            if (what.change == PairChange::Replaced) pair.oldSize = what.oldSize;
        });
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
    std::map<std::filesystem::path, PlannedArchive> archives;
    for (const PackageTarget& target : model.targets) {
        PlannedTarget planned;
        planned.archiveName = std::string(wad::FieldText(target.archiveName));
        planned.archivePath = ArchivePathText(target, gameFolder);
        PlannedArchive* archive = nullptr;
        try {
            CheckArchiveName(target);
            planned.resolved = platform::ResolveWindowsPath(planned.archivePath);
        } catch (const RefusedArchiveName& refusal) {
            planned.problem = refusal.what();
        }
        if (!planned.problem.empty()) {
            // Refused: nothing of it is looked at.
        } else if (auto known = archives.find(planned.resolved); known != archives.end()) {
            archive = &known->second;
        } else if (!platform::FileExists(planned.resolved)) {
            planned.problem = MissingArchive(platform::ShownPath(planned.archivePath)).what();
        } else {
            try {
                auto file = platform::BinaryFile::OpenRead(planned.resolved);
                PlannedArchive read;
                read.count = ReadDirectory(file, read.entries);
                archive = &archives.try_emplace(planned.resolved).first->second;
                archive->entries.AppendAll(read.entries);
                archive->count = read.count;
            } catch (const platform::FileError& error) {
                planned.problem = error.what();
            }
        }
        if (archive) planned.entriesBefore = archive->count;
        PlanPairs(target, archive, model.sourceFolder, planned);
        if (archive) {
            planned.entriesAfter = archive->count;
            planned.lengthAfter = wad::DirectoryEnd(archive->count);
            for (const ArchiveEntry& entry : archive->entries) planned.lengthAfter += entry.size;
            try {
                CheckArchiveFits(planned.resolved, archive->entries, archive->count);
            } catch (const platform::FileError& error) {
                planned.problem = error.what();
            }
        }
        plan.targets.push_back(std::move(planned));
    }
    return plan;
}

}  // namespace installer
