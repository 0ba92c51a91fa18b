#pragma once

// File system operations the tools need beyond reading and writing one file,
// and the turning of Windows-style path texts into native paths.

#include <filesystem>
#include <string_view>

namespace platform {

// True when a regular file (not a folder) exists at `path`.
bool FileExists(const std::filesystem::path& path);

// Renames `from` to `to`, replacing a file at `to` in one step. A failure
// names `to`, the file that was to be replaced, with the reason.
void RenamePath(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes the file at `path`; a missing file is not an error.
void RemoveFile(const std::filesystem::path& path);

// Makes the names made, renamed and removed in `folder` durable (fsync of
// the folder). Some file systems cannot sync a folder; the names are there
// all the same, so this never fails. Windows renames with write-through, so
// there is nothing to do there.
void SyncFolder(const std::filesystem::path& folder) noexcept;

// Pushes everything written to the file system that holds `folder` to the
// disk, in one call for a run that wrote many files (syncfs). Windows has no
// such call for a program without administrator rights; there the system
// writes the files back by itself within seconds. A failure is not reported:
// the files are written all the same.
void SyncFileSystem(const std::filesystem::path& folder);

// Makes `path` absolute against the current working folder.
std::filesystem::path ExpandPath(const std::filesystem::path& path);

// True when `text` starts with a drive letter and ":" ("C:\Games", "c:").
bool StartsWithDriveLetter(std::string_view text);

// True when the path text `text` names no root of its own (no drive letter
// that maps, no share, no leading separator), so that it counts from a
// folder.
bool IsRelativePathText(std::string_view text);

// Turns a path text as the tools compose it ("C:\Games\GP4\\cars.wad",
// "Grand Prix 4 Path...\cars.wad", "/home/me/gp4\cars.wad") into a native
// path. "\" and "/" are separators and doubled separators count as one; a
// drive letter maps through the Wine prefix; a component that does not exist
// with its exact case is matched without regard to case, as Windows does.
// A component with no such entry is also looked for as the Windows-1252
// bytes of its UTF-8 text, as a folder unpacked byte for byte holds it. A
// component that matches nothing is kept as written, so the result names the
// file that would be created there. The text is UTF-8. A relative text
// counts from `base`, or from the working folder when `base` is empty.
std::filesystem::path ResolveWindowsPath(std::string_view text, const std::filesystem::path& base = {});

}  // namespace platform
