// gp4mod package: show a mod package (*.wii) and make one.

#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/standard_output.h"
#include "cli/text_output.h"
#include "installer/contained_name.h"
#include "installer/package_file.h"
#include "installer/package_writer.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cli {

namespace {

struct ShowOptions {
    std::string package;
    bool json = false;
};

// Loads the whole package into `model`, moves the process into the package's folder, then reports
// in one of two forms, JSON or plain text. Missing sources are part of the report and no failure:
// the function returns normally either way, so the exit status stays 0.
void ShowPackage(const ShowOptions& options) {
    // The path is expanded before its parent is taken: a bare name such as blue.wii has an empty
    // parent, which current_path could not enter.
    const auto package = platform::ExpandPath(platform::PathFromUtf8(options.package));
    installer::PackageFile model;
    installer::LoadPackage(package, model);
    // Source paths count from the package's folder, as the install takes them.
    std::filesystem::current_path(package.parent_path());

    if (options.json) {
        Json targets = Json::array();
        // One flat list over all targets, beside the "missing" mark on each pair. Nothing removes
        // duplicates, so a source that two pairs name and that is absent appears twice.
        Json missing = Json::array();
        for (const auto& target : model.targets) {
            Json pairs = Json::array();
            for (std::uint32_t k = 0; k < target.fileCount; ++k) {
                const bool present = installer::SourceExists(target.SourceName(k));
                pairs.push_back({{"source", AnsiToUtf8(target.SourceName(k))},
                                 {"entry", AnsiToUtf8(target.EntryName(k))},
                                 {"missing", !present}});
                if (!present) missing.push_back(AnsiToUtf8(target.SourceName(k)));
            }
            const std::string_view archive = wad::FieldText(target.archiveName);
            targets.push_back({{"archive", AnsiToUtf8(archive)},
                               {"leavesGameFolder", installer::LeavesFolder(archive)},
                               {"pairs", pairs}});
        }
        // options.package is UTF-8 as it came from the command line, so it goes out unconverted;
        // the texts from the model are in the ANSI code page and need AnsiToUtf8 first.
        PrintJson({{"package", options.package},
                   {"title", AnsiToUtf8(model.title)},
                   {"author", AnsiToUtf8(model.author)},
                   {"command", AnsiToUtf8(model.command)},
                   {"targets", targets},
                   {"missing", missing}});
        return;
    }

    // The strings Shown returns are temporaries that live until the end of this whole call, so
    // their c_str() pointers hold while printf reads them. Storing such a pointer in a variable
    // first would leave it dangling.
    std::printf("Title: %s\nAuthor: %s\nCommand: %s\n", Shown(model.title).c_str(), Shown(model.author).c_str(),
                model.command.empty() ? "(none)" : Shown(model.command).c_str());
    // Holds the names as the package stores them; Shown is applied once, when the list is printed.
    std::vector<std::string> missing;
    std::size_t number = 0;
    for (const auto& target : model.targets) {
        const std::string_view archive = wad::FieldText(target.archiveName);
        std::printf("Target %zu: %s, %u %s%s\n", ++number, Shown(archive).c_str(),
                    static_cast<unsigned>(target.fileCount), target.fileCount == 1 ? "file" : "files",
                    installer::LeavesFolder(archive) ? "  (leads out of the game folder: the install refuses it)" : "");
        for (std::uint32_t k = 0; k < target.fileCount; ++k) {
            const bool present = installer::SourceExists(target.SourceName(k));
            std::printf("  %s=%s%s\n", Shown(target.SourceName(k)).c_str(), Shown(target.EntryName(k)).c_str(),
                        present ? "" : "  (missing)");
            if (!present) missing.emplace_back(target.SourceName(k));
        }
    }
    if (missing.empty()) {
        std::printf("Every source file is present\n");
    } else {
        std::printf("Missing source files:\n");
        for (const auto& source : missing) std::printf("  %s\n", Shown(source).c_str());
    }
}

// Each inner vector of `targets` is one use of --target: element 0 is the archive, the rest are
// its pairs. So "--target cars.wad a.tga=b.tga" gives {"cars.wad", "a.tga=b.tga"}.
struct CreateOptions {
    std::string package;
    std::string title;
    std::string author;
    std::string command;
    std::vector<std::vector<std::string>> targets;
};

// Builds the model from the typed texts, encodes it completely in memory, writes it, and last of
// all looks for the source files. A text that is refused therefore stops the run before the output
// is touched, while an absent source brings just a warning about a package already written.
void CreatePackage(const CreateOptions& options) {
    // Typed texts are written in the code page the game reads them in.
    using platform::Utf8ToAnsi;
    installer::PackageFile model;
    const auto package = platform::PathFromUtf8(options.package);
    try {
        model.title = Utf8ToAnsi(options.title, "--title");
        model.author = Utf8ToAnsi(options.author, "--author");
        model.command = Utf8ToAnsi(options.command, "--command");
        // target[0] is there to read because the option demands at least one word for each
        // --target. With the archive alone the inner loop does not run and `pairs` stays empty.
        for (const auto& target : options.targets) {
            std::vector<installer::PackagePair> pairs;
            for (std::size_t k = 1; k < target.size(); ++k) {
                // The first equals sign splits the pair: "a=b=c" becomes source "a" and entry
                // "b=c". A source name holding "=" can thus not be given here, an entry name can.
                const auto equals = target[k].find('=');
                // Neither handler below takes a ValidationError, so it reaches main as a
                // ParseError and ends the run with the usage text and status.
                if (equals == std::string::npos)
                    throw CLI::ValidationError("--target " + target[0],
                                               "\"" + target[k] + "\" is not a pair SOURCE=ENTRY");
                const std::string field = "the pair \"" + target[k] + "\"";
                pairs.push_back({Utf8ToAnsi(target[k].substr(0, equals), field),
                                 Utf8ToAnsi(target[k].substr(equals + 1), field)});
            }
            model.targets.Append(
                installer::MakePackageTarget(Utf8ToAnsi(target[0], "the archive name \"" + target[0] + "\""), pairs));
        }
        // Encoding ends before any output is opened, so a refusal here leaves an older package as
        // it was.
        const auto bytes = installer::PackageBytes(model);
        // Standard output has no folder to lock and no old file to replace, so the bytes go
        // straight out.
        if (IsStandardOutput(options.package))
            platform::BinaryFile::StandardOutput().Write(bytes.data(), bytes.size());
        else
            WriteOutputFile(package, "writing a package",
                            [&](platform::BinaryFile& out) { out.Write(bytes.data(), bytes.size()); });
    } catch (const installer::RefusedPackageText& refused) {
        // Rethrown as a plain runtime_error, which main reports with the failure status, not the
        // usage status, now with the package's name in front.
        throw std::runtime_error(options.package + ": not written: " + refused.what());
    } catch (const platform::UnencodableText& refused) {
        throw std::runtime_error(options.package + ": not written: " + refused.what());
    }
    const std::string targets = Counted(options.targets.size(), "target", "targets");
    // The package's bytes went to standard output, so the count must go to stderr or it would end
    // up among them. Quiet is asked here because fprintf knows nothing of it.
    if (IsStandardOutput(options.package)) {
        if (!Quiet()) std::fprintf(stderr, "%s written to standard output\n", targets.c_str());
    } else {
        Say(options.package + ": " + targets + " written");
        // The install takes relative sources from the package's folder; a
        // path typed from elsewhere would only fail there.
        std::filesystem::current_path(platform::ExpandPath(package).parent_path());
    }
    // For a package sent to standard output the working folder was not changed, so relative
    // sources are looked up from where the command was started.
    for (const auto& target : model.targets)
        for (std::uint32_t k = 0; k < target.fileCount; ++k)
            if (!installer::SourceExists(target.SourceName(k)))
                Note("warning: the source file " + Shown(target.SourceName(k)) +
                     " is not there; relative paths count from the package's folder");
}

}  // namespace

void AddPackageCommand(CLI::App& app) {
    auto* package = app.add_subcommand("package", "Show and make mod packages (*.wii).");
    package->require_subcommand(1);

    // The callbacks run inside app.parse, after this function has returned. The shared pointer
    // copied into the lambda keeps the options alive until then; a local captured by reference
    // would be gone.
    auto show = std::make_shared<ShowOptions>();
    auto* showCommand = package->add_subcommand(
        "show", "Show a package: title, author, follow-up command, each archive with its SOURCE=ENTRY pairs, and the "
                "source files that are missing (relative paths count from the package's folder).");
    showCommand->add_option("PACKAGE", show->package, "the package file")->required();
    AddJsonFlag(*showCommand, show->json);
    showCommand->callback([show] { ShowPackage(*show); });

    auto create = std::make_shared<CreateOptions>();
    auto* createCommand = package->add_subcommand(
        "create", "Make a package file. Each --target names an archive of the game folder and the pairs that go "
                  "into it: a source file (relative to the package's folder, or absolute) = the entry it becomes.");
    createCommand->add_option("-o,--output", create->package,
                              "the package file to write, - for standard output; an old one is replaced")
        ->required();
    createCommand->add_option("--title", create->title, "the package's title")->required();
    createCommand->add_option("--author", create->author, "the author text")->required();
    // The one option of create that may be left out; the command text then stays empty, which
    // package show prints as "(none)".
    createCommand->add_option("--command", create->command, "the program to start after the install");
    // Takes one word or more, up to the next option; repeating --target starts another archive.
    createCommand->add_option("--target", create->targets, "ARCHIVE SOURCE=ENTRY ...: an archive and its pairs")
        ->expected(1, -1)
        ->required();
    createCommand->callback([create] { CreatePackage(*create); });
}

}  // namespace cli
