/*
 * Replaces one output file in a fixed order: folder check, lock, repair of leftovers, then the
 * write.
 */
#include "cli/output_file.h"

#include "cli/text_output.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"

#include <system_error>

namespace cli {

void WriteOutputFile(const std::filesystem::path& target, std::string_view doing,
                     const platform::ContentWriter& write) {
    const auto full = platform::ExpandPath(target);
    std::error_code ec;
    // With `ec` given, a path that cannot be examined counts as no folder instead of throwing.
    if (!std::filesystem::is_directory(full.parent_path(), ec))
        throw platform::FileError(target, "cannot be written: the folder it would be in does not exist");
    // Held until the function returns, so repair and replacement both run under it.
    const auto lock = platform::FolderLock::Take(full.parent_path(), doing);
    StdoutMessages messages;
    for (const std::string& note : platform::RecoverInterruptedReplacement(lock, full)) messages.ShowRecovery(note);
    platform::ReplaceFile(full, write);
}

}  // namespace cli
