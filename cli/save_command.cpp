// gp4mod save: check and renew the checksum of the game's save.

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "cli/text_output.h"
#include "game/settings_run.h"
#include "patcher/save_checksum_check.h"
#include "platform/code_page.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace cli {

namespace {

// The buffer has room to spare: the usual text takes 46 characters, and even eight digits for each
// of the two parts would make 54, plus the closing zero.
std::string ChecksumText(const patcher::SaveChecksumValue& value) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%08X (sum 0x%04X, rotating value 0x%04X)",
                  static_cast<unsigned>(value.Packed()), static_cast<unsigned>(value.sum),
                  static_cast<unsigned>(value.rotating));
    return text;
}

// Prints both values before it compares them, so they are shown on a mismatch too. A mismatch
// leaves through an exception, as a callback has no return value to carry an exit status.
void CheckSave(const std::string& save) {
    const auto path = platform::PathFromUtf8(save);
    const auto stored = patcher::StoredSaveChecksum(path);
    const auto computed = patcher::ComputeSaveChecksum(path);
    std::printf("Stored checksum:   %s\nComputed checksum: %s\n", ChecksumText(stored).c_str(),
                ChecksumText(computed).c_str());
    if (stored != computed) {
        // The length serves the wording alone: it decides whether the message points to save fix
        // or says why that would not help.
        const auto length = std::filesystem::file_size(path);
        // A file that cannot be a save is not one to renew.
        const std::string remedy = length < patcher::kMinimumSaveLength
                                       ? "it " + patcher::ShortSaveProblem(length) + ", so gp4mod save fix leaves it alone"
                                       : "gp4mod save fix renews it";
        // main catches RuntimeError ahead of ParseError, its base class, prints the text after
        // "gp4mod: " and returns the status given here. Any other ParseError would bring the usage
        // text instead.
        throw CLI::RuntimeError(save + ": the stored checksum is not the one its content gives; " + remedy,
                                kFailureStatus);
    }
    std::printf("%s: the checksum is right\n", save.c_str());
}

// Compares first, so a save whose checksum is right is not rewritten and no StdoutMessages is set
// up.
void FixSave(const std::string& save) {
    const auto path = platform::PathFromUtf8(save);
    // Read before the write, as the last message still needs the old value once the file holds the
    // new one.
    const auto stored = patcher::StoredSaveChecksum(path);
    if (stored == patcher::ComputeSaveChecksum(path)) {
        Say(save + ": the checksum " + ChecksumText(stored) + " is right already; nothing written");
        return;
    }
    StdoutMessages messages;
    const auto renewed = game::FixSaveChecksum(save, messages);
    Say(save + ": checksum renewed: " + ChecksumText(renewed) + ", was " + ChecksumText(stored));
}

}  // namespace

void AddSaveCommand(CLI::App& app) {
    auto* saveCommand = app.add_subcommand("save", "Check and renew the checksum of the game's save (f1gstate.sav).");
    saveCommand->require_subcommand(1);

    // Each subcommand has a string of its own, kept alive by its callback until parsing runs it.
    auto checked = std::make_shared<std::string>();
    auto* check = saveCommand->add_subcommand(
        "check", "Print the checksum a save holds and the one its content gives; exits with 1 when they differ.");
    check->add_option("SAVE", *checked, "the save file")->required();
    check->callback([checked] { CheckSave(*checked); });

    auto fixed = std::make_shared<std::string>();
    auto* fix = saveCommand->add_subcommand(
        "fix", "Write the checksum a save's content gives into its last four bytes; the save is replaced whole.");
    // "-" is refused because the save is replaced in place, which needs a real file.
    fix->add_option("SAVE", *fixed, "the save file")->required()->check(NotStandardOutput("a save"));
    fix->callback([fixed] { FixSave(*fixed); });
}

}  // namespace cli
