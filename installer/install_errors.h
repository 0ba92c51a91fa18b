#pragma once

// What stops an install before it changes anything, in the words the user
// sees.

#include <stdexcept>
#include <string>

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

// A source file of the package that cannot be opened when its length is
// taken: "Cannot open file" and its full path, then why, when it is there
// but the system refuses it ("access denied", "input/output error").
class CannotOpenFile : public std::runtime_error {
public:
    explicit CannotOpenFile(const std::string& fullPath, const std::string& reason = {})
        : std::runtime_error("Cannot open file " + fullPath + (reason.empty() ? std::string() : ": " + reason)) {}
};

// An archive name that would lead out of the game folder. Nothing has been
// changed.
class RefusedArchiveName : public std::runtime_error {
public:
    explicit RefusedArchiveName(const std::string& archiveName)
        : std::runtime_error("The package names an archive outside the game folder, so it is not installed: " +
                             archiveName) {}
};

}  // namespace installer
