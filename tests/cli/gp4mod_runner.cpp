#include "tests/cli/gp4mod_runner.h"

#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <sys/wait.h>

namespace test_support {

namespace {

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadText(const std::filesystem::path& path) {
    Bytes bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

void PrintTo(const Gp4modRun& run, std::ostream* out) {
    *out << "status " << run.status << "\n--- out:\n" << run.out << "--- err:\n" << run.err;
}

Gp4modRun RunGp4mod(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    TempFolder streams;
    std::string command = "cd " + Quoted(folder.string()) + " && " + Quoted(GP4MOD);
    for (const auto& argument : arguments) command += " " + Quoted(argument);
    command += " >" + Quoted((streams / "out").string()) + " 2>" + Quoted((streams / "err").string()) + " </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(streams / "out"), ReadText(streams / "err")};
}

std::string AtFolder(std::string text, const std::filesystem::path& folder) {
    const std::string path = folder.string();
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + path.size()))
        text.replace(at, 1, path);
    return text;
}

}  // namespace test_support
