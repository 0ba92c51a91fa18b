#pragma once

// A game file is never rewritten in place. Its new content goes into a file
// beside it, and only a complete, flushed file is renamed over the old one,
// the way git replaces a ref: at every instant the path holds the whole old
// or the whole new file.

#include "platform/binary_file.h"

#include <filesystem>

namespace platform {

class ReplacementFile {
public:
    // Creates the new file beside `target` (a leftover of a crashed run is
    // emptied).
    explicit ReplacementFile(std::filesystem::path target);
    // Removes the new file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    BinaryFile& file() { return file_; }
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temporary_; }

    // Flushes the new file and puts it at the target; the file that stood
    // there is kept at `backup`, replacing any file there. When this throws,
    // the target and the backup are as they were and the new file is gone.
    void CommitKeepingBackup(const std::filesystem::path& backup);
    // Flushes the new file and puts it at the target, replacing any file
    // there. When this throws, the target is as it was and the new file gone.
    void Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    BinaryFile file_;
    bool committed_ = false;
};

// The name beside `path` that a file takes while it is being written.
std::filesystem::path BesidePath(const std::filesystem::path& path);

}  // namespace platform
