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

// What a run finds on its standard input: nothing, or the bytes of `file`,
// handed over as the file itself or through a pipe.
struct StandardInput {
    std::filesystem::path file;
    bool piped = false;
};

// Runs `program` with `arguments` (each reaches it as one word) from
// `folder`, with `input` on its standard input; standard output and error
// are caught apart from the folder, so that they do not show among the
// files a run leaves, and each line end comes back as "\n".
ProgramRun RunProgram(const std::filesystem::path& folder, const std::string& program,
                      const std::vector<std::string>& arguments, const StandardInput& input = {});

#ifndef _WIN32
// As RunProgram, with standard error on a terminal of its own: what the
// terminal showed comes back as `err`, as it was written.
ProgramRun RunOnTerminal(const std::filesystem::path& folder, const std::string& program,
                         const std::vector<std::string>& arguments);
#endif

}  // namespace test_support
