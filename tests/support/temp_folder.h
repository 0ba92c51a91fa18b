#pragma once

// A fresh folder for one test, removed again afterwards, with helpers to lay
// files into it and read them back byte for byte.

#include "fixtures/bytes.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

using fixtures::Bytes;

class TempFolder {
public:
    TempFolder();
    // Below `base` instead of the system's folder for temporary files.
    explicit TempFolder(const std::filesystem::path& base);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

    // Writes `bytes` to `name` below the folder, making folders on the way.
    std::filesystem::path Write(std::string_view name, const Bytes& bytes) const;
    std::filesystem::path Write(std::string_view name, std::string_view text) const;

private:
    std::filesystem::path path_;
};

Bytes ReadAll(const std::filesystem::path& path);
Bytes ToBytes(std::string_view text);

// The names of the entries of a folder, sorted: what a run left behind. The
// lock file a run leaves in a folder it changed is left out.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

// Every file below `folder`, by its path relative to it, with its bytes: a
// folder read back whole, to show that a run changed nothing. The lock file
// runs leave, which means nothing, is left out as ListFolder leaves it out.
std::map<std::string, Bytes> ReadTree(const std::filesystem::path& folder);

// As ListFolder and ReadTree, for a test of another run than the record
// of installs: what that record keeps beside the game's files (the record,
// its store and each archive's NAME.orig) is left out as well; the record's
// own tests look at it.
std::vector<std::string> ListGameFolder(const std::filesystem::path& folder);
std::map<std::string, Bytes> ReadGameTree(const std::filesystem::path& folder);

// Runs the test body with the working folder set to `folder`, then goes back.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();

private:
    std::filesystem::path previous_;
};

}  // namespace test_support
