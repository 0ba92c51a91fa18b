#pragma once

// What a file plainly is, told from its first bytes and its name, so that a
// settings run writes only into the game's own files: an executable or a
// save that is plainly something else is refused before anything is
// written, with what it is instead. Only what no game file can be is
// refused.

#include "platform/binary_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace patcher {

// True for a Windows executable: an MZ header whose PE signature lies
// inside the file.
bool IsWindowsExecutable(platform::BinaryFile& file);

// The entry count of a WAD archive whose directory fits the file: at least
// one entry, every name field with its NUL, every entry's data after the
// directory and inside the file, the first data right after the directory
// and the last up to the file's end. Nothing for any other file.
std::optional<std::uint32_t> WadArchiveEntries(platform::BinaryFile& file);

// ".bak", ".orig" or ".new" when `path` names a copy that a tool keeps
// beside a file (its name ends so, in any case); empty otherwise.
std::string_view KeptCopyEnding(const std::filesystem::path& path);

// True when every byte is printable text (of the ANSI code page too), a
// line end or a tab: no binary value a game file holds is among them.
bool IsPlainText(std::span<const std::uint8_t> bytes);

// Refuses, with platform::FileError, a file that is to take the team
// settings' blocks or the tyre brand but is no Windows executable, or is a
// kept copy of one.
void RequireGameExecutable(platform::BinaryFile& exe);

// Refuses, with platform::FileError, a save that is plainly something else:
// a Windows executable, a WAD archive, or a kept copy.
void RequireGameSave(platform::BinaryFile& save);

}  // namespace patcher
