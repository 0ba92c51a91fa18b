/*
 * Sorts the program's arguments into one CommandLine and holds the usage text. The arguments are
 * taken in order, and the first help, version or faulty one decides the answer at once, dropping a
 * folder read before it.
 */
#include "apps/gp4manager/command_line.h"

namespace gp4manager {

const char* const kUsage =
    "Usage: gp4manager [GAME]\n"
    "\n"
    "Shows every mod package and team settings run that the GP4 mod tools installed in the Grand Prix 4 folder "
    "GAME, or in the game's registered folder when GAME is not given, and takes any of them out again.\n"
    "\n"
    "  --help     shows this text\n"
    "  --version  shows the program's version";

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            return {CommandLine::Asks::Help, {}, {}};
        } else if (options && argument == "--version") {
            return {CommandLine::Asks::Version, {}, {}};
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            // A lone "-" has one character and so passes as a folder, as does an empty argument.
            return {CommandLine::Asks::WrongUsage, {}, "There is no option " + argument + "."};
        } else if (line.gameFolder) {
            // An empty folder argument also sets gameFolder, so a second one after it is refused
            // too.
            return {CommandLine::Asks::WrongUsage, {},
                    "One game folder only: " + *line.gameFolder + " and " + argument + " were given."};
        } else {
            line.gameFolder = argument;
        }
    }
    return line;
}

}  // namespace gp4manager
