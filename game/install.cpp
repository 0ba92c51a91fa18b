#include "game/install.h"

#include "game/content_hash.h"
#include "game/game_lock.h"
#include "game/record.h"
#include "game/record_run.h"
#include "game/snapshot.h"
#include "installer/archive_rebuild.h"
#include "installer/install_errors.h"
#include "installer/wad_archive.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_compare.h"
#include "platform/file_copy.h"
#include "platform/file_look.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace game {

namespace {

namespace fs = std::filesystem;
using installer::PackageFile;
using installer::PackageTarget;

// One archive and the pairs of every target that names it, the packages'
// in their order and each package's in target order.
struct Rebuild {
    GameFile archive;
    std::vector<installer::EntryPair> pairs;
    std::vector<std::size_t> owners;  // the package of each pair
    // Each target of the archive, with the number of pairs before its own.
    std::vector<std::pair<PackageTarget*, std::size_t>> targets;
    std::vector<std::size_t> packages;  // the packages that name it, in order
    std::vector<installer::MergedPair> merged;  // what each pair did, once merged
    std::uint32_t countBefore = 0;
};

std::vector<Rebuild> RebuildsOf(const std::vector<PackageFile*>& models, const GameFolder& folder) {
    std::vector<Rebuild> rebuilds;
    for (std::size_t p = 0; p < models.size(); ++p)
        for (PackageTarget& target : models[p]->targets) {
            GameFile archive = ArchiveOf(target, folder);
            auto same = std::find_if(rebuilds.begin(), rebuilds.end(),
                                     [&](const Rebuild& r) { return r.archive.path == archive.path; });
            if (same == rebuilds.end()) {
                same = rebuilds.insert(rebuilds.end(), Rebuild{});
                same->archive = std::move(archive);
            }
            same->targets.emplace_back(&target, same->pairs.size());
            if (same->packages.empty() || same->packages.back() != p) same->packages.push_back(p);
            for (std::uint32_t k = 0; k < target.fileCount; ++k) {
                same->pairs.push_back(installer::PairOf(target, k, models[p]->sourceFolder));
                same->owners.push_back(p);
            }
        }
    return rebuilds;
}

// The install in words that tell it from any other: the packages and where
// their sources are, how long they are and when they were last written.
std::string Described(const std::vector<PackageFile*>& models, const std::vector<Rebuild>& rebuilds) {
    std::string text;
    for (const PackageFile* model : models) text += model->title + '\0' + model->author + '\0' + model->command + '\0';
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

bool SameBytes(const fs::path& a, std::uint64_t atA, const fs::path& b, std::uint64_t atB, std::uint64_t size) {
    auto first = platform::BinaryFile::OpenRead(a);
    auto second = platform::BinaryFile::OpenRead(b);
    if (first.Length() < atA + size || second.Length() < atB + size) return false;
    return platform::EqualBytes(first, atA, second, atB, size);
}

// The entries of one package in one archive, each name once (see
// RecordedChange), from the rebuild's pairs.
std::vector<RecordedEntry> EntriesOf(const Rebuild& rebuild, std::size_t package,
                                     const std::vector<StoredContent>& stored) {
    std::vector<RecordedEntry> entries;
    std::map<std::string, std::size_t> at;
    for (std::size_t k = 0; k < rebuild.pairs.size(); ++k) {
        if (rebuild.owners[k] != package) continue;
        const std::string name(wad::FieldText(rebuild.pairs[k].entryName));
        if (name.empty()) continue;
        const auto [known, fresh] = at.try_emplace(name, entries.size());
        if (fresh) {
            entries.push_back({name, rebuild.merged[k].change == installer::PairChange::Added,
                               rebuild.pairs[k].sourceText, stored[k]});
        } else {
            entries[known->second].source = rebuild.pairs[k].sourceText;
            entries[known->second].stored = stored[k];
        }
    }
    return entries;
}

// The runs whose entries `entries` replace in `file`, among `earlier` (the
// record's and this run's packages before it), by the run whose data each
// entry holds now.
std::vector<ReplacedEntries> ReplacedBy(const std::vector<RecordedEntry>& entries, std::string_view file,
                                        const std::vector<const RecordedRun*>& earlier) {
    std::vector<ReplacedEntries> replaced;
    for (const RecordedEntry& entry : entries) {
        if (entry.added) continue;
        const RecordedRun* holder = nullptr;
        for (const RecordedRun* run : earlier)
            if (const RecordedChange* change = run->ChangeOf(file))
                for (const RecordedEntry& theirs : change->entries)
                    if (theirs.name == entry.name) holder = run;
        if (!holder) continue;
        const std::optional<int> number = holder->number > 0 ? std::optional<int>(holder->number) : std::nullopt;
        auto same = std::find_if(replaced.begin(), replaced.end(), [&](const ReplacedEntries& r) {
            return r.number == number && r.title == platform::AnsiToUtf8(holder->title);
        });
        if (same == replaced.end())
            same = replaced.insert(replaced.end(), ReplacedEntries{number, platform::AnsiToUtf8(holder->title), 0});
        ++same->entries;
    }
    return replaced;
}

void Merge(std::vector<ReplacedEntries>& into, const std::vector<ReplacedEntries>& more) {
    for (const ReplacedEntries& r : more) {
        auto same = std::find_if(into.begin(), into.end(),
                                 [&](const ReplacedEntries& known) { return known.number == r.number && known.title == r.title; });
        if (same == into.end()) into.push_back(r);
        else same->entries += r.entries;
    }
}

// How the install keeps the sources: each pair's content in the store,
// found there already or written into the run's new pack.
class SourceStore {
public:
    SourceStore(const GameFolder& folder, Record& record) : folder_(folder), record_(record) {
        for (const RecordedRun& run : record.runs)
            for (const RecordedChange& change : run.changes)
                for (const RecordedEntry& entry : change.entries) Know(entry.stored, {});
    }

    // The stored content for the source `source`, and where the rebuild
    // reads it.
    StoredContent Keep(const installer::EntryPair& pair) {
        const std::uint32_t size = installer::SourceLength(pair.source);
        const Fingerprint print = FingerprintOf(pair.source);
        if (print.size != size) throw platform::FileError(pair.source, "changed while it was read; nothing was changed");
        for (const Known& known : known_[{print.hash, print.size}]) {
            const bool same = known.source.empty()
                                  ? SameBytes(pair.source, 0, StoreFile(folder_, known.stored.pack), known.stored.at, size)
                                  : SameBytes(pair.source, 0, known.source, 0, size);
            if (same) return known.stored;
        }
        if (pack_.empty()) pack_ = NewStoreName(folder_, record_, ".pack");
        StoredContent stored{pack_, packSize_, print};
        packSize_ += size;
        fresh_.push_back({pair.source, stored});
        Know(stored, pair.source);
        return stored;
    }

    // Where the rebuild reads `stored`: the run's new pack while it waits
    // for its name, else the store's pack.
    fs::path PathOf(const StoredContent& stored) const {
        const fs::path pack = StoreFile(folder_, stored.pack);
        return stored.pack == pack_ ? platform::TemporaryPathFor(pack) : pack;
    }

    // Stages the run's new pack, when any source is new to the store. Each
    // source is read once more, and must still hold what it held.
    void Stage(platform::FileCommit& commit, platform::FolderLocks& locks, platform::MessageSink& messages) const {
        if (fresh_.empty()) return;
        LockStore(folder_, locks, messages, true);
        commit.Stage({StoreFile(folder_, pack_), {}}, [&](platform::BinaryFile& out) {
            for (const Known& content : fresh_) {
                auto in = platform::BinaryFile::OpenRead(content.source);
                ContentHasher hasher;
                std::vector<unsigned char> buffer(1 << 20);
                std::uint64_t left = content.stored.print.size;
                if (in.Length() != left)
                    throw platform::FileError(content.source, "changed while it was installed");
                while (left > 0) {
                    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
                    in.ReadExact(buffer.data(), piece);
                    hasher.Add(buffer.data(), piece);
                    out.Write(buffer.data(), piece);
                    left -= piece;
                }
                if (hasher.Result() != content.stored.print)
                    throw platform::FileError(content.source, "changed while it was installed");
            }
        });
    }

private:
    struct Known {
        fs::path source;  // a source of this run not yet in the store; empty for the store's own
        StoredContent stored;
    };

    void Know(const StoredContent& stored, const fs::path& source) {
        auto& same = known_[{stored.print.hash, stored.print.size}];
        if (std::none_of(same.begin(), same.end(), [&](const Known& k) { return k.stored == stored; }))
            same.push_back({source, stored});
    }

    const GameFolder& folder_;
    Record& record_;
    std::map<std::pair<ContentHash, std::uint64_t>, std::vector<Known>> known_;
    std::string pack_;
    std::uint64_t packSize_ = 0;
    std::vector<Known> fresh_;
};

}  // namespace

std::string ReplacedEntries::Text() const {
    return "replaces " + std::to_string(entries) + (entries == 1 ? " entry" : " entries") + " of '" + title + "'" +
           (number ? " (#" + std::to_string(*number) + ")" : std::string());
}

GameFile ArchiveOf(const PackageTarget& target, const GameFolder& folder) {
    return folder.File(platform::AnsiToUtf8(wad::FieldText(target.archiveName)));
}

platform::CommitReceipt InstallPackage(PackageFile& model, const GameFolder& folder, installer::ProgressSink& progress,
                                       platform::MessageSink& messages, const platform::CommitWatch& watch) {
    return InstallPackages({&model}, folder, progress, messages, watch).receipt;
}

InstallResult InstallPackages(const std::vector<PackageFile*>& models, const GameFolder& folder,
                              installer::ProgressSink& progress, platform::MessageSink& messages,
                              const platform::CommitWatch& watch) {
    InstallResult result;
    result.packages.resize(models.size());
    // Packages without targets change no file, not even the lock file.
    if (std::all_of(models.begin(), models.end(), [](const PackageFile* m) { return m->targets.empty(); })) {
        progress.SetMaximum(0);
        progress.Reset();
        return result;
    }
    // A package that names what is not there ends the run before the folder
    // is locked; so does a source that would hold the run up.
    for (const PackageFile* model : models)
        for (const PackageTarget& target : model->targets) {
            installer::CheckArchiveName(target);
            const GameFile archive = ArchiveOf(target, folder);
            if (!platform::FileExists(archive.path)) throw installer::MissingArchive(archive.text);
        }
    std::vector<Rebuild> rebuilds = RebuildsOf(models, folder);
    for (const Rebuild& rebuild : rebuilds)
        for (const installer::EntryPair& pair : rebuild.pairs) installer::SourceLength(pair.source);

    std::vector<GameFile> files = {RecordFileOf(folder)};
    for (const Rebuild& rebuild : rebuilds) {
        files.push_back(rebuild.archive);
        files.push_back(OriginalFileOf(folder, rebuild.archive));
    }
    const std::string what = Described(models, rebuilds);
    std::vector<std::string> finished;
    auto locks = LockGameFiles(folder, files, "installing a package", messages, &finished);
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
        for (PackageFile* model : models)
            for (PackageTarget& target : model->targets) installer::LowerEntryNames(target);
        progress.SetMaximum(0);
        progress.Reset();
        return result;
    }

    // Nothing changes until every archive and every source has been checked.
    std::int64_t total = 0;
    for (Rebuild& rebuild : rebuilds) {
        auto archive = platform::BinaryFile::OpenRead(rebuild.archive.path);
        rebuild.countBefore = wad::ReadCheckedDirectory(archive);
        total += rebuild.countBefore + 2 * static_cast<std::int64_t>(rebuild.pairs.size());
        for (const installer::EntryPair& pair : rebuild.pairs) installer::SourceLength(pair.source);
    }

    // The record, when it can be trusted: what it knows of each archive, and
    // a stored copy of every source, which the archives are then built from.
    RecordRead read = ReadRecordOf(folder);
    const bool recording = read.Trusted();
    Record record = read.record.value_or(Record{});
    std::vector<ArchiveStart> starts;
    std::vector<std::vector<StoredContent>> stored(rebuilds.size());
    std::optional<SourceStore> store;
    std::vector<ContentHash> fingerprints;
    if (recording) {
        if (LockStore(folder, locks, messages)) TidyStore(folder, record, messages);
        for (const PackageFile* model : models) fingerprints.push_back(FingerprintOf(model->file).hash);
        for (const Rebuild& rebuild : rebuilds) starts.push_back(StartOf(folder, record, rebuild.archive, FingerprintOf(rebuild.archive.path), true, result.notes));
        store.emplace(folder, record);
        for (std::size_t r = 0; r < rebuilds.size(); ++r)
            for (installer::EntryPair& pair : rebuilds[r].pairs) {
                const StoredContent content = store->Keep(pair);
                stored[r].push_back(content);
                pair.storedSize = static_cast<std::uint32_t>(content.print.size);
                pair.storedAt = content.at;
                pair.source = store->PathOf(content);
            }
    } else {
        result.notes.push_back("The install is not recorded: " + UntrustedText(read.problem));
    }
    // The meter's range is a signed 32-bit number.
    progress.SetMaximum(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));

    // A failure while the archives are written names them alone: the
    // record, the new pack and kept originals are staged around them.
    std::vector<platform::CommitFile> changing;
    for (const Rebuild& rebuild : rebuilds) changing.push_back({rebuild.archive.path, rebuild.archive.backup});
    platform::FileCommit commit(locks, changing, watch);
    if (store) store->Stage(commit, locks, messages);
    for (Rebuild& rebuild : rebuilds) {
        rebuild.merged.resize(rebuild.pairs.size());
        commit.Stage({rebuild.archive.path, rebuild.archive.backup}, [&](platform::BinaryFile& out) {
            auto base = platform::BinaryFile::OpenRead(rebuild.archive.path);
            std::vector<std::uint32_t> counts(rebuild.pairs.size());
            installer::WriteRebuiltArchive(base, rebuild.pairs, out, progress,
                                           [&](std::size_t k, std::uint32_t count, const installer::MergedPair& what) {
                                               counts[k] = count;
                                               rebuild.merged[k] = what;
                                           });
            // A target's count is its archive's once its own pairs are in.
            for (auto [target, first] : rebuild.targets) {
                const std::size_t end = first + target->fileCount;
                target->entryCount = end > 0 ? counts[end - 1] : rebuild.countBefore;
            }
            // Closed before the rename: Windows renames nothing over an open file.
            base.Close();
        });
    }

    if (recording) {
        for (std::size_t r = 0; r < rebuilds.size(); ++r) {
            const ArchiveStart& start = starts[r];
            FileRecord& file = *record.File(start.name);
            if (start.newToRecord && start.original != ArchiveStart::Original::There) {
                // The archive as it is now, which the rebuild's backup keeps
                // too; no run writes into a backup.
                const bool own = start.original == ArchiveStart::Original::MakeOwnCopy;
                commit.StageCopy({start.originalFile.path, {}}, own ? start.originalFile.path : rebuilds[r].archive.path,
                                 !own);
                file.startModified = platform::LookAt(platform::TemporaryPathFor(start.originalFile.path)).modified;
            }
            file.now = FingerprintOf(platform::TemporaryPathFor(rebuilds[r].archive.path));
        }
        // One run per package, in order, each with its changes.
        std::vector<RecordedRun> runs;
        for (std::size_t p = 0; p < models.size(); ++p) {
            RecordedRun run;
            run.kind = RunKind::Package;
            run.when = NowUtc();
            run.title = models[p]->title;
            run.author = models[p]->author;
            run.file = platform::Utf8FromPath(models[p]->file.filename());
            run.fingerprint = fingerprints[p];
            std::vector<const RecordedRun*> earlier;
            for (const RecordedRun& known : record.runs) earlier.push_back(&known);
            for (const RecordedRun& known : runs) earlier.push_back(&known);
            for (std::size_t r = 0; r < rebuilds.size(); ++r) {
                if (std::find(rebuilds[r].packages.begin(), rebuilds[r].packages.end(), p) == rebuilds[r].packages.end())
                    continue;
                RecordedChange change{starts[r].name, EntriesOf(rebuilds[r], p, stored[r]), {}, {}};
                Merge(result.packages[p].replaces, ReplacedBy(change.entries, change.file, earlier));
                run.changes.push_back(std::move(change));
            }
            if (run.changes.empty()) {
                runs.push_back(std::move(run));  // for the order of `earlier`; dropped below
                runs.back().number = -1;
                continue;
            }
            run.number = record.nextNumber++;
            result.packages[p].number = run.number;
            runs.push_back(std::move(run));
        }
        for (RecordedRun& run : runs)
            if (run.number > 0) record.runs.push_back(std::move(run));
        StageRecord(commit, folder, record);
    } else {
        // Unrecorded: the runs of this install still tell each other's entries.
        std::vector<RecordedRun> runs;
        for (std::size_t p = 0; p < models.size(); ++p) {
            std::vector<const RecordedRun*> earlier;
            for (const RecordedRun& known : runs) earlier.push_back(&known);
            RecordedRun run;
            run.title = models[p]->title;
            for (std::size_t r = 0; r < rebuilds.size(); ++r) {
                if (std::find(rebuilds[r].packages.begin(), rebuilds[r].packages.end(), p) == rebuilds[r].packages.end())
                    continue;
                std::vector<StoredContent> none(rebuilds[r].pairs.size());
                RecordedChange change{platform::Utf8FromPath(rebuilds[r].archive.path), EntriesOf(rebuilds[r], p, none), {}, {}};
                Merge(result.packages[p].replaces, ReplacedBy(change.entries, change.file, earlier));
                run.changes.push_back(std::move(change));
            }
            runs.push_back(std::move(run));
        }
    }

    result.receipt = commit.Commit(what);
    result.receipt.Hold(std::move(locks));
    for (PackageFile* model : models)
        for (PackageTarget& target : model->targets) installer::LowerEntryNames(target);
    progress.Reset();
    return result;
}

InstallPreview PlanInstalls(const std::vector<const PackageFile*>& models, const GameFolder& folder) {
    InstallPreview preview;
    preview.plans = installer::PlanInstalls(models, [&](const PackageTarget& target) {
        const GameFile archive = ArchiveOf(target, folder);
        return installer::TargetArchive{archive.text, archive.path};
    });
    const RecordRead read = ReadRecordOf(folder);
    preview.recordProblem = read.problem;
    const Record record = read.record.value_or(Record{});
    // Each package's entries by archive, in the record's terms.
    std::vector<RecordedRun> runs;
    for (std::size_t p = 0; p < models.size(); ++p) {
        std::vector<const RecordedRun*> earlier;
        for (const RecordedRun& known : record.runs) earlier.push_back(&known);
        for (const RecordedRun& known : runs) earlier.push_back(&known);
        RecordedRun run;
        run.title = models[p]->title;
        // As the install would number it.
        if (read.Trusted() && !models[p]->targets.empty())
            run.number = record.nextNumber + static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const RecordedRun& r) {
                             return r.number > 0;
                         }));
        std::vector<ReplacedEntries> replaces;
        for (const installer::PlannedTarget& target : preview.plans[p].targets) {
            if (target.resolved.empty()) continue;
            const std::string name = RecordName(folder, target.resolved);
            RecordedChange* change = run.ChangeOf(name);
            if (!change) change = &run.changes.emplace_back(RecordedChange{name, {}, {}, {}});
            for (const installer::PlannedPair& pair : target.pairs) {
                if (pair.entryName.empty() || pair.change == installer::PairChange::Unknown) continue;
                auto same = std::find_if(change->entries.begin(), change->entries.end(),
                                         [&](const RecordedEntry& e) { return e.name == pair.entryName; });
                if (same == change->entries.end())
                    change->entries.push_back({pair.entryName, pair.change == installer::PairChange::Added, pair.source, {}});
            }
        }
        for (const RecordedChange& change : run.changes) Merge(replaces, ReplacedBy(change.entries, change.file, earlier));
        preview.replaces.push_back(std::move(replaces));
        runs.push_back(std::move(run));
    }
    return preview;
}

installer::InstallPlan PlanInstall(const PackageFile& model, const GameFolder& folder) {
    return installer::PlanInstall(model, [&](const PackageTarget& target) {
        const GameFile archive = ArchiveOf(target, folder);
        return installer::TargetArchive{archive.text, archive.path};
    });
}

}  // namespace game
