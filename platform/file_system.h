#pragma once

// File system operations the tools need beyond reading and writing one file,
// and the turning of Windows-style path texts into native paths.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when a regular file (not a folder) exists at `path`. False as well
// where the path leads nowhere or may not be looked at; a failure of the
// disk itself throws FileError, so that it is never taken for a missing file.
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

// The folder a chooser opens on for the path text `text`: the folder it
// names, spelled as the file system keeps it, or the nearest folder above
// it that exists; empty when none does (a relative text counts from the
// working folder).
std::filesystem::path NearestExistingFolder(std::string_view text);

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

// Resolves path texts as ResolveWindowsPath does, but reads the names of
// each folder at most once: a run that works out the paths of its game
// files, their backups and what an interrupted run may have left beside
// them reads the game folder once, not once per name. Names made in a folder
// after it was read are not seen, so a resolver lives only while a run
// works out its paths.
class PathResolver {
public:
    std::filesystem::path Resolve(std::string_view text, const std::filesystem::path& base = {});

    // As Resolve for a path text below `folder` ("cars.wad", "data\cars.wad"),
    // with each component spelt as the folder that holds it spells it, even
    // on a file system that finds a name in any case itself: two texts that
    // name one file give one path.
    std::filesystem::path ResolveBelow(const std::filesystem::path& folder, std::string_view text);

    // The file beside `file` whose name is `file`'s followed by `suffix`
    // (".bak", ".new"), matched and spelt as ResolveBelow does; `file`'s
    // spelling with the suffix as given when there is none.
    std::filesystem::path Beside(const std::filesystem::path& file, std::string_view suffix);

    // The names of `folder`'s entries (UTF-8 on Windows, the bytes of the
    // file system elsewhere), read once; none for a folder that cannot be
    // read.
    const std::vector<std::string>& NamesIn(const std::filesystem::path& folder);

private:
    // `listed`: matched against the folder's names even when `name` is
    // there as written.
    std::filesystem::path Match(const std::filesystem::path& folder, const std::string& name, bool listed);
    std::filesystem::path MatchComponents(std::filesystem::path result, const std::vector<std::string>& components,
                                          bool listed);

    // The names of each folder read so far.
    std::map<std::filesystem::path, std::vector<std::string>> names_;
};

}  // namespace platform
