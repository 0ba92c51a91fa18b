#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/help_format.h"
#include "cli/text_output.h"
#include "cli/usage_error.h"
#include "platform/code_page.h"
#include "platform/interrupted_run.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// --version and -q, on gp4mod and after any command's name too, as in
// gp4mod install --version.
// Below gp4mod the version flag stays out of the help, which names it once.
void AddCommonFlags(CLI::App& command) {
    command.set_help_flag("-h,--help", "print this help and exit");
    auto* version = command.set_version_flag("--version", "gp4mod " GP4_VERSION, "print gp4mod's version and exit");
    if (command.get_parent()) version->group("");
    command.add_flag_callback("-q,--quiet", [] { cli::SetQuiet(true); },
                              "say nothing of what is done: only errors, and what the command was asked to show "
                              "or write");
    for (CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; })) AddCommonFlags(*sub);
}

}  // namespace

int main(int argc, char** argv) {
    // Every text inside is UTF-8: the arguments come in as such, and a
    // console shows what goes out as such.
    const platform::Utf8Console console;
    // Ctrl-C and its kin remove what the run had not finished.
    platform::EndCleanlyOnInterrupt("gp4mod");
    std::vector<std::string> arguments = platform::Utf8Arguments(argc, argv);
    std::vector<char*> words;
    for (std::string& argument : arguments) words.push_back(argument.data());

    CLI::App app{"gp4mod: installs mod packages and team settings into Grand Prix 4, and the archive, "
                 "package, settings and save chores around them.",
                 "gp4mod"};
    // Before the subcommands, which take it over: "/home/me/blue.wii" is a
    // path, never an option, on Windows too.
    app.allow_windows_style_options(false);
    // Before the commands, which take it over.
    app.formatter(cli::WrappingHelpFormatter());
    app.require_subcommand(1);
    cli::AddInstallCommand(app);
    cli::AddInstalledCommand(app);
    cli::AddUninstallCommand(app);
    cli::AddApplyCommand(app);
    cli::AddWadCommand(app);
    cli::AddPackageCommand(app);
    cli::AddCarCommand(app);
    cli::AddSaveCommand(app);
    cli::AddRestoreCommand(app);
    cli::AddSnapshotCommand(app);
    // After the commands, which would take it over for their own help.
    app.footer(cli::kExitStatusText);
    AddCommonFlags(app);

    try {
        app.parse(static_cast<int>(words.size()), words.data());
    } catch (const CLI::Success& e) {
        // --help or --version.
        return app.exit(e);
    } catch (const CLI::RuntimeError& e) {
        // A command that ends with a status of its own (a failed check).
        std::cout.flush();
        if (*e.what()) std::cerr << "gp4mod: " << e.what() << '\n';
        return e.get_exit_code();
    } catch (const CLI::ParseError& e) {
        std::cout.flush();
        std::cerr << cli::UsageErrorText(app, e);
        return cli::kUsageStatus;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "gp4mod: " << e.what() << '\n';
        return cli::kFailureStatus;
    }
    return 0;
}
