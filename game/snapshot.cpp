#include "game/snapshot.h"

#include "installer/wad_archive.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/file_compare.h"
#include "platform/file_copy.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace game {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOriginalEnding = ".orig";

bool IsGameFile(std::string_view name) {
    return platform::EndsWithIgnoringAsciiCase(name, ".wad") || platform::EqualIgnoringAsciiCase(name, "GP4.exe") ||
           platform::EqualIgnoringAsciiCase(name, "f1gstate.sav");
}

// The regular files of `folder` whose names `keep` takes, in name order.
std::vector<fs::path> FilesOf(const fs::path& folder, bool (*keep)(std::string_view)) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) throw platform::FileError(folder, "cannot be read: " + platform::DescribeError(ec));
    for (; it != end; it.increment(ec)) {
        if (ec) throw platform::FileError(folder, "cannot be read: " + platform::DescribeError(ec));
        if (it->is_regular_file(ec) && keep(platform::Utf8FromPath(it->path().filename()))) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool IsKeptCopy(std::string_view name) {
    return platform::EndsWithIgnoringAsciiCase(name, kOriginalEnding) &&
           IsGameFile(name.substr(0, name.size() - kOriginalEnding.size()));
}

void PutRight(const platform::FolderLock& lock, const fs::path& file, platform::MessageSink& messages) {
    for (const auto& path : {file, OriginalPathOf(file)})
        for (const std::string& note : platform::RecoverInterruptedReplacement(lock, path)) messages.ShowRecovery(note);
}

// Replaces `target` with a copy of all of `source`.
void CopyInto(const fs::path& target, platform::BinaryFile& source) {
    platform::ReplaceFile(target, [&](platform::BinaryFile& out) { platform::CopyBytes(source, 0, source.Length(), out); });
}

}  // namespace

fs::path OriginalPathOf(const fs::path& file) {
    return platform::ResolveWindowsPath(platform::Utf8FromPath(file) + std::string(kOriginalEnding));
}

std::vector<fs::path> SnapshotFiles(const fs::path& folder) { return FilesOf(folder, IsGameFile); }

std::vector<fs::path> KeptFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& copy : FilesOf(folder, IsKeptCopy)) {
        const std::string name = platform::Utf8FromPath(copy.filename());
        files.push_back(platform::ResolveWindowsPath(platform::Utf8FromPath(folder) + "\\" +
                                                     name.substr(0, name.size() - kOriginalEnding.size())));
    }
    return files;
}

std::vector<SnapshotStep> TakeSnapshot(const platform::FolderLock& lock, platform::MessageSink& messages) {
    std::vector<SnapshotStep> steps;
    for (const auto& file : SnapshotFiles(lock.folder())) {
        PutRight(lock, file, messages);
        const fs::path original = OriginalPathOf(file);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(original, ec))) {
            steps.push_back({file, false});
            continue;
        }
        auto source = platform::BinaryFile::OpenRead(file);
        CopyInto(original, source);
        steps.push_back({file, true});
    }
    return steps;
}

bool RestoreOriginal(const platform::FolderLock& lock, const fs::path& file, platform::MessageSink& messages) {
    PutRight(lock, file, messages);
    const fs::path original = OriginalPathOf(file);
    if (!platform::FileExists(original))
        throw platform::FileError(file, "has no kept original to go back to (" + platform::Utf8FromPath(original) +
                                            " not found); gp4mod snapshot keeps one");
    auto kept = platform::BinaryFile::OpenRead(original);
    // A damaged copy of an archive would break the game.
    if (platform::EndsWithIgnoringAsciiCase(platform::Utf8FromPath(file.filename()), ".wad"))
        wad::ReadCheckedDirectory(kept);
    if (platform::FileExists(file)) {
        auto current = platform::BinaryFile::OpenRead(file);
        if (current.Length() == kept.Length() && platform::EqualBytes(current, 0, kept, 0, kept.Length())) return false;
    }
    CopyInto(file, kept);
    return true;
}

bool HasSnapshot(const fs::path& folder) { return !FilesOf(folder, IsKeptCopy).empty(); }

}  // namespace game
