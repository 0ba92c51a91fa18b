#pragma once

// Runs the built gp4mod as a shell would, for tests of its subcommands.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace test_support {

struct Gp4modRun {
    int status;  // the exit status; -1 when gp4mod did not exit normally
    std::string out;
    std::string err;
    bool operator==(const Gp4modRun&) const = default;
};

// Shows a run in a failed expectation.
void PrintTo(const Gp4modRun& run, std::ostream* out);

// Runs gp4mod with `arguments` (each reaches it as one word) from `folder`;
// standard output and error are caught apart from the folder, so that they
// do not show among the files a run leaves.
Gp4modRun RunGp4mod(const std::filesystem::path& folder, const std::vector<std::string>& arguments);

// `text` with each "@" replaced by the path of `folder`, for expected texts
// that name files below a test's folder. Each "/" in the path after an "@"
// (up to a space, colon, quote, bracket or line end) becomes the system's
// separator, so "@/game/cars.wad" is the path as a message spells it.
std::string AtFolder(const std::string& text, const std::filesystem::path& folder);

// As AtFolder, for a JSON document: the path's "\" written as "\\".
std::string AtFolderInJson(const std::string& text, const std::filesystem::path& folder);

}  // namespace test_support
