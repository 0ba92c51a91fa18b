#pragma once

// Runs the built gp4mod as a shell would, for tests of its subcommands.

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct Gp4modRun {
    int status;  // the exit status; -1 when gp4mod did not exit normally
    std::string out;
    std::string err;
};

// Runs gp4mod with `arguments` (each passed as one word, quoted for the
// shell) from `folder`; standard output and error are caught apart from
// the folder, so that they do not show among the files a run leaves.
Gp4modRun RunGp4mod(const std::filesystem::path& folder, const std::vector<std::string>& arguments);

}  // namespace test_support
