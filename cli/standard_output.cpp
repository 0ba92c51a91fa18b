/*
 * Turns a command-line path into an open input, and builds the check that rejects "-" for other
 * arguments.
 */
#include "cli/standard_output.h"

#include "platform/code_page.h"

namespace cli {

platform::BinaryFile OpenInput(const std::string& path) {
    if (path == "-") return platform::BinaryFile::StandardInput();
    return platform::BinaryFile::OpenRead(platform::PathFromUtf8(path));
}

CLI::Validator NotStandardOutput(const std::string& what) {
    return CLI::Validator(
        [what](std::string& value) -> std::string {
            // An empty result tells CLI11 the value passes; other text is the error.
            if (!IsStandardOutput(value)) return {};
            return "\"-\" (standard output) cannot stand for " + what + "; write ./- for one named \"-\"";
        },
        "", "not standard output");
}

}  // namespace cli
