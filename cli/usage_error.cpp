#include "cli/usage_error.h"

#include <string_view>
#include <vector>

namespace cli {

namespace {

// "gp4mod wad list" for the command list of wad.
std::string CommandPath(const CLI::App* command) {
    std::string path;
    for (; command; command = command->get_parent())
        path = command->get_name() + (path.empty() ? "" : " ") + path;
    return path;
}

// The commands the words chose, outermost first.
std::vector<CLI::App*> ChosenCommands(CLI::App& app) {
    std::vector<CLI::App*> chain{&app};
    while (!chain.back()->get_subcommands().empty()) chain.push_back(chain.back()->get_subcommands().front());
    return chain;
}

std::string CommandNames(CLI::App& command) {
    std::string names;
    for (const CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; }))
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

// CLI11 puts the command's name before some of its texts; the line names
// the command already.
std::string WithoutNamePrefix(std::string text, const CLI::App& command) {
    const std::string prefix = command.get_name() + ": ";
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    return text;
}

std::string Reason(CLI::App& command, const CLI::ParseError& error) {
    // Words no command took stay with the command they were given to.
    std::vector<std::string> left = command.remaining();
    // After "--" every word is an argument, whatever it looks like.
    const bool dashes = !left.empty() && left.front() == "--";
    if (dashes) left.erase(left.begin());
    if (!left.empty()) {
        const std::string& word = left.front();
        if (!dashes && word.size() > 1 && word[0] == '-') return "unknown option \"" + word + "\"";
        const bool hasCommands = !command.get_subcommands([](const CLI::App*) { return true; }).empty();
        if (hasCommands && command.get_subcommands().empty())
            return "unknown command \"" + word + "\"; the commands are " + CommandNames(command);
        return "unexpected argument \"" + word + "\"";
    }
    if (error.get_name() == "RequiredError" && command.get_require_subcommand_min() > 0 &&
        command.get_subcommands().empty())
        return "a command is needed: " + CommandNames(command);
    return WithoutNamePrefix(error.what(), command);
}

}  // namespace

std::string UsageErrorText(CLI::App& app, const CLI::ParseError& error) {
    const std::vector<CLI::App*> chain = ChosenCommands(app);
    CLI::App* culprit = chain.back();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!(*it)->remaining().empty()) {
            culprit = *it;
            break;
        }
    const std::string path = CommandPath(culprit);
    return path + ": " + Reason(*culprit, error) + "\nRun " + path + " --help for more information.\n";
}

}  // namespace cli
