// packsmith: installs the mod package chosen from the working folder into
// the game's archives.

#include "apps/packsmith/packsmith_window.h"
#include "ui/qt/qt_program.h"

int main(int argc, char** argv) { return ui::qt::RunProgram<packsmith::PacksmithWindow>(argc, argv, "Packsmith"); }
