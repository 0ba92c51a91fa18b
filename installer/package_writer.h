#pragma once

// Writing a package file (*.wii) in the layout LoadPackage reads, for
// modders who make packages.

#include "installer/package_file.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// A text that the package file cannot hold as given, or an archive name
// that would lead out of the game folder. Nothing has been written.
class RefusedPackageText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts of a package are ANSI text, as the game reads them.
struct PackagePair {
    std::string source;  // relative to the package's folder, or absolute
    std::string entry;   // the entry's name inside the archive
};

// A target of `archiveName` with `pairs`, each text checked to fit its
// 128-byte field (127 bytes and a NUL). Throws RefusedPackageText for a
// text that does not fit or holds a NUL, an empty archive, source or entry
// name, and an archive name that would leave the game folder.
std::unique_ptr<PackageTarget> MakePackageTarget(std::string_view archiveName, const std::vector<PackagePair>& pairs);

// The bytes of `model` as a package file. Throws RefusedPackageText for a
// title or author with a NUL in it or a command that does not fit its field.
std::vector<std::uint8_t> PackageBytes(const PackageFile& model);

}  // namespace installer
