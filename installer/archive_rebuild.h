#pragma once

// The install run: every archive that a package names is rebuilt with the
// package's files replacing entries of the same name or added at the end,
// and the archive as it was is kept beside it with ".bak" appended.

#include "installer/package_file.h"
#include "platform/message_sink.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The progress meter the run drives: the window's, or gp4mod's on a terminal.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetMaximum(std::int32_t maximum) = 0;
    virtual void Step() = 0;
    virtual void Reset() = 0;
};

// For a run that shows no progress.
class NoProgress : public ProgressSink {
public:
    void SetMaximum(std::int32_t) override {}
    void Step() override {}
    void Reset() override {}
};

// What the path of a missing archive or source follows in a message.
inline constexpr char kMissingFileText[] = "The required file doesn't exist:\n";

// An archive of the package is not in the game folder. Nothing has been
// changed; the installer shows the text and ends.
class MissingArchive : public std::runtime_error {
public:
    explicit MissingArchive(const std::string& archivePath)
        : std::runtime_error(kMissingFileText + archivePath), archivePath_(archivePath) {}

    // The archive's path text, as composed from the game folder.
    const std::string& ArchivePath() const { return archivePath_; }

private:
    std::string archivePath_;
};

// A source file of the package cannot be opened when its length is taken.
class CannotOpenFile : public std::runtime_error {
public:
    explicit CannotOpenFile(const std::string& fullPath) : std::runtime_error("Cannot open file " + fullPath) {}
};

// An archive name that would lead out of the game folder. Nothing has been
// changed.
class RefusedArchiveName : public std::runtime_error {
public:
    explicit RefusedArchiveName(const std::string& archiveName)
        : std::runtime_error("The package names an archive outside the game folder, so it is not installed: " +
                             archiveName) {}
};

// An archive failed after earlier archives of the package were rebuilt. The
// text is the failure's, which says that its archive is as it was, followed
// by the archives this run did change.
class PartlyInstalled : public std::runtime_error {
public:
    PartlyInstalled(const std::string& failure, const std::vector<std::string>& rebuilt);
};

// The path text of `target`'s archive: `gameFolder`, UTF-8 text ending in
// "\", followed by the archive name decoded from the code page.
std::string ArchivePathText(const PackageTarget& target, std::string_view gameFolder);

// Throws RefusedArchiveName when `target`'s archive name leads out of the
// game folder: a downloaded package must not reach any file outside it.
void CheckArchiveName(const PackageTarget& target);

// The length of the package's source file `source` (ANSI text, as the
// package holds it), which becomes the size of its entry; a relative path
// counts from `sourceFolder`, or from the working folder when that is
// empty. Throws CannotOpenFile, or a FileError for a file larger than an
// entry can be.
std::uint32_t SourceLength(std::string_view source, const std::filesystem::path& sourceFolder = {});

// Checks the package's archive names and that each archive exists, then
// takes the game folder's lock (platform::FolderBusy when another run holds
// it), puts right what an interrupted run left beside the archives (saying
// so through `messages`), and checks every archive's directory and every
// source file before anything changes. Then it sets the progress maximum
// and rebuilds each target's archive in list order. Throws MissingArchive,
// RefusedArchiveName, DamagedArchive or CannotOpenFile from the checks; a
// failing rebuild leaves its archive and backup as they were, and throws
// PartlyInstalled when earlier targets were rebuilt. `gameFolder` is UTF-8
// text ending in "\"; the package's names are decoded from the code page
// onto it; its relative source paths count from its source folder.
void InstallPackage(PackageFile& model, std::string_view gameFolder, ProgressSink& progress,
                    platform::MessageSink& messages);

// Rebuilds one target's archive, under the lock the caller holds. The new
// archive is written beside the old one and renamed into place once
// complete and on the disk; on any failure the archive and its backup are
// left exactly as they were, and the error names the archive. Relative
// source paths count from `sourceFolder` (empty: the working folder).
void RebuildArchive(PackageTarget& target, std::string_view gameFolder, const std::filesystem::path& sourceFolder,
                    ProgressSink& progress);

}  // namespace installer
