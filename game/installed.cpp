#include "game/installed.h"

#include "game/game_lock.h"
#include "game/record.h"
#include "game/record_run.h"
#include "game/settings_ranges.h"
#include "game/snapshot.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

namespace game {

namespace fs = std::filesystem;

namespace {

Overrider OverriderOf(const RecordedRun& run) { return {run.number, TitleText(run)}; }

// The last run of `record` that wrote each entry of each file: the one
// whose data is in the game, which overrode every earlier writer. Found in
// one walk, so that a long record is listed in time that grows with it.
using EntryOfFile = std::pair<std::string_view, std::string_view>;
std::map<EntryOfFile, const RecordedRun*> LastWriters(const Record& record) {
    std::map<EntryOfFile, const RecordedRun*> last;
    for (const RecordedRun& run : record.runs)
        for (const RecordedChange& change : run.changes)
            for (const RecordedEntry& entry : change.entries) last[{change.file, entry.name}] = &run;
    return last;
}

// For each range of each settings run, the latest later run among those
// that wrote every byte of it again (a package that replaced the entry it
// lies in writes all of the entry); null when some byte still holds what
// this run wrote. Found walking back from the last run, keeping for each
// entry the stretches later runs wrote, so that a long record of runs that
// write the same blocks is listed in time that grows with it.
using RangeKey = std::pair<const RecordedRun*, const WrittenRange*>;
std::map<RangeKey, const RecordedRun*> RangeOverriders(const Record& record) {
    struct Stretch {
        std::uint64_t end;
        const RecordedRun* by;  // the last settings run that wrote it
    };
    struct Written {
        std::map<std::uint64_t, Stretch> stretches;  // by where each begins, none overlapping another
        const RecordedRun* whole = nullptr;          // the last package that replaced the entry
    };
    std::map<EntryOfFile, Written> written;
    std::map<RangeKey, const RecordedRun*> overriders;
    const auto later = [](const RecordedRun* a, const RecordedRun* b) { return !a || (b && b->number > a->number) ? b : a; };
    for (auto run = record.runs.rbegin(); run != record.runs.rend(); ++run)
        for (const RecordedChange& change : run->changes) {
            if (run->kind == RunKind::Package) {
                for (const RecordedEntry& entry : change.entries) {
                    Written& w = written[{change.file, entry.name}];
                    if (!w.whole) w.whole = &*run;
                }
                continue;
            }
            Written& w = written[{change.file, change.entry}];
            for (const WrittenRange& range : change.ranges) {
                const std::uint64_t end = range.at + range.after.size();
                const RecordedRun* latest = nullptr;
                std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps;  // what no later settings run wrote
                std::uint64_t from = range.at;
                auto it = w.stretches.upper_bound(range.at);
                if (it != w.stretches.begin() && std::prev(it)->second.end > range.at) --it;
                for (; it != w.stretches.end() && it->first < end; ++it) {
                    if (it->first > from) gaps.push_back({from, it->first});
                    latest = later(latest, it->second.by);
                    from = std::max(from, it->second.end);
                }
                if (from < end) gaps.push_back({from, end});
                bool stands = false;
                if (!gaps.empty()) {
                    if (w.whole) {
                        latest = later(latest, w.whole);
                    } else {
                        stands = true;
                        for (const auto& [at, to] : gaps) w.stretches.emplace(at, Stretch{to, &*run});
                    }
                }
                overriders[{&*run, &range}] = stands ? nullptr : latest;
            }
        }
    return overriders;
}

}  // namespace

std::vector<DriftLine> DriftOf(const GameFolder& folder, const Record& record) {
    std::vector<DriftLine> lines;
    for (const FileRecord& file : record.files) {
        const std::string shown = Shown(folder, file.file);
        const GameFile game = folder.File(file.file);
        DriftLine line;
        line.file = file.file;
        std::string what;
        std::optional<int> since = file.changedAfter;
        if (!since) {
            const auto now = CurrentPrint(game.path);
            if (!now) what = shown + " is missing";
            else if (*now != file.now) since = LastRunChanging(record, file.file);
        }
        if (since) {
            const RecordedRun* run = *since > 0 ? record.Run(*since) : nullptr;
            if (run) line.since = OverriderOf(*run);
            what = run ? shown + " changed outside the record since " + RunLabel(*run) + " was installed"
                       : shown + " was not as its starting point " + Shown(folder, file.start) +
                             " holds it when the record began";
        }
        const std::string start = StartProblem(folder, file);
        if (what.empty() && start.empty()) continue;
        if (what.empty()) what = start;
        line.text = what + ". " + WhatToDo(folder, file.file);
        lines.push_back(std::move(line));
    }
    for (const std::string& file : PlainFilesOf(record)) {
        const std::string problem = PlainFileProblem(folder, record, file);
        if (problem.empty()) continue;
        DriftLine line;
        line.file = file;
        if (const RecordedRun* run = record.Run(LastRunChanging(record, file))) line.since = OverriderOf(*run);
        line.text = problem + ". " + WhatToDo(folder, file, false);
        lines.push_back(std::move(line));
    }
    return lines;
}

InstalledList ListOf(const GameFolder& folder, const RecordRead& read, bool lookAtFiles) {
    InstalledList list;
    list.recordPath = RecordPathIn(folder);
    if (!read.Trusted()) {
        list.state = InstalledList::State::Unreadable;
        list.problem = UntrustedText(read.problem);
        return list;
    }
    if (!read.record) return list;
    list.state = InstalledList::State::Read;
    const Record& record = *read.record;
    const auto lastWriters = LastWriters(record);
    const auto rangeOverriders = RangeOverriders(record);
    for (const RecordedRun& run : record.runs) {
        InstalledRun shown;
        shown.number = run.number;
        shown.kind = run.kind;
        shown.title = TitleText(run);
        shown.author = platform::AnsiToUtf8(run.author);
        shown.file = run.file;
        shown.when = run.when;
        std::size_t entries = 0, overridden = 0;
        for (const RecordedChange& change : run.changes) {
            InstalledChange item;
            item.file = change.file;
            for (const RecordedEntry& entry : change.entries) {
                InstalledEntry e;
                e.name = platform::AnsiToUtf8(entry.name);
                e.added = entry.added;
                e.source = platform::AnsiToUtf8(entry.source);
                if (const RecordedRun* latest = lastWriters.at({change.file, entry.name}); latest != &run)
                    e.overriddenBy = OverriderOf(*latest);
                ++entries;
                overridden += e.overriddenBy.has_value();
                item.entries.push_back(std::move(e));
            }
            for (const WrittenRange& range : change.ranges) {
                InstalledRange r;
                r.entry = platform::AnsiToUtf8(change.entry);
                r.at = range.at;
                r.length = range.after.size();
                if (const RecordedRun* by = rangeOverriders.at({&run, &range})) r.overriddenBy = OverriderOf(*by);
                ++entries;
                overridden += r.overriddenBy.has_value();
                item.ranges.push_back(std::move(r));
            }
            shown.changes.push_back(std::move(item));
        }
        shown.allOverridden = entries > 0 && overridden == entries;
        list.runs.push_back(std::move(shown));
    }
    if (lookAtFiles) list.drift = DriftOf(folder, record);
    return list;
}

InstalledList ReadInstalled(const GameFolder& folder, platform::MessageSink& messages, bool lookAtFiles) {
    // The files the record names and the game's own, to lock with it and
    // put right first.
    std::vector<GameFile> files = {RecordFileOf(folder)};
    const auto add = [&](const GameFile& file) {
        if (std::none_of(files.begin(), files.end(), [&](const GameFile& f) { return f.path == file.path; }))
            files.push_back(file);
    };
    RecordRead before = ReadRecordOf(folder);
    if (before.record)
        for (const FileRecord& file : before.record->files) add(folder.File(file.file));
    for (const fs::path& file : SnapshotFiles(folder.Path())) {
        const GameFile game = folder.File(platform::Utf8FromPath(file.filename()));
        add(game);
        add(OriginalFileOf(folder, game));
    }
    auto locks = LockGameFiles(folder, files, "reading what is installed", messages);
    const RecordRead read = ReadRecordAgain(folder, std::move(before));
    if (read.Trusted() && LockStore(folder, locks, messages))
        TidyStore(folder, read.record ? &*read.record : nullptr, messages);
    return ListOf(folder, read, lookAtFiles);
}

}  // namespace game
