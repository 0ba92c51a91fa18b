#pragma once

// A mod package file (*.wii): title, author, the archives to change with
// their pairs of source file and entry name, and a follow-up command.

#include "wad/name_field.h"
#include "installer/sentinel_list.h"
#include "platform/file_error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

struct PackageTarget {
    wad::NameField archiveName{};
    // fileCount slots of 128 bytes each, as read from the file.
    std::vector<char> sourceNames;
    std::vector<char> entryNames;
    std::uint32_t fileCount = 0;
    // Entries of the rebuilt archive; set by the install run.
    std::uint32_t entryCount = 0;
    std::unique_ptr<PackageTarget> next;
    PackageTarget* prev = nullptr;

    std::span<char> EntryNameSlot(std::uint32_t k);
    std::string_view SourceName(std::uint32_t k) const;
    std::string_view EntryName(std::uint32_t k) const;
};

using PackageTargetList = SentinelList<PackageTarget>;

struct PackageFile {
    std::string title;
    std::string author;
    PackageTargetList targets;
    std::string command;
    // Where the package's relative source paths count from; empty: the
    // working folder.
    std::filesystem::path sourceFolder;
};

// A package file that ends before the fields its counts promise, or whose
// 128-byte field holds no NUL. The text names the file and the field.
class DamagedPackage : public platform::FileError {
public:
    using FileError::FileError;
};

// The title of the package file `file`.
std::string ReadPackageTitle(const std::filesystem::path& file);

// Fills the empty `model` from the package file `file`. On any error the
// model stays as it was.
void LoadPackage(const std::filesystem::path& file, PackageFile& model);

// Where the package's source file `source` (ANSI text, as the package holds
// it) is on this system; a relative path counts from `sourceFolder`, or
// from the working folder when that is empty.
std::filesystem::path SourcePath(std::string_view source, const std::filesystem::path& sourceFolder = {});

// True when the package's source file `source` exists.
bool SourceExists(std::string_view source, const std::filesystem::path& sourceFolder = {});

// The first source path of each target whose file does not exist, in target
// order, as the package holds it; relative paths count from the model's
// source folder.
std::vector<std::string> FindMissingSources(const PackageFile& model);

// Unlinks and frees every target, from the last back to the sentinel.
void ReleaseTargets(PackageFile& model);

}  // namespace installer
