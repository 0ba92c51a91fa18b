#include "cli/standard_output.h"

namespace cli {

CLI::Validator NotStandardOutput(const std::string& what) {
    return CLI::Validator(
        [what](std::string& value) -> std::string {
            if (!IsStandardOutput(value)) return {};
            return "\"-\" (standard output) cannot stand for " + what + "; write ./- for one named \"-\"";
        },
        "", "not standard output");
}

}  // namespace cli
