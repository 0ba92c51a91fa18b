// Gridmender: applies a team settings file of the working folder to the
// installed game.

#include "apps/gridmender/gridmender_window.h"
#include "ui/qt/qt_program.h"

int main(int argc, char** argv) {
    return ui::qt::RunProgram<gridmender::GridmenderWindow>(argc, argv, "Gridmender 2.3");
}
