/*
 * Builds the text of a Wine system.reg and writes it into a prefix, and reads a folder tree into a
 * map that can be compared before and after a run.
 */
#include "tests/cli/registered_game.h"

#include <fstream>

namespace test_support {

namespace {

std::string HiveText(const std::optional<std::string>& directory) {
    std::string hive =
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
        "[Software\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir] 1700000001\n";
    if (directory) {
        std::string escaped;
        // A registry string escapes its backslashes, so C:\GP4 is stored as C:\\GP4.
        for (char c : *directory) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        hive += "\"Directory\"=\"" + escaped + "\"\n";
    }
    return hive;
}

}  // namespace

void WriteGameRegistry(const std::filesystem::path& prefix, const std::optional<std::string>& directory) {
    std::filesystem::create_directories(prefix);
    std::ofstream(prefix / "system.reg", std::ios::binary) << HiveText(directory);
}

std::map<std::string, Bytes> ReadTree(const std::filesystem::path& folder) {
    std::map<std::string, Bytes> files;
    // Throws when the folder does not exist; a folder without files gives an empty map.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).generic_string()] = ReadAll(entry);
    return files;
}

}  // namespace test_support
