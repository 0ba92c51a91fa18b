#pragma once

// What an install of a package would do, worked out without changing any
// file: for each target, the entries its pairs would replace or add with
// the sizes before and after, and every problem that would stop the run.

#include "installer/package_file.h"
#include "installer/pair_merge.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace installer {

struct PlannedPair {
    std::string source;     // as the package names it
    std::string entryName;  // lower-cased, as the install stores it
    PairChange change = PairChange::Nothing;
    std::optional<std::uint32_t> oldSize;  // the entry's size before, when it is replaced
    std::optional<std::uint32_t> newSize;  // none when the source cannot be measured
    std::string problem;                   // why the install would stop here; "" when it would not
};

struct PlannedTarget {
    std::string archiveName;  // as the package names it
    std::string archivePath;  // the game folder text and the decoded name, as the install forms it
    std::filesystem::path resolved;  // the archive's file; empty for a refused name
    std::string problem;  // a refused name, a missing or damaged archive (UTF-8); "" when sound
    std::uint32_t entriesBefore = 0;  // both 0 when the archive is not read
    std::uint32_t entriesAfter = 0;
    std::uint64_t lengthAfter = 0;  // the archive's bytes after the target; 0 when it is not read
    // True for a later target of an archive an earlier one names: the two
    // are one rebuild, and the archive is counted once.
    bool sameArchiveAsBefore = false;
    std::vector<PlannedPair> pairs;
};

struct InstallPlan {
    std::vector<PlannedTarget> targets;
    // Every problem of the targets and pairs, in order.
    std::vector<std::string> Problems() const;
};

// A target's archive as the install finds it: the path text it shows, and
// the file, spelt as on the disk.
struct TargetArchive {
    std::string text;
    std::filesystem::path path;
};

// Works out the install of `model` as the run takes it, every target of one
// archive (`archiveOf` finds it) in one rebuild, the later working from the
// earlier ones' result. Sources are measured before anything would change,
// as the run measures them; relative source paths count from the model's
// source folder. Reads archives and measures sources; writes
// nothing and leaves `model` as it is. Every problem is found, not only the
// first.
InstallPlan PlanInstall(const PackageFile& model, const std::function<TargetArchive(const PackageTarget&)>& archiveOf);

// As PlanInstall for several packages installed in one run, in their
// order: each works from the archives as the ones before it left them.
std::vector<InstallPlan> PlanInstalls(const std::vector<const PackageFile*>& models,
                                      const std::function<TargetArchive(const PackageTarget&)>& archiveOf);

}  // namespace installer
