// packsmith.exe: installs the mod package chosen from the working folder
// into the game's archives.

#include "apps/packsmith/packsmith_window.h"
#include "ui/win32/win32_program.h"

int main() { return ui::win32::RunProgram<packsmith::PacksmithWindow>("Packsmith"); }
