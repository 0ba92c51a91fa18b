// gp4mod apply: the patcher window's Install, without a window.

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/game_folder.h"
#include "cli/standard_output.h"
#include "cli/text_output.h"

#include "game/settings_run.h"
#include "patcher/team_settings.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/message_sink.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace cli {

namespace {

// The patcher's messages, one after another on standard output. The patch
// run shows a message before its closing one only to tell of a step it
// skipped, so those are counted; what it put right of an interrupted run is
// no step.
struct StdoutSink : StdoutMessages {
    void Show(const std::string& text) override {
        StdoutMessages::Show(text);
        shown.push_back(text);
    }
    std::vector<std::string> shown;
};

struct ApplyOptions {
    std::vector<std::string> settingsFiles;
    std::string exe;
};

void RunApply(const std::vector<std::string>& settingsFiles, const std::string& exe) {
    patcher::TeamSettings settings;
    StdoutSink messages;
    for (const auto& file : settingsFiles) patcher::LoadTeamSettings(settings, file, settingsFiles.size(), messages);
    const std::size_t beforeRun = messages.shown.size();
    try {
        game::ApplyTeamSettings(exe, settingsFiles.back(), settings, messages, settingsFiles);
    } catch (const platform::FolderBusy& busy) {
        // Under xargs -P many runs share one stderr: the refusal names its file.
        throw std::runtime_error(settingsFiles.back() + ": not applied: " + busy.what());
    }
    std::cout.flush();
    SuggestSnapshot(platform::ResolveWindowsPath(exe).parent_path());
    // The closing "successfully installed" is the patcher's own text; the
    // status tells a caller that the game did not get all of it.
    const std::size_t skipped = messages.shown.size() - beforeRun - 1;
    if (skipped > 0) {
        // Under -q the skipped steps are the failure's reasons.
        if (Quiet())
            for (std::size_t i = beforeRun; i + 1 < messages.shown.size(); ++i) std::cerr << messages.shown[i] << '\n';
        throw CLI::RuntimeError("apply: " + std::to_string(skipped) + (skipped == 1 ? " step was" : " steps were") +
                                    " skipped, as said above; the rest was written",
                                kStepsSkippedStatus);
    }
}

}  // namespace

void AddApplyCommand(CLI::App& app) {
    auto options = std::make_shared<ApplyOptions>();
    auto* apply = app.add_subcommand(
        "apply",
        "Write team settings files (*.car) into the game, as Gridmender's Install does: the executable, then "
        "cars.wad and f1gstate.sav beside it. Each file is laid over the ones before it.");
    apply->add_option("SETTINGS", options->settingsFiles, "the team settings files, loaded in this order")->required();
    auto* exe = apply->add_option("--exe", options->exe,
                                  "the game executable (GP4.exe), in Windows or native form; without it, "
                                  "GP4.exe of the folder the game's registry entry names")
                    ->check(NotStandardOutput("the game executable"));
    apply->footer("Exit status: 0 when every step was written, 1 when the run failed, 2 for wrong usage, 3 when the "
                  "game was written but a step told of above was skipped (the tyre positions in cars.wad, the save, "
                  "or the tyre brand).\n");
    apply->callback([options, exe] { RunApply(options->settingsFiles, GameExeFor(*exe, options->exe)); });
}

}  // namespace cli
