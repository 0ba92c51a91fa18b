#include "game/settings_run.h"

#include "game/game_folder.h"
#include "game/game_lock.h"
#include "game/record.h"
#include "game/record_run.h"
#include "game/settings_ranges.h"
#include "patcher/car_archive_tyres.h"
#include "patcher/exe_patch_map.h"
#include "patcher/save_checksum_check.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_commit.h"
#include "platform/file_look.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/rollback_journal.h"

#include "wad/name_field.h"

#include <algorithm>
#include <vector>

namespace game {

namespace {

namespace fs = std::filesystem;

// Messages kept while the game folder is locked, shown once it is free
// again: a message box may stay open for long.
struct HeldMessages : platform::MessageSink {
    struct Held {
        std::string text;
        bool recovery;
    };
    std::vector<Held> held;

    void Show(const std::string& text) override { held.push_back({text, false}); }
    void ShowRecovery(const std::string& text) override { held.push_back({text, true}); }
    void ShowTo(platform::MessageSink& messages) const {
        for (const Held& h : held) h.recovery ? messages.ShowRecovery(h.text) : messages.Show(h.text);
    }
};

// The title of a settings run: the names of the files applied, without
// their folders.
std::string TitleOf(const std::vector<std::string>& applied) {
    std::string title;
    for (const std::string& file : applied) {
        const std::size_t cut = file.find_last_of("\\/");
        title += (title.empty() ? "" : ", ") + (cut == std::string::npos ? file : file.substr(cut + 1));
    }
    return title;
}

bool SameFile(const fs::path& a, const fs::path& b) { return platform::LookAt(a).SameFile(platform::LookAt(b)); }

// The run as the record keeps it: every range it writes, with what the
// range holds now. Ranges in cars.wad count from its collision mesh's
// data; the save's checksum is no range of its own, as every uninstall
// renews it.
RecordedRun RunOf(const GameFolder& folder, const platform::InPlaceWrites& writes, const std::string& title) {
    RecordedRun run;
    run.kind = RunKind::Settings;
    run.when = NowUtc();
    run.title = title;
    run.file = title;
    const fs::path cars = folder.File("cars.wad").path;
    const fs::path save = folder.File(kSaveFileName).path;
    for (const platform::ChangedFile& changed : writes.Ranges()) {
        RecordedChange change;
        // Every file the run writes lies in the game folder itself.
        change.file = platform::Utf8FromPath(changed.path.filename());
        auto file = platform::BinaryFile::OpenRead(changed.path);
        std::uint64_t base = 0, end = file.Length();
        if (SameFile(changed.path, cars)) {
            const auto mesh = patcher::FindCollisionMesh(file);
            if (!mesh) throw platform::FileError(changed.path, "lost its collision mesh while the run was planned");
            change.entry = wad::LowerCasedName(mesh->entryName);
            base = mesh->offset;
            end = base + mesh->size;
        } else if (SameFile(changed.path, save)) {
            end -= patcher::kSaveChecksumSize;
        }
        for (const platform::ChangedRange& range : changed.ranges) {
            const std::uint64_t from = std::max(range.offset, base);
            const std::uint64_t to = std::min(range.offset + range.after.size(), end);
            if (from >= to) continue;
            WrittenRange written;
            written.at = from - base;
            written.after.assign(range.after.begin() + static_cast<std::ptrdiff_t>(from - range.offset),
                                 range.after.begin() + static_cast<std::ptrdiff_t>(to - range.offset));
            written.before.resize(written.after.size());
            file.Seek(from);
            file.ReadExact(written.before.data(), written.before.size());
            change.ranges.push_back(std::move(written));
        }
        if (!change.ranges.empty()) run.changes.push_back(std::move(change));
    }
    return run;
}

// The record with the run added: cars.wad, when the run writes it, known
// to the record with its starting point (kept as cars.wad.orig, made now
// when there is none) and its fingerprint once the run is made; what the
// record finds of it (changed outside the record) is said, as an install
// says it.
Record Recorded(const GameFolder& folder, Record record, RecordedRun run, const platform::InPlaceWrites& writes,
                platform::FolderLocks& locks, platform::MessageSink& messages) {
    for (const RecordedChange& change : run.changes) {
        const GameFile game = folder.File(change.file);
        if (change.entry.empty()) {
            if (record.File(change.file))
                throw platform::FileError(game.path, "is an archive the record of what is installed knows, not a "
                                                     "game file to patch; nothing was written");
            continue;
        }
        std::vector<std::string> notes;
        const PrintsAround prints = FingerprintsAround(game.path, writes);
        const ArchiveStart start = StartOf(folder, record, game, prints.before, false, notes);
        for (const std::string& note : notes) messages.ShowRecovery(note);
        if (start.original != ArchiveStart::Original::There) {
            // The starting point is made before the run writes in place,
            // and never shares the archive's bytes.
            const bool own = start.original == ArchiveStart::Original::MakeOwnCopy;
            platform::FileCommit commit(locks);
            commit.StageCopy({start.originalFile.path, {}}, own ? start.originalFile.path : game.path, false);
            commit.Commit();
            record.File(start.name)->startModified = platform::LookAt(start.originalFile.path).modified;
        }
        record.File(start.name)->now = prints.after;
    }
    if (run.changes.empty()) return record;
    run.number = record.nextNumber++;
    record.runs.push_back(std::move(run));
    return record;
}

// Steps 1 to 6 of the patch run, under the game folder's lock: every write
// is planned first, then all of them are made or none, together with the
// run's place in the record.
void PatchGameFiles(const std::string& pathBoxText, const patcher::TeamSettings& settings, const std::string& title,
                    platform::MessageSink& messages) {
    GameFile exe;
    const GameFolder folder = GameFolder::Holding(pathBoxText, exe);
    const GameFile cars = folder.File("cars.wad");
    // Every file the run writes lies in the executable's folder: one lock.
    auto locks = LockGameFiles(folder,
                               {exe, cars, folder.File(kSaveFileName), folder.File("GP4.exe"), RecordFileOf(folder),
                                OriginalFileOf(folder, cars)},
                               "applying team settings", messages);
    const platform::FolderLock& lock = *locks.Owned().front();
    const platform::InPlaceWrites writes =
        patcher::PlanSettingsRun(exe.path, patcher::GameFolderOf(pathBoxText), settings, messages);
    const RecordRead read = ReadRecordOf(folder);
    if (!read.Trusted()) {
        messages.ShowRecovery("The settings are not recorded: " + UntrustedText(read.problem));
        platform::WriteAllOrNothing(lock, writes);
        return;
    }
    const Record record =
        Recorded(folder, read.record.value_or(Record{}), RunOf(folder, writes, title), writes, locks, messages);
    const platform::CommitPoint commit{RecordPathIn(folder), RecordText(record)};
    platform::WriteAllOrNothing(lock, writes, &commit);
}

}  // namespace

void ApplyTeamSettings(const std::string& pathBoxText, const std::string& settingsBoxText,
                       const patcher::TeamSettings& settings, platform::MessageSink& messages,
                       const std::vector<std::string>& applied) {
    // A path box that names no file ends the run before anything, the lock
    // file included, is made.
    platform::BinaryFile::OpenReadWrite(platform::ResolveWindowsPath(pathBoxText)).Close();
    HeldMessages held;
    try {
        PatchGameFiles(pathBoxText, settings, TitleOf(applied.empty() ? std::vector{settingsBoxText} : applied), held);
    } catch (...) {
        held.ShowTo(messages);
        throw;
    }
    held.ShowTo(messages);
    messages.Show("Datas from " + settingsBoxText + " have been successfully installed.");
}

patcher::SaveChecksumValue FixSaveChecksum(std::string_view saveText, platform::MessageSink& messages) {
    // Named in messages as the player named it.
    const auto save = platform::PathFromUtf8(saveText);
    patcher::RequireSaveToFix(save);
    GameFile file;
    const GameFolder folder = GameFolder::Holding(saveText, file);
    const auto locks = LockGameFiles(folder, {file}, "renewing a save's checksum", messages);
    return patcher::FixSaveChecksum(save);
}

}  // namespace game
