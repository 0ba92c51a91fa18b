// The program's record reads the folder the window starts on ahead, on a
// thread of its own: what the window then reads must be what a read at
// once finds, with what that read said and the error it ended in.

#include "apps/gp4manager/game_record.h"
#include "platform/code_page.h"
#include "platform/folder_lock.h"
#include "tests/apps/gp4manager/recorded_game.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TitlesOf(const game::InstalledList& list) {
    std::vector<std::string> titles;
    for (const game::InstalledRun& run : list.runs) titles.push_back(std::to_string(run.number) + " " + run.title);
    return titles;
}

class ReadAheadTest : public ::testing::Test {
protected:
    ReadAheadTest() {
        test_support::InstallRecorded(game, folder / "packs", {0, 2});
        test_support::InstallRecorded(other, folder / "other packs", {1});
    }

    game::GameFolder Folder(const fs::path& path) const {
        return game::GameFolder::FromText(platform::Utf8FromPath(path));
    }

    test_support::TempFolder folder;
    const fs::path game = folder / "game";
    const fs::path other = folder / "other game";
    test_support::RecordingSink messages;
};

TEST_F(ReadAheadTest, IsWhatTheFolderHoldsWithWhatItsReadSaid) {
    // Left by a run cut off: the read takes it away and says so.
    folder.Write("game/gp4tools.store/9.pack.new", "unfinished");
    test_support::RecordingSink atOnce;
    gp4manager::RecordInGameFolder ahead;
    ahead.ReadAhead(Folder(game));
    const game::InstalledList list = ahead.Read(Folder(game), messages);
    ASSERT_EQ(list.state, game::InstalledList::State::Read);
    EXPECT_EQ(TitlesOf(list), TitlesOf(gp4manager::RecordInGameFolder().Read(Folder(game), atOnce)));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].starts_with("Removed ")) << messages.shown[0];
    EXPECT_FALSE(fs::exists(game / "gp4tools.store/9.pack.new"));
}

TEST_F(ReadAheadTest, OfAnotherFolderIsNotWhatTheWindowReads) {
    gp4manager::RecordInGameFolder ahead;
    ahead.ReadAhead(Folder(game));
    test_support::RecordingSink atOnce;
    EXPECT_EQ(TitlesOf(ahead.Read(Folder(other), messages)),
              TitlesOf(gp4manager::RecordInGameFolder().Read(Folder(other), atOnce)));
    // Taken up once: the next read of the folder read ahead is a read anew.
    folder.Write("game/gp4tools.record.json", "{ not json");
    EXPECT_EQ(ahead.Read(Folder(game), messages).state, game::InstalledList::State::Unreadable);
}

TEST_F(ReadAheadTest, ThatFoundTheFolderBusyEndsInTheSameError) {
    gp4manager::RecordInGameFolder ahead;
    {
        const platform::FolderLock held = platform::FolderLock::Take(game, "installing a package");
        ahead.ReadAhead(Folder(game));
        EXPECT_THROW(ahead.Read(Folder(game), messages), platform::FolderBusy);
    }
    EXPECT_EQ(ahead.Read(Folder(game), messages).runs.size(), 2u);
}

}  // namespace
