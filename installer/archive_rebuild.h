#pragma once

// The install run: every archive that a package names is rebuilt with the
// package's files replacing entries of the same name or added at the end,
// and the archive as it was is kept beside it with ".bak" appended.

#include "installer/package_file.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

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

// An archive of the package is not in the game folder. Nothing has been
// changed; the installer shows the text and ends.
class MissingArchive : public std::runtime_error {
public:
    explicit MissingArchive(const std::string& archivePath)
        : std::runtime_error("The required file doesn't exist:\n" + archivePath) {}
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

// Checks every archive of the package (names, existence, directory size)
// before anything changes, sets the progress maximum, then rebuilds each
// target's archive in list order. Throws MissingArchive, RefusedArchiveName
// or DamagedArchive from the check; a failing rebuild leaves its archive as
// it was, and earlier targets rebuilt. `gameFolder` is UTF-8 text ending in
// "\"; the package's names are decoded from the code page onto it.
void InstallPackage(PackageFile& model, std::string_view gameFolder, ProgressSink& progress);

// Rebuilds one target's archive. The new archive is written beside the old
// one and renamed into place once complete; on any failure the archive and
// its backup are left exactly as they were.
void RebuildArchive(PackageTarget& target, std::string_view gameFolder, ProgressSink& progress);

}  // namespace installer
