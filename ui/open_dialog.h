#pragma once

// The open-file dialog of the forms: a filter, a place to start and the name
// last confirmed, which a Cancel leaves as it was.

#include "ui/desktop.h"

#include <string>

namespace ui {

class TOpenDialog {
public:
    std::string Filter;      // "name|mask" pairs joined by "|"; masks of one pair joined by ";"
    std::string InitialDir;  // a Windows-style path text
    std::string FileName;

    // Runs the desktop's dialog. True when the user confirmed a file;
    // FileName is then that file.
    bool Execute(Desktop& desktop);
};

}  // namespace ui
