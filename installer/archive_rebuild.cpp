#include "installer/archive_rebuild.h"

#include "installer/archive_entry.h"
#include "installer/contained_name.h"
#include "installer/install_errors.h"
#include "installer/wad_archive.h"
#include "platform/code_page.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"

#include <string>
#include <system_error>

namespace installer {

namespace fs = std::filesystem;

namespace {

platform::BinaryFile OpenSource(const fs::path& source) {
    const std::string shown = platform::Utf8FromPath(source);
    std::error_code ec;
    const auto status = fs::status(source, ec);
    if (status.type() == fs::file_type::not_found || fs::is_directory(status)) throw CannotOpenFile(shown);
    // Opening a pipe waits for a writer, for good.
    if (!ec && !fs::is_regular_file(status))
        throw platform::FileError(source, "is not a regular file (a pipe or a device), so it is not read");
    try {
        return platform::BinaryFile::OpenRead(source);
    } catch (const platform::FileError& e) {
        throw CannotOpenFile(shown, e.problem());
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

std::uint32_t SourceLength(const fs::path& source) {
    auto file = OpenSource(source);
    std::uint64_t length = file.Length();
    if (length > UINT32_MAX) throw platform::FileError(file.path(), "is larger than the 4 GiB an archive entry can hold");
    return static_cast<std::uint32_t>(length);
}

void LowerEntryNames(PackageTarget& target) {
    for (std::uint32_t k = 0; k < target.fileCount; ++k) wad::LowerCaseName(target.EntryNameSlot(k));
}

std::uint32_t WriteRebuiltArchive(platform::BinaryFile& base, const std::vector<EntryPair>& pairs,
                                  platform::BinaryFile& out, ProgressSink& progress,
                                  const std::function<void(std::size_t k, std::uint32_t count)>& merged) {
    ArchiveEntryList entries;
    std::uint32_t count = ReadDirectory(base, entries);
    MergePairs(
        pairs, entries, count, [&](std::size_t k) { return SourceLength(pairs[k].source); },
        [&](std::size_t k, const MergedPair&) {
            progress.Step();
            if (merged) merged(k, count);
        });

    WriteDirectory(out, entries, count);
    OldDataCopy oldData(base, out, progress);
    for (const ArchiveEntry& entry : entries) {
        if (!entry.replace) {
            oldData.Add(entry.offset, entry.size);
            continue;
        }
        oldData.Flush();
        auto source = OpenSource(pairs[entry.pair].source);
        platform::CopyBytes(source, 0, entry.size, out);
        progress.Step();
    }
    oldData.Flush();
    return count;
}

}  // namespace installer
