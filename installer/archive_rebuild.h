#pragma once

// The archive rebuild: an archive as it is, with pairs of source file and
// entry name laid over its entries in order, written anew with its data
// packed. A package's targets that name one archive are one rebuild with
// their pairs in target order; an archive can as well be rebuilt from a
// kept copy with the pairs of several packages.

#include "installer/pair_merge.h"
#include "installer/package_file.h"
#include "installer/progress_sink.h"
#include "platform/binary_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The path text of `target`'s archive: `gameFolder`, UTF-8 text ending in
// "\", followed by the archive name decoded from the code page.
std::string ArchivePathText(const PackageTarget& target, std::string_view gameFolder);

// Throws RefusedArchiveName when `target`'s archive name leads out of the
// game folder: a downloaded package must not reach any file outside it.
void CheckArchiveName(const PackageTarget& target);

// The length of the source file `source`, which becomes the size of its
// entry. Throws CannotOpenFile for a source that is not there, is a folder
// or cannot be opened; a FileError for one that is no regular file (a pipe
// would hold the run up for good) or is larger than an entry can be.
std::uint32_t SourceLength(const std::filesystem::path& source);

// Lower-cases the entry names of `target` in place, as the install leaves
// them in the model.
void LowerEntryNames(PackageTarget& target);

// Writes to `out`, at its current position, the archive `base` (whose
// directory is checked) with `pairs` laid over its entries (MergePairs), its
// data packed in directory order. Each source is measured when its pair is
// merged and read when its entry is written. Steps `progress` once per pair
// and once per entry written, after its data; `merged(k, count)` is told
// the entry count once pair k is merged. Returns the new entry count.
// Throws DamagedArchive, CannotOpenFile or a FileError, and a FileError on
// `out` when the new archive would pass 4 GiB, before any of it is written.
std::uint32_t WriteRebuiltArchive(platform::BinaryFile& base, const std::vector<EntryPair>& pairs,
                                  platform::BinaryFile& out, ProgressSink& progress,
                                  const std::function<void(std::size_t k, std::uint32_t count)>& merged = {});

}  // namespace installer
