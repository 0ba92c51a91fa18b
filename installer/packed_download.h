#pragma once

// Mods are downloaded packed: a ZIP, 7-Zip or RAR archive, a compressed
// file, a self-extracting program. Given where a package file is expected,
// such a file is told by its first bytes, so that the player hears what it
// is rather than how it fails as a package.

#include <filesystem>
#include <optional>
#include <string>

namespace installer {

// What the file `file` is and what to do with it ("a ZIP archive, not a
// package file (*.wii); the package in it must be unpacked first"), when
// its first bytes are those of a packed download or a web page; none for
// any other file, and for one that cannot be read.
std::optional<std::string> PackedDownloadText(const std::filesystem::path& file);

}  // namespace installer
