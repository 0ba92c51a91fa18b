#pragma once

// Wildcard search of one folder, as the windows use it to find "*.wii" and
// "*.car" files.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform {

struct FoundEntry {
    std::string name;  // the entry's name as UTF-8, without any folder part
    bool isFolder = false;
    std::filesystem::path path;  // where it was found
};

// `pattern` is a Windows-style path text whose last component is the mask
// ("*.wii", "old.car\*.car"); `*` and `?` are wildcards and names match
// without regard to case. Hidden and system entries are included; "." and
// ".." are not. Sorted by name without regard to case; names that differ
// only in case follow in byte order ("A.car" before "a.car"). Case means the
// ASCII letters, as in ResolveWindowsPath. A folder counts as one when it is
// a folder or a link to one. A folder that does not exist gives no entries.
// A relative pattern counts from `base`, or from the working folder when
// `base` is empty.
std::vector<FoundEntry> FindEntries(std::string_view pattern, const std::filesystem::path& base = {});

// One folder read once, for many questions about files in it: HoldsFile
// answers as FileExists(ResolveWindowsPath(folder + name)) does, but a name
// that no entry can match is answered from the names read, so a thousand
// questions do not read the folder a thousand times: names are matched
// without regard to case by reading the folder (Linux, and Wine on a missing
// name). On Windows a name the system might match in other ways (a short
// name, letters beyond ASCII) is looked up.
class FolderFiles {
public:
    // `folder` is a path text that ends in "\" or "/", or empty; a relative
    // one counts from `base`, or from the working folder when `base` is
    // empty.
    explicit FolderFiles(std::string folder, std::filesystem::path base = {});

    bool HoldsFile(std::string_view name) const;

private:
    std::string folder_;
    std::filesystem::path base_;
    // The names in the folder with their ASCII letters lower-cased, as the
    // file system holds them; on Windows only the names all in ASCII.
    std::unordered_set<std::string> foldedNames_;
#ifdef _WIN32
    // The names with letters beyond ASCII, whose case Windows folds too.
    std::vector<std::wstring> wideNames_;
    // Whether the folder could be read: where not, each name is looked up.
    bool listed_ = false;
#endif
};

}  // namespace platform
