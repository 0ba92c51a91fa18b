#pragma once

// What the file system tells of the entry at a path without opening it for
// reading or following a link there: what it is, which file it is, how many
// names it has and how long it is. Two names of one file (hard links) give
// the same id: the inode on Linux, the file ID on Windows.

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

struct FileLook {
    enum class Kind { Missing, Regular, Folder, Link, Other };
    Kind kind = Kind::Missing;
    std::uint64_t id = 0;
    std::uint64_t links = 0;
    std::uint64_t size = 0;
    // When the file was last written, in microseconds since 1970: what
    // both systems tell alike of one file.
    std::int64_t modified = 0;

    bool IsRegular() const { return kind == Kind::Regular; }
    bool Exists() const { return kind != Kind::Missing; }
    // The same file as `other`, under this name or another.
    bool SameFile(const FileLook& other) const { return Exists() && other.Exists() && id == other.id; }
    // The same file as `other`, unchanged since: a number a deleted file
    // had can be given to a new one, its length and time not as well.
    bool SameUnchanged(const FileLook& other) const {
        return SameFile(other) && size == other.size && modified == other.modified;
    }
};

// What the entry is, as a message says it: "a file", "a folder", "a link",
// "no plain file (a pipe or a device)".
std::string WhatItIs(const FileLook& look);

// Throws FileError when the entry is there but cannot be looked at, or a
// folder on the way cannot be searched; a missing entry is Kind::Missing.
FileLook LookAt(const std::filesystem::path& path);

}  // namespace platform
