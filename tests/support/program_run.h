#pragma once

// Runs a program as a shell would, and catches what it says: CreateProcessW
// on Windows, the shell elsewhere.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace test_support {

struct ProgramRun {
    int status;  // the exit status; -1 when the program did not start or exit normally
    std::string out;
    std::string err;
    bool operator==(const ProgramRun&) const = default;
};

// Shows a run in a failed expectation.
void PrintTo(const ProgramRun& run, std::ostream* out);

// Runs `program` with `arguments` (each reaches it as one word) from
// `folder`, with nothing on its standard input; standard output and error
// are caught apart from the folder, so that they do not show among the
// files a run leaves, and each line end comes back as "\n".
ProgramRun RunProgram(const std::filesystem::path& folder, const std::string& program,
                      const std::vector<std::string>& arguments);

}  // namespace test_support
