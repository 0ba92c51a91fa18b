#pragma once

// The steps that replacing a game file is made of, shared by the one-file
// replacement and the commit of several files.

#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "platform/interrupted_run.h"

#include <filesystem>
#include <functional>
#include <string>

namespace platform {

void RemoveQuietly(const std::filesystem::path& path) noexcept;

// The file's name alone, as messages give it.
std::string NameOf(const std::filesystem::path& path);

// Makes `temporary`, a file made for it (never one that is there already,
// never through a link), writes it through `write`, flushes and closes it.
// On failure it is gone again and a FileError names `target` with the
// reason and `unchanged` ("it is as it was"). An interrupt removes it until
// `unfinished` is finished.
void WriteNewFile(const std::filesystem::path& target, const std::filesystem::path& temporary,
                  const std::function<void(BinaryFile&)>& write, const std::string& unchanged,
                  UnfinishedFile& unfinished);

// Gives the file at `from` the second name `to`; where the file system has
// no hard links, `to` becomes a flushed copy of it instead. Either way `to`
// then holds the file's bytes as they are now, and is a name made for it,
// which an interrupt removes until `unfinished` is finished.
void LinkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to, UnfinishedFile& unfinished);

// How CopyFileData made its copy.
enum class CopyMade {
    Clone,  // a copy-on-write clone: its own file, sharing the disk's blocks until either is written
    Link,   // a second name of the same file
    Copy,   // a flushed copy of every byte
};

// Makes `to`, a name made for it (never one that is there already), hold
// the bytes of `from` as they are now, as cheaply as the file system
// allows: a clone where it offers one; else, when `mayShareFile`, a second
// name of the same file where it has hard links; else a flushed copy. Only
// a second name shares what is written into either file afterwards. On
// failure `to` is gone again and a FileError says why. An interrupt removes
// `to` until `unfinished` is finished.
CopyMade CopyFileData(const std::filesystem::path& from, const std::filesystem::path& to, bool mayShareFile,
                      UnfinishedFile& unfinished);

// Gives `from` the name `to`. A second name of the file `to` names is
// removed instead: a rename between two names of one file does nothing, and
// would leave `from` behind for good.
void MoveOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Windows renames no file over one that another program holds open without
// leaving it to be deleted, as the running game holds its own files, and
// deletes no second name of it either. Such a file is refused before
// anything is made beside it: this is why ("the file is in use by another
// program"), or "" when it is not held so (always on Linux).
std::string HeldOpenProblem(const std::filesystem::path& target);

}  // namespace platform
