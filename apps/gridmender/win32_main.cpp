// Gridmender.exe: applies a team settings file of the working folder to the
// installed game.

#include "apps/gridmender/gridmender_window.h"
#include "ui/win32/win32_program.h"

int main() { return ui::win32::RunProgram<gridmender::GridmenderWindow>("Gridmender 2.3"); }
