#pragma once

// The install run: one package, or several in one run in their order.
// Every archive they name is rebuilt once, their pairs in their order, and
// all of them take their places in one commit with the record of what is
// installed, each keeping what it held as its backup NAME.bak. Either every
// archive, every backup and the record change, or none does. The result is
// byte for byte what installing the packages one at a time gives.
//
// The record gets one run per package: its title, author, file and the
// file's fingerprint, each archive it changed with the entries it replaced
// or added there, and a copy of every source installed, kept in the store
// (identical sources once). Before the first recorded install changes an
// archive, the archive as it is then is kept as NAME.orig, unless a kept
// original is there already: the starting point the record replays from.

#include "game/game_folder.h"
#include "installer/install_plan.h"
#include "installer/package_file.h"
#include "installer/progress_sink.h"
#include "platform/file_commit.h"
#include "platform/message_sink.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

// Entries of an earlier run that a package replaces.
struct ReplacedEntries {
    std::optional<int> number;  // the run's number; none for a package of the same run that is not recorded
    std::string title;          // UTF-8
    std::size_t entries = 0;
    // "replaces 3 entries of 'Blue liveries' (#2)"
    std::string Text() const;
};

struct InstalledPackageRun {
    std::optional<int> number;  // its number in the record; none when it is not recorded
    std::vector<ReplacedEntries> replaces;
};

struct InstallResult {
    // Until it goes (once the user has been told), a run that finds the
    // install cut off after it took effect knows it was made.
    platform::CommitReceipt receipt;
    std::vector<InstalledPackageRun> packages;  // one per model, in order
    // What the user is to know of the record: an archive that changed
    // outside it, an install that could not be recorded.
    std::vector<std::string> notes;
};

// Installs `models`, in their order, into `folder`. Before the folder is
// locked, the archive names (RefusedArchiveName) and that each archive
// exists (MissingArchive) are checked, and each source must be a regular
// file; then the lock is taken (platform::FolderBusy when another run holds
// it), what interrupted runs left is put right (said through `messages`),
// and every archive's directory and every source are checked before
// anything changes. The progress maximum is the sum, over the archives, of
// the entry count and twice the pairs. Any failure leaves every archive,
// every backup and the record as they were, and the error says so.
// Afterwards each target's `entryCount` is its archive's count once its
// pairs are merged, and its entry names are lower-cased. A record that
// cannot be trusted is left as it is: the install goes on unrecorded, and
// the result's notes say so. Until the receipt goes, the same install run
// again changes nothing more, so that no installed archive becomes its own
// backup. `watch` sees each step of the commit (for tests).
[[nodiscard]] InstallResult InstallPackages(const std::vector<installer::PackageFile*>& models,
                                            const GameFolder& folder, installer::ProgressSink& progress,
                                            platform::MessageSink& messages, const platform::CommitWatch& watch = {});

// InstallPackages for one package.
[[nodiscard]] platform::CommitReceipt InstallPackage(installer::PackageFile& model, const GameFolder& folder,
                                                     installer::ProgressSink& progress, platform::MessageSink& messages,
                                                     const platform::CommitWatch& watch = {});

// What InstallPackages would do, without changing any file: each package's
// plan, and the recorded runs whose entries each would replace (none when
// the record cannot be read; then `recordProblem` says why).
struct InstallPreview {
    std::vector<installer::InstallPlan> plans;
    std::vector<std::vector<ReplacedEntries>> replaces;
    std::string recordProblem;
};
InstallPreview PlanInstalls(const std::vector<const installer::PackageFile*>& models, const GameFolder& folder);
installer::InstallPlan PlanInstall(const installer::PackageFile& model, const GameFolder& folder);

// The archive each target of `model` names, as the install finds it.
GameFile ArchiveOf(const installer::PackageTarget& target, const GameFolder& folder);

}  // namespace game
