/*
 * Builds a folder of small archives, some with a kept original or a backup beside them, and checks
 * the verdict and the reason that game::LookAtArchives gives for each. One table drives both the
 * files written and the results expected, and a reading of the whole tree before and after the
 * call shows that it left the folder alone.
 */
#include "fixtures/bytes.h"
#include "game/game_folder.h"
#include "game/snapshot.h"
#include "platform/code_page.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using fixtures::Pattern;

// One folder holds an archive for each way it can stand; the look reads
// them all and writes nothing.
TEST(LookAtArchivesTest, EachArchiveIsAsShippedOrChangedByWhatLiesBesideIt) {
    test_support::TempFolder game;
    struct Case {
        const char* archive;
        const char* original;  // "" when none is kept
        // Read only when an original is named; in the rows without one, false has no effect.
        bool originalSame;
        const char* backup;  // "" when none lies beside it
        bool expectedAsShipped;
        const char* expectedWhy;
    };
    const Case cases[] = {
        {"alone.wad", "", false, "", true, "No change of these tools left a backup of it"},
        {"kept.wad", "kept.wad.orig", true, "", true, "It holds the bytes of kept.wad.orig"},
        {"kept_changed.wad", "kept_changed.wad.orig", false, "", false, "It no longer holds the bytes of kept_changed.wad.orig"},
        // The kept original tells, whatever backup lies beside it.
        {"kept_backup.wad", "kept_backup.wad.orig", true, "kept_backup.wad.bak", true, "It holds the bytes of"},
        {"other_case.wad", "OTHER_CASE.WAD.ORIG", true, "", true, "It holds the bytes of OTHER_CASE.WAD.ORIG"},
        {"installed.wad", "", false, "installed.wad.bak", false, "A change kept it as it was before as installed.wad.bak"},
    };
    for (const Case& c : cases) {
        game.Write(c.archive, Pattern(300, 1));
        // Both patterns are 300 bytes long, so a changed archive can't be told from its original
        // by size.
        if (*c.original) game.Write(c.original, c.originalSame ? Pattern(300, 1) : Pattern(300, 2));
        // At 200 bytes a backup never equals its 300-byte archive, yet kept_backup.wad is still
        // expected as shipped, because its original matches.
        if (*c.backup) game.Write(c.backup, Pattern(200, 3));
    }
    game.Write("GP4.exe", Pattern(10, 4));
    const auto before = test_support::ReadTree(game.path());

    const auto looks = game::LookAtArchives(game::GameFolder::FromText(platform::Utf8FromPath(game.path())));

    std::vector<std::string> names;
    for (const game::ArchiveLook& look : looks) names.push_back(platform::Utf8FromPath(look.file.filename()));
    // The order is part of the check: sorted by name, not in table order, with GP4.exe and the
    // .orig and .bak files left out.
    EXPECT_EQ(names, (std::vector<std::string>{"alone.wad", "installed.wad", "kept.wad", "kept_backup.wad",
                                               "kept_changed.wad", "other_case.wad"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const auto look = std::find_if(looks.begin(), looks.end(), [&](const game::ArchiveLook& l) {
            return l.file.filename() == platform::PathFromUtf8(c.archive);
        });
        // Must stop the test here, since the lines below dereference the iterator.
        ASSERT_NE(look, looks.end());
        EXPECT_EQ(look->asShipped, c.expectedAsShipped);
        EXPECT_NE(look->why.find(c.expectedWhy), std::string::npos) << look->why;
    }
    EXPECT_EQ(test_support::ReadTree(game.path()), before);
}

}  // namespace
