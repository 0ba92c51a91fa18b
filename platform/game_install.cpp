/*
 * Reads the game's folder from the registry and turns it into native text, through two lookups of
 * different strictness. Both use one helper, which shows a read problem to the user and still
 * hands the result on, so each caller must test keyOpened itself.
 */
#include "platform/game_install.h"

#include "platform/file_system.h"
#include "platform/native_folder.h"
#include "platform/registry.h"
#include "platform/wine_prefix.h"

namespace platform {

namespace {

MachineText ReadGameDirectory(MessageSink& problems) {
    MachineText directory = ReadMachineText(kGameInstallKey, kGameInstallValue);
    if (!directory.problem.empty()) problems.Show(directory.problem);
    return directory;
}

}  // namespace

std::optional<std::string> RegisteredGameFolder(MessageSink& problems) {
    const MachineText directory = ReadGameDirectory(problems);
    if (!directory.keyOpened) return std::nullopt;
    return NativeFolderText(directory.value.value_or(""));
}

std::string RegisteredGameFolderWithExe(MessageSink& problems) {
    const MachineText directory = ReadGameDirectory(problems);
    if (!directory.keyOpened || !directory.value) return {};
    // The check uses the registry's Windows text, before any conversion: a value of C:\GP4 is
    // looked up as C:\GP4\GP4.exe.
    if (!FileExists(ResolveWindowsPath(*directory.value + "\\GP4.exe"))) return {};
    return NativeFolderText(*directory.value);
}

std::string GameInstallKeyPlace() {
    std::string place = "HKEY_LOCAL_MACHINE\\" + std::string(kGameInstallKey);
#ifndef _WIN32
    const auto prefix = WinePrefixFolder();
    place += prefix ? " in the Wine prefix " + prefix->string() : std::string(" (no Wine prefix: neither WINEPREFIX nor HOME is set)");
#endif
    return place;
}

}  // namespace platform
