#include "cli/commands.h"

#include "patcher/exe_patch_map.h"
#include "patcher/message_sink.h"
#include "patcher/team_settings.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace cli {

namespace {

// The patcher's messages, one after another on standard output.
struct StdoutSink : patcher::MessageSink {
    void Show(const std::string& text) override { std::cout << text << '\n'; }
};

struct ApplyOptions {
    std::vector<std::string> settingsFiles;
    std::string exe;
};

}  // namespace

void AddApplyCommand(CLI::App& app) {
    auto options = std::make_shared<ApplyOptions>();
    auto* apply = app.add_subcommand(
        "apply",
        "Writes team settings files (*.car) into the game, as Gridmender's Install does: the executable, then "
        "cars.wad and f1gstate.sav beside it. Each file is laid over the ones before it.");
    apply->add_option("SETTINGS", options->settingsFiles, "Team settings files, loaded in this order")->required();
    apply->add_option("--exe", options->exe, "Path of the game executable (GP4.exe); Windows or native form")
        ->required();
    apply->callback([options] {
        patcher::TeamSettings settings;
        StdoutSink messages;
        for (const auto& file : options->settingsFiles)
            patcher::Importcols(settings, file, options->settingsFiles.size(), messages);
        patcher::Exportcols(options->exe, options->settingsFiles.back(), settings, messages);
    });
}

}  // namespace cli
