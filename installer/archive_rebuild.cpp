#include "installer/archive_rebuild.h"

#include "installer/archive_entry.h"
#include "installer/contained_name.h"
#include "installer/wad_archive.h"
#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"

#include <algorithm>
#include <string>

namespace installer {

namespace {

std::string ArchivePathText(const PackageTarget& target, std::string_view gameFolder) {
    return std::string(gameFolder) + platform::AnsiToUtf8(FieldText(target.archiveName));
}

platform::BinaryFile OpenSource(std::string_view source) {
    auto fullPath = platform::ExpandPath(SourcePath(source));
    try {
        return platform::BinaryFile::OpenRead(fullPath);
    } catch (const platform::FileError&) {
        throw CannotOpenFile(platform::Utf8FromPath(fullPath));
    }
}

std::uint32_t SourceLength(std::string_view source) {
    auto file = OpenSource(source);
    std::uint64_t length = file.Length();
    if (length > UINT32_MAX) throw platform::FileError(file.path(), "is larger than the 4 GiB an archive entry can hold");
    return static_cast<std::uint32_t>(length);
}

// The first element from the head on whose name equals `name`; the
// sentinel's empty name takes part.
ArchiveEntry* FindEntry(ArchiveEntryList& entries, std::string_view name) {
    for (ArchiveEntry* entry = &entries.head(); entry; entry = entry->next.get())
        if (FieldText(entry->name) == name) return entry;
    return nullptr;
}

void MergePackageFiles(PackageTarget& target, ArchiveEntryList& entries, ProgressSink& progress) {
    for (std::uint32_t k = 0; k < target.fileCount; ++k) {
        LowerCaseName(target.EntryNameSlot(k));
        const std::string_view entryName = target.EntryName(k);
        const std::string_view source = target.SourceName(k);
        const std::uint32_t size = SourceLength(source);
        if (ArchiveEntry* found = FindEntry(entries, entryName)) {
            found->replace = 1;
            found->size = size;
            found->source = MakeNameField(source);
        } else {
            auto added = std::make_unique<ArchiveEntry>();
            added->name = MakeNameField(entryName);
            added->source = MakeNameField(source);
            added->size = size;
            added->replace = 1;
            entries.Append(std::move(added));
            ++target.entryCount;
        }
        progress.Step();
    }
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
        if (offset != offset_ + size_) Flush();
        if (size_ == 0) offset_ = offset;
        size_ += size;
        ++entries_;
        if (size_ >= kLargestRange) Flush();
    }

    void Flush() {
        if (size_ > 0) platform::CopyBytes(old_, offset_, size_, out_);
        offset_ += size_;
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

void InstallPackage(PackageFile& model, std::string_view gameFolder, ProgressSink& progress) {
    // Nothing changes until every archive has been found and checked.
    std::int64_t total = 0;
    for (const PackageTarget& target : model.targets) {
        const std::string_view name = FieldText(target.archiveName);
        // A downloaded package must not reach any file outside the game folder.
        if (LeavesFolder(platform::AnsiToUtf8(name))) throw RefusedArchiveName(platform::AnsiToUtf8Escaped(name));
        const std::string text = ArchivePathText(target, gameFolder);
        const auto path = platform::ResolveWindowsPath(text);
        if (!platform::FileExists(path)) throw MissingArchive(text);
        auto archive = platform::BinaryFile::OpenRead(path);
        total += ReadCheckedDirectory(archive) + 2 * std::int64_t{target.fileCount};
    }
    // The meter's range is a signed 32-bit number.
    progress.SetMaximum(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));
    for (PackageTarget& target : model.targets) RebuildArchive(target, gameFolder, progress);
    progress.Reset();
}

void RebuildArchive(PackageTarget& target, std::string_view gameFolder, ProgressSink& progress) {
    const std::string text = ArchivePathText(target, gameFolder);
    const auto archivePath = platform::ResolveWindowsPath(text);
    const auto backupPath = platform::ResolveWindowsPath(text + ".bak");

    auto old = platform::BinaryFile::OpenRead(archivePath);
    ArchiveEntryList entries;
    target.entryCount = ReadDirectory(old, entries);
    MergePackageFiles(target, entries, progress);

    platform::ReplacementFile replacement(archivePath);
    platform::BinaryFile& out = replacement.file();
    WriteDirectory(out, entries, target.entryCount);
    OldDataCopy oldData(old, out, progress);
    for (const ArchiveEntry& entry : entries) {
        if (!entry.replace) {
            oldData.Add(entry.offset, entry.size);
            continue;
        }
        oldData.Flush();
        auto source = OpenSource(FieldText(entry.source));
        platform::CopyBytes(source, 0, entry.size, out);
        progress.Step();
    }
    oldData.Flush();
    old.Close();
    replacement.CommitKeepingBackup(backupPath);
}

}  // namespace installer
