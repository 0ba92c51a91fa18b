/*
 * Starts gp4mod for the command tests and builds the texts they compare its output with. The run
 * functions pass folder, arguments and input on to the shared program runner with the program's
 * path filled in. Expected texts carry "@" for the test's folder, and one loop turns these into
 * real paths, for plain text and JSON alike.
 */
#include "tests/cli/gp4mod_runner.h"

#include <algorithm>

namespace test_support {

std::string Gp4modProgram() { return GP4MOD; }

Gp4modRun RunGp4mod(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                    const StandardInput& input) {
    return RunProgram(folder, GP4MOD, arguments, input);
}

#ifndef _WIN32
Gp4modRun RunGp4modOnTerminal(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    return RunOnTerminal(folder, GP4MOD, arguments);
}
#endif

namespace {

// Each "@" and the path after it, up to a space, colon, quote, bracket or
// line end, as the system spells it, with each "\" doubled for JSON.
std::string SpelledAtFolder(std::string text, const std::filesystem::path& folder, bool json) {
    for (auto at = text.find('@'); at != std::string::npos;) {
        // With none of these characters left, find_first_of gives npos, and min brings that down
        // to the end of the text.
        const auto end = std::min(text.find_first_of(" :\"()\n", at + 1), text.size());
        std::string spelled;
        for (char c : folder.string() + text.substr(at + 1, end - at - 1)) {
            if (c == '/') c = static_cast<char>(std::filesystem::path::preferred_separator);
            spelled += json && c == '\\' ? std::string("\\\\") : std::string(1, c);
        }
        text.replace(at, end - at, spelled);
        // The search goes on behind the new path, so an "@" in the folder's own name is not
        // replaced again, which would never end.
        at = text.find('@', at + spelled.size());
    }
    return text;
}

}  // namespace

std::string AtFolder(const std::string& text, const std::filesystem::path& folder) {
    return SpelledAtFolder(text, folder, false);
}

std::string AtFolderInJson(const std::string& text, const std::filesystem::path& folder) {
    return SpelledAtFolder(text, folder, true);
}

std::string NoSnapshotNote(const std::string& folder) {
    return "gp4mod: " + folder + " has no snapshot of its files; gp4mod snapshot " + folder +
           " keeps one, which gp4mod restore --original --all goes back to after any number of installs\n";
}

}  // namespace test_support
