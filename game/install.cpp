#include "game/install.h"

#include "game/game_lock.h"
#include "installer/archive_rebuild.h"
#include "installer/install_errors.h"
#include "installer/wad_archive.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_look.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace game {

namespace {

using installer::PackageTarget;

// One archive and the pairs of every target that names it, in target order.
struct Rebuild {
    GameFile archive;
    std::vector<installer::EntryPair> pairs;
    // Each target of the archive, with the number of pairs before its own.
    std::vector<std::pair<PackageTarget*, std::size_t>> targets;
    std::uint32_t countBefore = 0;
};

std::vector<Rebuild> RebuildsOf(installer::PackageFile& model, const GameFolder& folder) {
    std::vector<Rebuild> rebuilds;
    for (PackageTarget& target : model.targets) {
        GameFile archive = ArchiveOf(target, folder);
        auto same = std::find_if(rebuilds.begin(), rebuilds.end(),
                                 [&](const Rebuild& r) { return r.archive.path == archive.path; });
        if (same == rebuilds.end()) same = rebuilds.insert(rebuilds.end(), Rebuild{std::move(archive), {}, {}, 0});
        same->targets.emplace_back(&target, same->pairs.size());
        for (std::uint32_t k = 0; k < target.fileCount; ++k)
            same->pairs.push_back(installer::PairOf(target, k, model.sourceFolder));
    }
    return rebuilds;
}

// The install in words that tell it from any other: the package and where
// its sources are, how long they are and when they were last written.
std::string Described(const installer::PackageFile& model, const std::vector<Rebuild>& rebuilds) {
    std::string text = model.title + '\0' + model.author + '\0' + model.command + '\0';
    for (const Rebuild& rebuild : rebuilds) {
        text += platform::Utf8FromPath(rebuild.archive.path) + '\0';
        for (const installer::EntryPair& pair : rebuild.pairs) {
            const platform::FileLook source = platform::LookAt(pair.source);
            text += std::string(wad::FieldText(pair.entryName)) + '\0' + platform::Utf8FromPath(pair.source) + '\0' +
                    std::to_string(source.size) + ' ' + std::to_string(source.modified) + '\0';
        }
    }
    // FNV-1a, 64 bits.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("installing a package, ") + hex;
}

}  // namespace

GameFile ArchiveOf(const PackageTarget& target, const GameFolder& folder) {
    return folder.File(platform::AnsiToUtf8(wad::FieldText(target.archiveName)));
}

platform::CommitReceipt InstallPackage(installer::PackageFile& model, const GameFolder& folder,
                                       installer::ProgressSink& progress, platform::MessageSink& messages,
                                       const platform::CommitWatch& watch) {
    // A package without targets changes no file, not even the lock file.
    if (model.targets.empty()) {
        progress.SetMaximum(0);
        progress.Reset();
        return {};
    }
    // A package that names what is not there ends the run before the folder
    // is locked; so does a source that would hold the run up.
    for (const PackageTarget& target : model.targets) {
        installer::CheckArchiveName(target);
        const GameFile archive = ArchiveOf(target, folder);
        if (!platform::FileExists(archive.path)) throw installer::MissingArchive(archive.text);
    }
    std::vector<Rebuild> rebuilds = RebuildsOf(model, folder);
    for (const Rebuild& rebuild : rebuilds)
        for (const installer::EntryPair& pair : rebuild.pairs) installer::SourceLength(pair.source);

    std::vector<GameFile> archives;
    for (const Rebuild& rebuild : rebuilds) archives.push_back(rebuild.archive);
    const std::string what = Described(model, rebuilds);
    std::vector<std::string> finished;
    auto locks = LockGameFiles(folder, archives, "installing a package", messages, &finished);
    if (std::find(finished.begin(), finished.end(), what) != finished.end()) {
        // This very install took effect in a run cut off before it said so:
        // installing it again would make the installed archives their own
        // backups.
        messages.ShowRecovery("That run was this install: nothing more is done.");
        for (Rebuild& rebuild : rebuilds) {
            auto archive = platform::BinaryFile::OpenRead(rebuild.archive.path);
            const std::uint32_t count = wad::ReadCheckedDirectory(archive);
            for (auto& target : rebuild.targets) target.first->entryCount = count;
        }
        for (PackageTarget& target : model.targets) installer::LowerEntryNames(target);
        progress.SetMaximum(0);
        progress.Reset();
        return {};
    }

    // Nothing changes until every archive and every source has been checked.
    std::int64_t total = 0;
    for (Rebuild& rebuild : rebuilds) {
        auto archive = platform::BinaryFile::OpenRead(rebuild.archive.path);
        rebuild.countBefore = wad::ReadCheckedDirectory(archive);
        total += rebuild.countBefore + 2 * static_cast<std::int64_t>(rebuild.pairs.size());
        for (const installer::EntryPair& pair : rebuild.pairs) installer::SourceLength(pair.source);
    }
    // The meter's range is a signed 32-bit number.
    progress.SetMaximum(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));

    std::vector<platform::CommitFile> changing;
    for (const Rebuild& rebuild : rebuilds) changing.push_back({rebuild.archive.path, rebuild.archive.backup});
    platform::FileCommit commit(locks, changing, watch);
    for (Rebuild& rebuild : rebuilds) {
        commit.Stage({rebuild.archive.path, rebuild.archive.backup}, [&](platform::BinaryFile& out) {
            auto base = platform::BinaryFile::OpenRead(rebuild.archive.path);
            std::vector<std::uint32_t> counts(rebuild.pairs.size());
            installer::WriteRebuiltArchive(base, rebuild.pairs, out, progress,
                                           [&](std::size_t k, std::uint32_t count) { counts[k] = count; });
            // A target's count is its archive's once its own pairs are in.
            for (auto [target, first] : rebuild.targets) {
                const std::size_t end = first + target->fileCount;
                target->entryCount = end > 0 ? counts[end - 1] : rebuild.countBefore;
            }
            // Closed before the rename: Windows renames nothing over an open file.
            base.Close();
        });
    }
    platform::CommitReceipt receipt = commit.Commit(what);
    receipt.Hold(std::move(locks));
    for (PackageTarget& target : model.targets) installer::LowerEntryNames(target);
    progress.Reset();
    return receipt;
}

installer::InstallPlan PlanInstall(const installer::PackageFile& model, const GameFolder& folder) {
    return installer::PlanInstall(model, [&](const PackageTarget& target) {
        const GameFile archive = ArchiveOf(target, folder);
        return installer::TargetArchive{archive.text, archive.path};
    });
}

}  // namespace game
