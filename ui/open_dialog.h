#pragma once

// The open-file dialog of the forms: a filter, a place to start and the name
// last confirmed, which a Cancel leaves as it was.

#include "ui/desktop.h"

#include <string>

namespace ui {

class OpenDialog {
public:
    std::string filter;         // "name|mask" pairs joined by "|"; masks of one pair joined by ";"
    std::string initialFolder;  // a Windows-style path text
    std::string fileName;

    // Runs the desktop's dialog. True when the user confirmed a file;
    // fileName is then that file.
    bool Execute(Desktop& desktop);
};

}  // namespace ui
