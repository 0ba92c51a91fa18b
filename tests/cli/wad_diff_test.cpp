// gp4mod wad diff, run through the program.

#include "fixtures/bytes.h"
#include "fixtures/wad_file.h"
#include "tests/cli/gp4mod_runner.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

using fixtures::MakeWad;
using fixtures::Pattern;
using test_support::Bytes;
using test_support::Gp4modRun;
using test_support::RunGp4mod;
using test_support::TempFolder;

namespace {

// The left side of every comparison here, written as a.wad. The sizes 10, 20 and 5 and the
// spelling "Cars\\A.tex" reappear in the expected reports, so a change here must be carried into
// them.
const Bytes kFirst = MakeWad({{"Cars\\A.tex", Pattern(10, 1)}, {"b.tex", Pattern(20, 2)}, {"c.tex", Pattern(5, 3)}});

}  // namespace

TEST(WadDiff, ListsWhatDiffersAndExitsWithZeroOneOrTwo) {
    struct Case {
        const char* label;
        Bytes second;
        Gp4modRun run;
    };
    // Cut to 200 bytes, the archive still announces 3 entries but its directory no longer fits,
    // hence both numbers in the expected message.
    Bytes damaged = kFirst;
    damaged.resize(200);
    // Names pair up without regard to case, and a changed entry is reported in the first archive's
    // spelling. A.tex grows from 10 to 11 bytes, while b.tex keeps its 20 and differs only in
    // content, so the two get different wording. With b.tex held twice in the second archive, the
    // first copy pairs up and the other counts as added.
    const Case cases[] = {
        {"the same entries in another order and case",
         MakeWad({{"c.tex", Pattern(5, 3)}, {"cars\\a.TEX", Pattern(10, 1)}, {"b.tex", Pattern(20, 2)}}),
         {0, "a.wad and b.wad hold the same entries with the same bytes (3 entries)\n", ""}},
        {"changed in size and in bytes, removed and added",
         MakeWad({{"cars\\a.tex", Pattern(11, 1)}, {"b.tex", Pattern(20, 9)}, {"d.tex", Pattern(1, 1)}}),
         {1,
          "changed  Cars\\A.tex  10 -> 11 bytes\n"
          "changed  b.tex  20 bytes, other bytes\n"
          "removed  c.tex  5 bytes\n"
          "added    d.tex  1 byte\n"
          "a.wad -> b.wad: 2 changed, 1 removed, 1 added, 0 the same\n",
          ""}},
        {"a name held twice pairs up in order",
         MakeWad({{"Cars\\A.tex", Pattern(10, 1)}, {"b.tex", Pattern(20, 2)}, {"c.tex", Pattern(5, 3)},
                  {"b.tex", Pattern(20, 2)}}),
         {1, "added    b.tex  20 bytes\na.wad -> b.wad: 0 changed, 0 removed, 1 added, 3 the same\n", ""}},
        {"a damaged archive", damaged,
         {2, "", "gp4mod: b.wad: its directory of 3 entries runs past the end of the file (200 bytes)\n"}},
    };
    // A fresh folder for each case keeps one b.wad from reaching the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.Write("a.wad", kFirst);
        folder.Write("b.wad", c.second);
        EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "diff", "a.wad", "b.wad"}), c.run);
    }
    // none.wad is never written, so this run must fail with status 2 and print no report.
    TempFolder folder;
    folder.Write("a.wad", kFirst);
    EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "diff", "a.wad", "none.wad"}),
              (Gp4modRun{2, "", "gp4mod: none.wad: file not found\n"}));
}

TEST(WadDiff, JsonSaysTheSame) {
    TempFolder folder;
    folder.Write("a.wad", kFirst);
    // An empty entry still counts as added, with size 0; b.tex is the one left unchanged.
    folder.Write("b.wad", MakeWad({{"cars\\a.tex", Pattern(11, 1)}, {"b.tex", Pattern(20, 2)}, {"d.tex", {}}}));
    // Differences give status 1 here too, as in the text report.
    EXPECT_EQ(RunGp4mod(folder.path(), {"wad", "diff", "--json", "a.wad", "b.wad"}), (Gp4modRun{1, R"({
  "first": "a.wad",
  "second": "b.wad",
  "same": false,
  "added": [
    {
      "name": "d.tex",
      "size": 0
    }
  ],
  "removed": [
    {
      "name": "c.tex",
      "size": 5
    }
  ],
  "changed": [
    {
      "name": "Cars\\A.tex",
      "oldSize": 10,
      "newSize": 11
    }
  ],
  "unchanged": 1
}
)", ""}));
}
