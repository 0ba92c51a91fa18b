// gp4mod restore: undo an install of one archive.

#include "cli/commands.h"
#include "cli/standard_output.h"
#include "installer/archive_restore.h"

#include <cstdio>
#include <memory>
#include <string>

namespace cli {

void AddRestoreCommand(CLI::App& app) {
    auto archive = std::make_shared<std::string>();
    auto* restore = app.add_subcommand(
        "restore", "Put back the archive as it was before the last install, from the backup the install kept beside "
                   "it (ARCHIVE.bak). The backup stays, so the restore can be repeated.");
    restore->add_option("ARCHIVE", *archive, "the archive, as in the game folder")
        ->required()
        ->check(NotStandardOutput("an archive"));
    restore->callback([archive] {
        installer::RestoreArchive(*archive);
        std::printf("%s: restored from %s, which is kept\n", archive->c_str(),
                    installer::BackupPathOf(*archive).string().c_str());
    });
}

}  // namespace cli
