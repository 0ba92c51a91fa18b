#pragma once

// The install run: every archive a package names is rebuilt once, its
// targets' pairs in their order, and all of them take their places in one
// commit, each keeping what it held as its backup NAME.bak. Either every
// archive and every backup changes, or none does.

#include "game/game_folder.h"
#include "installer/install_plan.h"
#include "installer/package_file.h"
#include "installer/progress_sink.h"
#include "platform/file_commit.h"
#include "platform/message_sink.h"

namespace game {

// Installs `model` into `folder`. Before the folder is locked, the
// archive names (RefusedArchiveName) and that each archive exists
// (MissingArchive) are checked, and each source must be a regular file; then
// the lock is taken (platform::FolderBusy when another run holds it), what
// interrupted runs left is put right (said through `messages`), and every
// archive's directory and every source are checked before anything
// changes. The progress maximum is the sum, over the archives, of the entry
// count and twice the pairs. Any failure leaves every archive and every
// backup as it was, and the error says so. Afterwards each target's
// `entryCount` is its archive's count once its pairs are merged, and its
// entry names are lower-cased. Until the receipt goes (once the user has
// been told), a run that finds the install cut off after it took effect
// knows it was made: the same install run again then changes nothing
// more, so that no installed archive becomes its own backup. `watch` sees
// each step of the commit (for tests).
[[nodiscard]] platform::CommitReceipt InstallPackage(installer::PackageFile& model, const GameFolder& folder,
                                                     installer::ProgressSink& progress, platform::MessageSink& messages,
                                                     const platform::CommitWatch& watch = {});

// What InstallPackage would do, without changing any file.
installer::InstallPlan PlanInstall(const installer::PackageFile& model, const GameFolder& folder);

// The archive each target of `model` names, as the install finds it.
GameFile ArchiveOf(const installer::PackageTarget& target, const GameFolder& folder);

}  // namespace game
