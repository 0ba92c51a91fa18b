#pragma once

// What stops an install, each error's text as the user sees it.

#include <stdexcept>
#include <string>
#include <vector>

namespace installer {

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

}  // namespace installer
