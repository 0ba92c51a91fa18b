/*
 * Takes recorded runs back out of the game files and makes a changed file the new starting point
 * for later replays. Words from the user become run numbers, the numbers become a plan, and the
 * plan either goes back as a question or is carried out. Planning reads without a lock, so the
 * uninstall reads the record again and plans anew once it holds the locks, and refuses before its
 * first write. Game files, store packs and the record are staged together in one commit, so the
 * record edited in memory must already describe the files as they will be after it.
 */
#include "game/uninstall.h"

#include "game/content_hash.h"
#include "game/game_lock.h"
#include "game/record.h"
#include "game/record_run.h"
#include "game/settings_ranges.h"
#include "game/snapshot.h"
#include "installer/archive_rebuild.h"
#include "installer/wad_archive.h"
#include "platform/ascii_case.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/commit_record.h"
#include "platform/file_copy.h"
#include "platform/file_look.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/rollback_journal.h"
#include "wad/directory.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace game {

namespace {

namespace fs = std::filesystem;

// Run 2 titled Blue liveries gives #2 'Blue liveries'.
std::string Label(const InstalledRun& run) { return "#" + std::to_string(run.number) + " '" + run.title + "'"; }

// The files the runs `numbers` changed, in the order the record lists them.
std::vector<std::string> FilesOf(const Record& record, const std::set<int>& numbers) {
    // Walks the record's files on the outside and the runs inside, so the result follows the
    // record's order. Files that settings runs patched without a starting point come from
    // PlainFilesOf instead.
    std::vector<std::string> files;
    for (const FileRecord& file : record.files)
        for (int number : numbers)
            if (const RecordedRun* run = record.Run(number); run && run->ChangeOf(file.file)) {
                files.push_back(file.file);
                // One run that changed the file is enough; going on would list it again for a
                // second run.
                break;
            }
    return files;
}

// The lower-cased entry names of the archive at `path`.
std::set<std::string> EntryNamesOf(const fs::path& path) {
    std::set<std::string> names;
    auto archive = platform::BinaryFile::OpenRead(path);
    wad::ReadCheckedDirectory(archive, [&](std::uint32_t, const wad::DirectoryRecord& record) {
        // Recorded entry names are looked up in this set by exact match, so the case has to be
        // folded here.
        names.emplace(wad::LowerCasedName(wad::FieldText(record.name)));
    });
    return names;
}

// What taking `numbers` out of `record` does, with `list` for the runs as
// shown; `refuse` is told each file that stops it.
UninstallPlan PlanFrom(const GameFolder& folder, const Record& record, const InstalledList& list,
                       const std::set<int>& numbers) {
    UninstallPlan plan;
    for (const InstalledRun& run : list.runs)
        if (numbers.count(run.number)) plan.runs.push_back(run);
    for (const std::string& name : FilesOf(record, numbers)) {
        UninstallPlan::File file;
        file.file = name;
        // Runs that changed this file and stay installed; they alone decide what is laid over the
        // starting point again.
        for (const RecordedRun* run : record.RunsChanging(name))
            if (!numbers.count(run->number)) file.remaining.push_back(run->number);
        file.rebuilt = !file.remaining.empty();
        // True when no package among `numbers` changed this file, which leaves settings runs as
        // the only ones taken out of it.
        file.inPlace = std::none_of(numbers.begin(), numbers.end(), [&](int number) {
            const RecordedRun* run = record.Run(number);
            return run && run->kind == RunKind::Package && run->ChangeOf(name);
        });
        // Overrides the choice made from `remaining`. With settings run 3 taken out of an archive
        // that package 1 also changed, `remaining` is {1} and `rebuilt` starts true, but only the
        // bytes run 3 wrote need to go back.
        if (file.inPlace) file.rebuilt = false;
        const FileRecord* known = record.File(name);
        std::set<std::string> startNames;
        try {
            startNames = EntryNamesOf(StartPath(folder, *known));
        } catch (const platform::FileError&) {
            // The refusal names the starting point; the plan goes on without it.
        }
        // Entry names already listed for this file: when two of the runs taken out had the same
        // entry, it is shown once.
        std::set<std::string> told;
        for (int number : numbers) {
            const RecordedRun* run = record.Run(number);
            const RecordedChange* change = run ? run->ChangeOf(name) : nullptr;
            if (!change) continue;
            for (const RecordedEntry& entry : change->entries) {
                if (!told.insert(entry.name).second) continue;
                UninstallPlan::File::Entry after;
                after.name = platform::AnsiToUtf8(entry.name);
                // No break here on purpose of the result: each match replaces the one before, so
                // the last remaining run wins as it does in the replay. If runs 1 and 3 both have
                // the entry, `from` ends as run 3.
                for (int remaining : file.remaining)
                    if (const RecordedRun* other = record.Run(remaining))
                        for (const RecordedEntry& theirs : other->ChangeOf(name)->entries)
                            if (theirs.name == entry.name)
                                after.from = Overrider{other->number, platform::AnsiToUtf8(other->title)};
                // An entry neither a remaining run nor the starting point has was added by the
                // runs taken out, so it disappears with them.
                after.gone = !after.from && !startNames.count(entry.name);
                file.entries.push_back(std::move(after));
            }
        }
        plan.files.push_back(std::move(file));
    }
    // Second pass, for files patched in place that have no starting point to rebuild from. They
    // carry no entries, and their bytes are written back.
    for (const std::string& name : PlainFilesOf(record)) {
        UninstallPlan::File file;
        file.file = name;
        file.rebuilt = false;
        file.inPlace = true;
        // Known only after the loop over the runs; a file that none of `numbers` touched is then
        // dropped from the plan.
        bool taken = false;
        for (const RecordedRun* run : record.RunsChanging(name)) {
            if (numbers.count(run->number)) taken = true;
            else file.remaining.push_back(run->number);
        }
        if (taken) plan.files.push_back(std::move(file));
    }
    return plan;
}

// Why the uninstall cannot go on, naming the file and how to go on; "" when
// it can. `drift` holds each file that is not what the record says.
std::string RefusalOf(const UninstallPlan& plan, const std::vector<DriftLine>& drift) {
    std::vector<std::string> names;
    for (const InstalledRun& run : plan.runs) names.push_back(Label(run));
    // A drifted file outside the plan does not stop the uninstall. Of several inside it, the first
    // in plan order is the one named.
    for (const UninstallPlan::File& file : plan.files)
        for (const DriftLine& line : drift)
            if (line.file == file.file)
                return "Taking out " + platform::Listed(names) + " would rebuild " + file.file +
                       ", so nothing was changed: " + line.text;
    return {};
}

// The set sorts and merges the numbers, so 3, 1, 3 becomes {1, 3}. The first number the record
// lacks throws, which lets callers use record.Run() on the result without a null check.
std::set<int> NumbersOf(const Record& record, const std::vector<int>& numbers) {
    std::set<int> known;
    for (int number : numbers) {
        if (!record.Run(number))
            throw UnknownRun("#" + std::to_string(number) + " is not in the record of what is installed", true);
        known.insert(number);
    }
    return known;
}

}  // namespace

// Tries each word as a number first, then as a package file name, then as a title. The first word
// that fails ends the call with an exception, so a partial answer is never returned.
std::vector<int> RunsNamed(const InstalledList& list, const std::vector<std::string>& which) {
    std::set<int> named;
    for (const std::string& word : which) {
        // "#4" and "4" mean the same run.
        std::string digits = word.starts_with("#") ? word.substr(1) : word;
        int number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The whole word must be a number: for "2024 cars" the parse stops after four characters,
        // so it is looked up as a name. A number too large for an int sets `error` and is looked
        // up as a name as well.
        if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) {
            // A numeric word is settled here and never compared with names: "2024" does not find a
            // run titled 2024.
            const bool there = std::any_of(list.runs.begin(), list.runs.end(),
                                           [&](const InstalledRun& run) { return run.number == number; });
            if (!there) {
                std::string numbers;
                for (const InstalledRun& run : list.runs) numbers += (numbers.empty() ? "" : ", ") + std::to_string(run.number);
                throw UnknownRun("#" + std::to_string(number) + " is not in the list of what is installed" +
                                     (numbers.empty() ? std::string(" (nothing is)") : " (" + numbers + ")"),
                                 true);
            }
            named.insert(number);
            continue;
        }
        std::vector<const InstalledRun*> byFile, byTitle;
        for (const InstalledRun& run : list.runs) {
            if (platform::EqualIgnoringAsciiCase(run.file, word)) byFile.push_back(&run);
            if (run.title == word) byTitle.push_back(&run);
        }
        // File names win over titles: once one matches, titles are not considered, even if the
        // word is also another run's title. Titles must match in case, file names need not.
        const std::vector<const InstalledRun*>& found = byFile.empty() ? byTitle : byFile;
        if (found.empty())
            throw UnknownRun("\"" + word + "\" is not installed: no recorded run has that number, file name or title "
                             "(gp4mod installed lists them)",
                             false);
        // Reached for example when one package file was installed twice; only the number then
        // tells the runs apart.
        if (found.size() > 1) {
            std::vector<std::string> names;
            for (const InstalledRun* run : found) names.push_back(Label(*run));
            throw UnknownRun("\"" + word + "\" names " + platform::Listed(names) + "; name one of them by its number", true);
        }
        named.insert(found.front()->number);
    }
    return {named.begin(), named.end()};
}

std::string UninstallPlan::Question() const {
    std::vector<std::string> names;
    for (const InstalledRun& run : runs) names.push_back(Label(run));
    std::vector<std::string> rebuilt, shipped, inPlace;
    // Puts each file in exactly one group, with `inPlace` asked first, since such a file has
    // `rebuilt` false and would otherwise count as going back to its starting point. An empty
    // group adds no sentence.
    for (const File& file : files) (file.inPlace ? inPlace : file.rebuilt ? rebuilt : shipped).push_back(file.file);
    std::string text = "Take out " + platform::Listed(names) + "?";
    if (!rebuilt.empty()) text += "\nRebuilt from its starting point with the runs that remain: " + platform::Listed(rebuilt) + ".";
    if (!shipped.empty()) text += "\nBack to its starting point, as no run that remains changes it: " + platform::Listed(shipped) + ".";
    if (!inPlace.empty())
        text += "\nWritten back in place where the settings wrote, as the runs that remain leave it: " +
                platform::Listed(inPlace) + ".";
    return text;
}

// The drift comes from the caller's `list`, while the runs and files come from the record read
// here. No lock is taken, so the answer can be out of date by the time Uninstall runs, which works
// it out again.
UninstallPlan PlanUninstall(const GameFolder& folder, const InstalledList& list, const std::vector<int>& numbers) {
    if (list.state == InstalledList::State::Unreadable) throw UninstallRefused(list.problem);
    const RecordRead read = ReadRecordOf(folder);
    // Asked before looking for a record, so that an untrusted one is reported as such and not as
    // nothing installed.
    if (!read.Trusted()) throw UninstallRefused(UntrustedText(read.problem));
    if (!read.record) throw UnknownRun("nothing is installed in " + platform::Utf8FromPath(folder.Path()) + " by these tools", false);
    const UninstallPlan plan = PlanFrom(folder, *read.record, list, NumbersOf(*read.record, numbers));
    if (const std::string refusal = RefusalOf(plan, list.drift); !refusal.empty()) throw UninstallRefused(refusal);
    return plan;
}

UninstallPlan Uninstall(const GameFolder& folder, const std::vector<int>& numbers, installer::ProgressSink& progress,
                        platform::MessageSink& messages, const platform::CommitWatch& watch) {
    // The files to lock with the record, as it is before the lock.
    std::vector<GameFile> files = {RecordFileOf(folder)};
    // The record is needed to know which files to lock, but can only be relied on once they are
    // locked. This first read therefore supplies names alone. The kept originals are locked too.
    if (const RecordRead before = ReadRecordOf(folder); before.record) {
        for (const FileRecord& file : before.record->files) {
            const GameFile game = folder.File(file.file);
            files.push_back(game);
            files.push_back(OriginalFileOf(folder, game));
        }
        for (const std::string& file : PlainFilesOf(*before.record)) files.push_back(folder.File(file));
    }
    auto locks = LockGameFiles(folder, files, "uninstalling", messages);
    // Another run may have written the record between the first read and the lock; from here on
    // only this reading counts.
    RecordRead read = ReadRecordOf(folder);
    if (!read.Trusted()) throw UninstallRefused(UntrustedText(read.problem));
    if (!read.record) throw UnknownRun("nothing is installed in " + platform::Utf8FromPath(folder.Path()) + " by these tools", false);
    Record record = *read.record;
    // The locks were chosen from the earlier reading. An archive that only the new one lists would
    // be changed without being locked, so the run stops here.
    for (const FileRecord& file : record.files)
        if (std::none_of(files.begin(), files.end(), [&](const GameFile& f) { return f.path == folder.File(file.file).path; }))
            throw UninstallRefused("The record changed while the uninstall began; nothing was changed. Run it again.");
    if (LockStore(folder, locks, messages)) TidyStore(folder, record, messages);

    const std::set<int> named = NumbersOf(record, numbers);
    const InstalledList list = ListOf(folder, read);
    // Covers settings runs and packages together, so drift in any planned file refuses the
    // uninstall before either commit. It is also what the caller gets back.
    const UninstallPlan whole = PlanFrom(folder, record, list, named);
    if (const std::string refusal = RefusalOf(whole, list.drift); !refusal.empty()) throw UninstallRefused(refusal);

    // Settings runs first: their bytes go back in place, with the record.
    std::set<int> settings, taken;
    // The two kinds are undone differently: settings runs by writing bytes back in place, the
    // others by replaying archives. NumbersOf has made sure that Run() finds each number.
    for (int number : named) (record.Run(number)->kind == RunKind::Settings ? settings : taken).insert(number);
    if (!settings.empty()) {
        platform::InPlaceWrites writes;
        // Fills `writes` with the bytes to put back and returns the record without the settings
        // runs. That record is the commit point of the in-place writes, so files and record change
        // together.
        Record without = TakeOutSettingsRuns(folder, record, settings, writes);
        const platform::CommitPoint commit{RecordPathIn(folder), RecordText(without)};
        platform::WriteAllOrNothing(*locks.Owned().front(), writes, &commit);
        // What follows must start from the record just written, or the second commit would bring
        // the settings runs back into it.
        record = std::move(without);
    }
    // Only settings runs were named: no archive has to be rebuilt, so the meter ends with nothing
    // to count.
    if (taken.empty()) {
        progress.SetMaximum(0);
        progress.Reset();
        return whole;
    }
    // Planned again for the packages alone, so that a file only the settings runs changed, already
    // written back, is not touched a second time.
    UninstallPlan plan = PlanFrom(folder, record, list, taken);

    // What remains, with the pairs each rebuilt archive gets from it, read
    // from the store, whose every content is checked first.
    Record after = record;
    // From here `record` tells what was installed and `after` what will be. Both are needed:
    // starting points are read from the first, the second is edited and written.
    std::erase_if(after.runs, [&](const RecordedRun& run) { return taken.count(run.number) > 0; });
    std::map<std::string, std::vector<installer::EntryPair>> pairs;
    // Contents already read back, by pack and offset. Entries can share one stored content, which
    // is then checked once, here or when packs are rewritten below.
    std::set<std::pair<std::string, std::uint64_t>> checked;
    std::int64_t total = 0;
    for (const UninstallPlan::File& file : plan.files) {
        if (!file.rebuilt) continue;
        std::vector<installer::EntryPair>& laid = pairs[file.file];
        // Pairs are collected in the order of the runs, which is the order the replay lays them
        // in.
        for (const RecordedRun* run : after.RunsChanging(file.file))
            for (const RecordedEntry& entry : run->ChangeOf(file.file)->entries) {
                if (checked.insert({entry.stored.pack, entry.stored.at}).second)
                    if (const std::string problem = StoredProblem(folder, entry.stored); !problem.empty())
                        throw UninstallRefused("The store's copy of " + platform::AnsiToUtf8Escaped(entry.source) +
                                               " (" + RunLabel(*run) + ") cannot be read back: " + problem +
                                               "; nothing was changed. " + WhatToDo(folder, file.file));
                installer::EntryPair pair;
                pair.entryName = wad::MakeNameField(entry.name);
                pair.sourceText = entry.source;
                pair.source = StoreFile(folder, entry.stored.pack);
                pair.storedSize = static_cast<std::uint32_t>(entry.stored.print.size);
                pair.storedAt = entry.stored.at;
                laid.push_back(std::move(pair));
            }
        auto start = platform::BinaryFile::OpenRead(StartPath(folder, *record.File(file.file)));
        // Two steps for each entry laid over, besides the count from the starting point's
        // directory: a count of 100 with 3 laid entries adds 106.
        total += wad::ReadCheckedDirectory(start) + 2 * static_cast<std::int64_t>(laid.size());
    }

    // Contents no remaining run needs go from the store: a pack that holds
    // any of them is written anew with the contents still needed.
    std::set<std::pair<std::string, std::uint64_t>> needed;
    for (const RecordedRun& run : after.runs)
        for (const RecordedChange& change : run.changes)
            for (const RecordedEntry& entry : change.entries) needed.insert({entry.stored.pack, entry.stored.at});
    // Packs that lose at least one content. If a pack holds contents at 0 and 500 and only the one
    // at 500 is still needed, the pack is listed here and that content moves to a new pack.
    std::set<std::string> thinned;
    for (const RecordedRun& run : record.runs)
        for (const RecordedChange& change : run.changes)
            for (const RecordedEntry& entry : change.entries)
                if (!needed.count({entry.stored.pack, entry.stored.at})) thinned.insert(entry.stored.pack);
    struct Moved {
        StoredContent from;
        std::uint64_t at;
    };
    std::vector<Moved> moved;
    std::map<std::pair<std::string, std::uint64_t>, std::uint64_t> movedAt;
    std::string newPack;
    std::uint64_t newSize = 0;
    for (RecordedRun& run : after.runs)
        for (RecordedChange& change : run.changes)
            for (RecordedEntry& entry : change.entries) {
                if (!thinned.count(entry.stored.pack)) continue;
                const auto key = std::make_pair(entry.stored.pack, entry.stored.at);
                // Offers the current end of the new pack as the offset, which is taken only when
                // the content is new. Contents of 300 and 200 bytes land at 0 and 300; another
                // entry with the first content gets 0 again.
                auto [known, fresh] = movedAt.try_emplace(key, newSize);
                if (fresh) {
                    // Named only once something moves. When the thinned packs hold nothing that is
                    // still needed, no new pack is written and `after` just stops naming them.
                    if (newPack.empty()) newPack = NewStoreName(folder, after, ".pack");
                    if (checked.insert(key).second)
                        if (const std::string problem = StoredProblem(folder, entry.stored); !problem.empty())
                            throw UninstallRefused("The store's copy of " + platform::AnsiToUtf8Escaped(entry.source) +
                                                   " (" + RunLabel(run) + ") cannot be read back: " + problem +
                                                   "; nothing was changed");
                    // Must come before the entry is redirected below, as `from` has to keep the
                    // old pack and offset to copy from.
                    moved.push_back({entry.stored, newSize});
                    newSize += entry.stored.print.size;
                }
                // The pairs gathered above keep the old pack's path and offset, so the archives
                // are still rebuilt from the old packs; only the record points to the new one.
                entry.stored.pack = newPack;
                entry.stored.at = known->second;
            }

    // The meter counts in 32 bits, so a larger total is capped.
    progress.SetMaximum(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));
    std::vector<platform::CommitFile> changing;
    for (const UninstallPlan::File& file : plan.files) {
        const GameFile game = folder.File(file.file);
        changing.push_back({game.path, game.backup});
    }
    platform::FileCommit commit(locks, changing, watch);
    if (!moved.empty())
        commit.Stage({StoreFile(folder, newPack), {}}, [&](platform::BinaryFile& out) {
            // Copies in the order the offsets were handed out, with no gaps, so each content lands
            // where the record says it is. Reordering `moved` would break that.
            for (const Moved& content : moved) {
                auto in = platform::BinaryFile::OpenRead(StoreFile(folder, content.from.pack));
                platform::CopyBytes(in, content.from.at, content.from.print.size, out);
            }
        });
    for (const UninstallPlan::File& file : plan.files) {
        const GameFile game = folder.File(file.file);
        const fs::path start = StartPath(folder, *record.File(file.file));
        if (!file.rebuilt) {
            // The starting point itself, in a file of its own: the game's
            // runs write into their files in place.
            commit.StageCopy({game.path, game.backup}, start, false);
            // A starting point the player chose stays the file's.
            FileRecord& known = *after.File(file.file);
            if (IsKeptStart(known)) {
                // The file becomes a copy of its starting point, so the recorded fingerprint
                // serves for it without reading the file again.
                known.now = known.startPrint;
                known.backup.reset();
                known.backupRuns.clear();
            } else {
                // The file is back at its usual starting point and no run changes it, so the
                // record has nothing left to say about it. The erase can move the other records,
                // so `known` must not be used after it.
                std::erase_if(after.files, [&](const FileRecord& f) { return f.file == file.file; });
            }
            continue;
        }
        commit.Stage({game.path, game.backup}, [&](platform::BinaryFile& out) {
            auto base = platform::BinaryFile::OpenRead(start);
            installer::WriteRebuiltArchive(base, pairs[file.file], out, progress);
            base.Close();
            // What the settings runs after the packages wrote into the entries.
            LaySettingsRanges(after, file.file, out);
        });
        FileRecord& known = *after.File(file.file);
        // Taken from the staged file, because game.path still holds the old archive until the
        // commit. It has to follow Stage, which includes the settings ranges laid in last.
        known.now = FingerprintOf(platform::TemporaryPathFor(game.path));
        // The backup holds the runs taken out, which the record no longer has.
        known.backup.reset();
        known.backupRuns.clear();
    }
    // Staged after the last edit to `after`; a change made to it later would not reach the disk.
    StageRecord(commit, folder, after);
    commit.Commit();
    // Waits for the commit: until then the record on disk still names the old packs, and the
    // rebuild reads from them.
    TidyStore(folder, after, messages, false);
    progress.Reset();
    return whole;
}

// Leaves the game file itself unwritten and changes what the record says about it. A file with a
// starting point gets a new one in the store; a file patched in place is simply forgotten.
std::vector<InstalledRun> AcceptAsStart(const GameFolder& folder, const std::string& name,
                                        platform::MessageSink& messages) {
    const GameFile game = folder.File(name);
    auto locks = LockGameFiles(folder, {RecordFileOf(folder), game}, "recording a file as it is", messages);
    const RecordRead read = ReadRecordOf(folder);
    if (!read.Trusted()) throw UninstallRefused(UntrustedText(read.problem));
    // Without a record an empty one stands in, which knows no file, so the call ends in UnknownRun
    // below.
    Record record = read.record.value_or(Record{});
    FileRecord* known = record.File(name);
    const bool patched = IsPlainFile(record, name);
    if (!known && !patched)
        throw UnknownRun("\"" + name + "\" is none of the files the record of what is installed knows" +
                             std::string(record.runs.empty() ? "" : " (gp4mod installed lists them)"),
                         false);
    if (!platform::FileExists(game.path))
        throw platform::FileError(game.path, "is not there, so it cannot be recorded as it is; nothing was changed");
    if (patched) {
        // A file settings runs patched in place has no copy to replay from:
        // the record forgets what they wrote in it, which stays.
        const InstalledList before = ListOf(folder, read, false);
        // Takes the changes out of `record`, so the list of runs as shown had to be made before
        // it. The runs it returns are matched to that list by number.
        const std::vector<RecordedRun> gone = ForgetFile(record, name);
        platform::FileCommit commit(locks);
        StageRecord(commit, folder, record);
        commit.Commit();
        std::vector<InstalledRun> left;
        for (const RecordedRun& run : gone)
            for (const InstalledRun& shown : before.runs)
                if (shown.number == run.number) left.push_back(shown);
        return left;
    }
    LockStore(folder, locks, messages, true);
    TidyStore(folder, record, messages);

    const InstalledList before = ListOf(folder, read);
    const std::string startName = NewStoreName(folder, record, ".start");
    const fs::path start = StoreFile(folder, startName);
    platform::FileCommit commit(locks);
    commit.StageCopy({start, {}}, game.path, false);
    // The print and time come from the staged copy, as the store file has no final name before the
    // commit. Renaming it into place keeps its modification time.
    const fs::path staged = platform::TemporaryPathFor(start);
    // Looked up afresh, since a pointer into the record's files does not outlast a change to that
    // list.
    known = record.File(name);
    known->start = std::string(kStoreFolderName) + "/" + startName;
    known->startPrint = FingerprintOf(staged);
    known->startModified = platform::LookAt(staged).modified;
    // The current state and the starting point are now the same bytes, so the file no longer
    // counts as changed outside the record.
    known->now = known->startPrint;
    known->changedAfter.reset();
    known->backup.reset();
    known->backupRuns.clear();
    std::vector<InstalledRun> left;
    // Drops this file's changes from each run and then the runs left with none. If run 2 changed
    // cars.wad and tracks.wad and run 5 only cars.wad, accepting cars.wad keeps run 2 for
    // tracks.wad and returns run 5.
    for (auto run = record.runs.begin(); run != record.runs.end();) {
        std::erase_if(run->changes, [&](const RecordedChange& change) { return change.file == name; });
        if (!run->changes.empty()) {
            ++run;
            continue;
        }
        for (const InstalledRun& shown : before.runs)
            if (shown.number == run->number) left.push_back(shown);
        // Erasing yields the next run, so the iterator is stepped by hand only for runs that stay.
        run = record.runs.erase(run);
    }
    StageRecord(commit, folder, record);
    commit.Commit();
    TidyStore(folder, record, messages, false);
    return left;
}

}  // namespace game
