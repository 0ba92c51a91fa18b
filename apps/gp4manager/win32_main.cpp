// gp4manager.exe: shows what the GP4 mod tools installed in a game folder
// and takes any of it out again.

#include "apps/gp4manager/command_line.h"
#include "apps/gp4manager/game_record.h"
#include "apps/gp4manager/manager_window.h"
#include "platform/code_page.h"
#include "ui/win32/win32_desktop.h"
#include "ui/win32/win32_program.h"

#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = platform::Utf8Arguments(argc, argv);
    const gp4manager::CommandLine line = gp4manager::ReadCommandLine({arguments.begin() + 1, arguments.end()});
    // A window program has no console to write to: its texts go in a box.
    ui::win32::Win32Desktop boxes("GP4 Mod Manager", [] { return static_cast<HWND>(nullptr); });
    switch (line.asks) {
    case gp4manager::CommandLine::Asks::Help: boxes.ShowMessage(gp4manager::kUsage); return 0;
    case gp4manager::CommandLine::Asks::Version: boxes.ShowMessage("gp4manager " GP4_VERSION); return 0;
    case gp4manager::CommandLine::Asks::WrongUsage:
        boxes.ShowError(line.problem + "\n\n" + gp4manager::kUsage);
        return 2;
    case gp4manager::CommandLine::Asks::Window: break;
    }
    gp4manager::RecordInGameFolder record;
    // Read while the toolkit starts.
    std::error_code noFolder;
    if (const std::filesystem::path here = std::filesystem::current_path(noFolder); line.gameFolder && !noFolder)
        record.ReadAhead(gp4manager::FolderOfText(here, gp4manager::NamedFolderText(here, *line.gameFolder)));
    return ui::win32::RunProgram<gp4manager::ManagerWindow>("GP4 Mod Manager", line.gameFolder, record);
}
