#pragma once

// What the manager window says of the record's runs and of a folder's
// archives: the list's rows, the details of the row picked, and the
// message after an uninstall. UTF-8 texts.

#include "game/installed.h"
#include "game/snapshot.h"
#include "game/uninstall.h"
#include "ui/controls.h"

#include <string>
#include <vector>

namespace gp4manager {

// A run as the texts name it: "#2 'Blue liveries'".
std::string RunLabel(int number, const std::string& title);

// The list's row of a run: its number, its title (for a settings run the
// settings files' names), when it ran on this machine's clock, and the
// files it changed; a run every entry of which was written again by later
// runs says so there.
ui::ColumnListBox::Row RunRow(const game::InstalledRun& run);

// What the run changed, file by file: each entry it replaced or added, or
// each range it wrote, and the later run whose data stands there now.
std::vector<std::string> RunDetails(const game::InstalledRun& run);

// The list's row of an archive of a folder without a record.
ui::ColumnListBox::Row ArchiveRow(const game::ArchiveLook& look);
std::vector<std::string> ArchiveDetails(const game::ArchiveLook& look);

// What an uninstall did, file by file.
std::string UninstalledText(const game::UninstallPlan& done);

}  // namespace gp4manager
