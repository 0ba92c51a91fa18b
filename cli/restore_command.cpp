// gp4mod restore: undo an install of one archive.

#include "cli/commands.h"
#include "cli/standard_output.h"
#include "cli/text_output.h"
#include "installer/archive_restore.h"
#include "platform/code_page.h"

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
        const auto path = platform::PathFromUtf8(*archive);
        StdoutMessages messages;
        installer::RestoreArchive(path, messages);
        std::printf("%s: restored from %s, which is kept\n", archive->c_str(),
                    platform::Utf8FromPath(installer::BackupPathOf(path)).c_str());
    });
}

}  // namespace cli
