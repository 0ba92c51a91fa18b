#include "game/settings_run.h"

#include "game/game_folder.h"
#include "game/game_lock.h"
#include "patcher/exe_patch_map.h"
#include "patcher/save_checksum_check.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/rollback_journal.h"

#include <vector>

namespace game {

namespace {

// Messages kept while the game folder is locked, shown once it is free
// again: a message box may stay open for long.
struct HeldMessages : platform::MessageSink {
    struct Held {
        std::string text;
        bool recovery;
    };
    std::vector<Held> held;

    void Show(const std::string& text) override { held.push_back({text, false}); }
    void ShowRecovery(const std::string& text) override { held.push_back({text, true}); }
    void ShowTo(platform::MessageSink& messages) const {
        for (const Held& h : held) h.recovery ? messages.ShowRecovery(h.text) : messages.Show(h.text);
    }
};

// Steps 1 to 6 of the patch run, under the game folder's lock: every write
// is planned first, then all of them are made or none.
void PatchGameFiles(const std::string& pathBoxText, const patcher::TeamSettings& settings,
                    platform::MessageSink& messages) {
    GameFile exe;
    const GameFolder folder = GameFolder::Holding(pathBoxText, exe);
    // Every file the run writes lies in the executable's folder: one lock.
    const auto locks = LockGameFiles(
        folder, {exe, folder.File("cars.wad"), folder.File("f1gstate.sav"), folder.File("GP4.exe")},
        "applying team settings", messages);
    platform::WriteAllOrNothing(*locks.Owned().front(), patcher::PlanSettingsRun(exe.path, patcher::GameFolderOf(pathBoxText),
                                                                               settings, messages));
}

}  // namespace

void ApplyTeamSettings(const std::string& pathBoxText, const std::string& settingsBoxText,
                       const patcher::TeamSettings& settings, platform::MessageSink& messages) {
    // A path box that names no file ends the run before anything, the lock
    // file included, is made.
    platform::BinaryFile::OpenReadWrite(platform::ResolveWindowsPath(pathBoxText)).Close();
    HeldMessages held;
    try {
        PatchGameFiles(pathBoxText, settings, held);
    } catch (...) {
        held.ShowTo(messages);
        throw;
    }
    held.ShowTo(messages);
    messages.Show("Datas from " + settingsBoxText + " have been successfully installed.");
}

patcher::SaveChecksumValue FixSaveChecksum(std::string_view saveText, platform::MessageSink& messages) {
    // Named in messages as the player named it.
    const auto save = platform::PathFromUtf8(saveText);
    patcher::RequireSaveToFix(save);
    GameFile file;
    const GameFolder folder = GameFolder::Holding(saveText, file);
    const auto locks = LockGameFiles(folder, {file}, "renewing a save's checksum", messages);
    return patcher::FixSaveChecksum(save);
}

}  // namespace game
