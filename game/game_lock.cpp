#include "game/game_lock.h"

#include "platform/ascii_case.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_commit.h"
#include "platform/rollback_journal.h"
#include "wad/directory.h"

namespace game {

namespace {

// A file that would become an archive's backup must be an archive.
std::string ArchiveProblem(const std::filesystem::path& file) {
    try {
        auto archive = platform::BinaryFile::OpenRead(file);
        wad::ReadCheckedDirectory(archive);
        return {};
    } catch (const platform::FileError& e) {
        return "it is no WAD archive whose directory fits it (" + e.problem() + ")";
    }
}

}  // namespace

platform::FolderLocks LockGameFiles(const GameFolder& folder, const std::vector<GameFile>& files,
                                    std::string_view doing, platform::MessageSink& messages,
                                    std::vector<std::string>* finished) {
    std::vector<std::filesystem::path> folders;
    for (const GameFile& file : files) folders.push_back(file.path.parent_path());
    platform::FolderLocks locks = platform::FolderLocks::Take(folders, doing);

    // In-place patches of GP4.exe, cars.wad and f1gstate.sav cut off part
    // way are played back first, then changes of several files cut off
    // before they took effect are undone.
    for (const platform::FolderLock* lock : locks.Owned())
        for (const std::string& note : platform::RecoverRollbackJournal(*lock)) messages.ShowRecovery(note);
    for (const std::string& note : platform::RecoverCommits(locks, finished)) messages.ShowRecovery(note);
    for (const GameFile& file : files) {
        const bool archive = platform::EndsWithIgnoringAsciiCase(platform::Utf8FromPath(file.path.filename()), ".wad");
        const platform::BackupCheck check = archive ? platform::BackupCheck(ArchiveProblem) : platform::BackupCheck();
        for (const std::string& note : platform::RecoverLeftovers(locks, file.path, file.backup, check, folder.Names()))
            messages.ShowRecovery(note);
    }
    return locks;
}

}  // namespace game
