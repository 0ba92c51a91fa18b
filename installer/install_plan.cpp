/*
 * Works out in memory what a run would do to each archive. A target's name is checked and
 * resolved, its archive's directory is read on first use into a map shared by the packages of the
 * call, and its pairs are merged into that copy, so later targets start from the entries earlier
 * ones left. Failures caught here become problem texts on the target or pair, and planning goes
 * on.
 */
#include "installer/install_plan.h"

#include "installer/archive_rebuild.h"
#include "installer/install_errors.h"
#include "installer/wad_archive.h"
#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "platform/native_folder.h"
#include "wad/wad_layout.h"

#include <map>
#include <set>

namespace installer {

namespace {

// An archive as the targets before have left it.
struct PlannedArchive {
    ArchiveEntryList entries;
    std::uint32_t count = 0;
};

// Pair k with its source measured as the install measures it.
PlannedPair& MeasurePair(const EntryPair& pair, PlannedTarget& planned) {
    // Added before the source is measured, so a pair whose source fails is still listed, with its
    // problem and no new size. The reference holds until the next pair is added.
    PlannedPair& out = planned.pairs.emplace_back();
    out.source = pair.sourceText;
    out.entryName = std::string(wad::FieldText(pair.entryName));
    // Stays when no archive could be read; otherwise PlanPairs overwrites it once the pair is
    // merged.
    out.change = PairChange::Unknown;
    try {
        out.newSize = SourceLength(pair.source);
    } catch (const std::runtime_error& error) {
        out.problem = error.what();
    }
    return out;
}

// The pairs merged into `archive` as the install merges them; with no
// archive only the sources are measured.
void PlanPairs(const PackageTarget& target, PlannedArchive* archive, const std::filesystem::path& sourceFolder,
               PlannedTarget& planned) {
    std::vector<EntryPair> pairs;
    for (std::uint32_t k = 0; k < target.fileCount; ++k) pairs.push_back(PairOf(target, k, sourceFolder));
    if (!archive) {
        for (const EntryPair& pair : pairs) MeasurePair(pair, planned);
        return;
    }
    // The first callback appends the planned pair and the second fills in its change through
    // back(), which relies on each pair being measured and reported before the next is measured.
    // An unmeasurable source goes in as 0 bytes so that the merge can continue.
    MergePairs(
        pairs, archive->entries, archive->count,
        [&](std::size_t k) { return MeasurePair(pairs[k], planned).newSize.value_or(0); },
        [&](std::size_t, const MergedPair& what) {
            PlannedPair& pair = planned.pairs.back();
            pair.change = what.change;
            if (what.change == PairChange::Replaced) pair.oldSize = what.oldSize;
        });
}

InstallPlan PlanOne(const PackageFile& model, const std::function<TargetArchive(const PackageTarget&)>& archiveOf,
                    std::map<std::filesystem::path, PlannedArchive>& archives);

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

InstallPlan PlanInstall(const PackageFile& model, const std::function<TargetArchive(const PackageTarget&)>& archiveOf) {
    return PlanInstalls({&model}, archiveOf).front();
}

std::vector<InstallPlan> PlanInstalls(const std::vector<const PackageFile*>& models,
                                      const std::function<TargetArchive(const PackageTarget&)>& archiveOf) {
    std::vector<InstallPlan> plans;
    // Outlives each package's plan: if the first package takes an archive from 10 entries to 12,
    // the second's entriesBefore is 12.
    std::map<std::filesystem::path, PlannedArchive> archives;
    for (const PackageFile* model : models) plans.push_back(PlanOne(*model, archiveOf, archives));
    return plans;
}

namespace {

InstallPlan PlanOne(const PackageFile& model, const std::function<TargetArchive(const PackageTarget&)>& archiveOf,
                    std::map<std::filesystem::path, PlannedArchive>& archives) {
    InstallPlan plan;
    std::set<std::filesystem::path> named;
    for (const PackageTarget& target : model.targets) {
        PlannedTarget planned;
        planned.archiveName = std::string(wad::FieldText(target.archiveName));
        PlannedArchive* archive = nullptr;
        try {
            CheckArchiveName(target);
            const TargetArchive found = archiveOf(target);
            planned.archivePath = found.text;
            planned.resolved = found.path;
        } catch (const RefusedArchiveName& refusal) {
            planned.problem = refusal.what();
        }
        if (!planned.problem.empty()) {
            // Refused: nothing of it is looked at.
        } else if (auto known = archives.find(planned.resolved); known != archives.end()) {
            archive = &known->second;
            // A later package of the run works from an earlier one's result,
            // but is its own target of the archive.
            planned.sameArchiveAsBefore = named.count(planned.resolved) > 0;
        } else if (!platform::FileExists(planned.resolved)) {
            planned.problem = MissingArchive(platform::ShownPath(planned.archivePath)).what();
        } else {
            try {
                auto file = platform::BinaryFile::OpenRead(planned.resolved);
                PlannedArchive read;
                read.count = ReadDirectory(file, read.entries);
                // Entered only after the directory was read: a failed read leaves nothing in the
                // map, so a later target naming the same file tries it again instead of merging
                // into a partial list.
                archive = &archives.try_emplace(planned.resolved).first->second;
                archive->entries.AppendAll(read.entries);
                archive->count = read.count;
            } catch (const platform::FileError& error) {
                planned.problem = error.what();
            }
        }
        if (archive) {
            planned.entriesBefore = archive->count;
            // Inserted after the test above, so a package's first target of an archive does not
            // count as its own repeat.
            named.insert(planned.resolved);
        }
        // Runs with a null archive too, so that unusable sources are reported beside a refused
        // name or a missing archive.
        PlanPairs(target, archive, model.sourceFolder, planned);
        if (archive) {
            planned.entriesAfter = archive->count;
            // Summed in 64 bits, so entries that together pass 4 GiB do not wrap the length.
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

}  // namespace

}  // namespace installer
