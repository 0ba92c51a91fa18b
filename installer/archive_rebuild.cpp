#include "installer/archive_rebuild.h"

#include "installer/archive_entry.h"
#include "installer/contained_name.h"
#include "installer/pair_merge.h"
#include "installer/wad_archive.h"
#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/replace_file.h"
#include "platform/rollback_journal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace installer {

namespace {

std::filesystem::path ArchivePath(const PackageTarget& target, std::string_view gameFolder) {
    return platform::ResolveWindowsPath(ArchivePathText(target, gameFolder));
}

platform::BinaryFile OpenSource(std::string_view source, const std::filesystem::path& sourceFolder) {
    auto fullPath = platform::ExpandPath(SourcePath(source, sourceFolder));
    try {
        return platform::BinaryFile::OpenRead(fullPath);
    } catch (const platform::FileError&) {
        throw CannotOpenFile(platform::Utf8FromPath(fullPath));
    }
}

void MergePackageFiles(PackageTarget& target, ArchiveEntryList& entries, const std::filesystem::path& sourceFolder,
                       ProgressSink& progress) {
    // The model keeps its entry names as the archive stores them.
    for (std::uint32_t k = 0; k < target.fileCount; ++k) wad::LowerCaseName(target.EntryNameSlot(k));
    MergePairs(
        target, entries, target.entryCount, [&](std::uint32_t k) { return SourceLength(target.SourceName(k), sourceFolder); },
        [&](std::uint32_t, const MergedPair&) { progress.Step(); });
}

// Unchanged entries whose old data lies back to back are copied as one
// range: a packed archive then takes few copies instead of one per entry.
// A range is bounded, and each entry steps the meter once its data is
// written, so that the meter follows the copy.
class OldDataCopy {
public:
    OldDataCopy(platform::BinaryFile& old, platform::BinaryFile& out, ProgressSink& progress)
        : old_(old), out_(out), progress_(progress) {}

    void Add(std::uint64_t offset, std::uint64_t size) {
        // Data that does not go on where the range so far ends starts a new one.
        if (offset != offset_ + size_) Flush();
        if (size_ == 0) offset_ = offset;
        size_ += size;
        ++entries_;
        if (size_ >= kLargestRange) Flush();
    }

    void Flush() {
        if (size_ > 0) platform::CopyBytes(old_, offset_, size_, out_);
        size_ = 0;
        for (; entries_ > 0; --entries_) progress_.Step();
    }

private:
    static constexpr std::uint64_t kLargestRange = 8 << 20;

    platform::BinaryFile& old_;
    platform::BinaryFile& out_;
    ProgressSink& progress_;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
    std::uint32_t entries_ = 0;
};

}  // namespace

std::string ArchivePathText(const PackageTarget& target, std::string_view gameFolder) {
    return std::string(gameFolder) + platform::AnsiToUtf8(wad::FieldText(target.archiveName));
}

void CheckArchiveName(const PackageTarget& target) {
    const std::string_view name = wad::FieldText(target.archiveName);
    if (LeavesFolder(platform::AnsiToUtf8(name))) throw RefusedArchiveName(platform::AnsiToUtf8Escaped(name));
}

std::uint32_t SourceLength(std::string_view source, const std::filesystem::path& sourceFolder) {
    auto file = OpenSource(source, sourceFolder);
    std::uint64_t length = file.Length();
    if (length > UINT32_MAX) throw platform::FileError(file.path(), "is larger than the 4 GiB an archive entry can hold");
    return static_cast<std::uint32_t>(length);
}

PartlyInstalled::PartlyInstalled(const std::string& failure, const std::vector<std::string>& rebuilt)
    : std::runtime_error([&] {
          std::string text = failure + "\nArchives this run had already rebuilt (each keeps its old content as .bak):";
          for (const std::string& archive : rebuilt) text += "\n  " + archive;
          return text;
      }()) {}

void InstallPackage(PackageFile& model, std::string_view gameFolder, ProgressSink& progress,
                    platform::MessageSink& messages) {
    // A package without targets changes no file, not even the lock file.
    if (model.targets.empty()) {
        progress.SetMaximum(0);
        progress.Reset();
        return;
    }
    // A package that names what is not there ends the run before the folder
    // is locked.
    for (const PackageTarget& target : model.targets) {
        CheckArchiveName(target);
        if (!platform::FileExists(ArchivePath(target, gameFolder)))
            throw MissingArchive(ArchivePathText(target, gameFolder));
    }
    const auto lock = platform::FolderLock::Take(platform::ResolveWindowsPath(gameFolder), "installing a package");
    for (const std::string& note : platform::RecoverRollbackJournal(lock)) messages.ShowRecovery(note);
    for (const PackageTarget& target : model.targets)
        for (const std::string& note : platform::RecoverInterruptedReplacement(lock, ArchivePath(target, gameFolder)))
            messages.ShowRecovery(note);

    // Nothing changes until every archive and every source has been checked.
    std::int64_t total = 0;
    for (const PackageTarget& target : model.targets) {
        auto archive = platform::BinaryFile::OpenRead(ArchivePath(target, gameFolder));
        total += wad::ReadCheckedDirectory(archive) + 2 * std::int64_t{target.fileCount};
        for (std::uint32_t k = 0; k < target.fileCount; ++k) SourceLength(target.SourceName(k), model.sourceFolder);
    }
    // The meter's range is a signed 32-bit number.
    progress.SetMaximum(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));
    std::vector<std::string> rebuilt;
    for (PackageTarget& target : model.targets) {
        try {
            RebuildArchive(target, gameFolder, model.sourceFolder, progress);
        } catch (const std::exception& e) {
            if (rebuilt.empty()) throw;
            throw PartlyInstalled(e.what(), rebuilt);
        }
        rebuilt.push_back(platform::Utf8FromPath(ArchivePath(target, gameFolder)));
    }
    progress.Reset();
}

void RebuildArchive(PackageTarget& target, std::string_view gameFolder, const std::filesystem::path& sourceFolder,
                    ProgressSink& progress) {
    const auto archivePath = ArchivePath(target, gameFolder);
    const auto backupPath = platform::ResolveWindowsPath(ArchivePathText(target, gameFolder) + ".bak");
    platform::ReplaceFileKeepingBackup(archivePath, backupPath, [&](platform::BinaryFile& out) {
        auto old = platform::BinaryFile::OpenRead(archivePath);
        ArchiveEntryList entries;
        target.entryCount = ReadDirectory(old, entries);
        MergePackageFiles(target, entries, sourceFolder, progress);

        WriteDirectory(out, entries, target.entryCount);
        OldDataCopy oldData(old, out, progress);
        for (const ArchiveEntry& entry : entries) {
            if (!entry.replace) {
                oldData.Add(entry.offset, entry.size);
                continue;
            }
            oldData.Flush();
            auto source = OpenSource(wad::FieldText(entry.source), sourceFolder);
            platform::CopyBytes(source, 0, entry.size, out);
            progress.Step();
        }
        oldData.Flush();
        // Closed before the rename: Windows renames nothing over an open file.
        old.Close();
    });
}

}  // namespace installer
