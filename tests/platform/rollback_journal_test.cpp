#include "fixtures/bytes.h"
#include "platform/file_error.h"
#include "platform/folder_lock.h"
#include "platform/le_fields.h"
#include "platform/rollback_journal.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using fixtures::Bytes;
using fixtures::Pattern;
using platform::FolderLock;
using platform::InPlaceWrites;
using test_support::ReadAll;
using test_support::ReadTree;
using test_support::TempFolder;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, Bytes>;

// Three files as a settings run changes them: two ranges of the first, one
// of the second, and two writes of the third that overlap at its end.
struct Game {
    Game() {
        folder.Write("a.exe", Pattern(1000, 1));
        folder.Write("b.wad", Pattern(500, 2));
        folder.Write("c.sav", Pattern(300, 3));
        before = after = ReadTree(folder.path());
        Write("a.exe", 100, Pattern(10, 11));
        Write("a.exe", 600, Pattern(20, 12));
        Write("b.wad", 40, Pattern(8, 13));
        Write("c.sav", 10, Pattern(4, 14));
        Write("c.sav", 296, Pattern(4, 15));
        Write("c.sav", 298, Pattern(2, 16));
    }

    void Write(const std::string& name, std::size_t offset, const Bytes& bytes) {
        writes.Write(folder / name, offset, bytes);
        fixtures::Put(after[name], offset, bytes);
    }

    std::vector<platform::ChangedFile> Apply(const platform::CommitPoint* commit = nullptr) const {
        const auto lock = FolderLock::Take(folder.path(), "testing");
        return platform::WriteAllOrNothing(lock, writes, commit);
    }

    // The run's record as its commit point: record.json, which the run
    // rewrites in the same step.
    platform::CommitPoint RecordedToo() {
        folder.Write("record.json", test_support::ToBytes("the record before"));
        before["record.json"] = test_support::ToBytes("the record before");
        after["record.json"] = test_support::ToBytes("the record after the run");
        return {folder / "record.json", "the record after the run"};
    }

    TempFolder folder;
    Tree before, after;
    InPlaceWrites writes;
};

std::vector<std::string> Recover(const fs::path& folder) {
    const auto lock = FolderLock::Take(folder, "testing");
    return platform::RecoverRollbackJournal(lock);
}

// Sets the step observer for one test.
struct Observing {
    explicit Observing(std::function<void(std::string_view)> observer) {
        platform::SetJournalStepObserver(std::move(observer));
    }
    ~Observing() { platform::SetJournalStepObserver({}); }
};

// What a kill leaves: every file of the folder as it is at that moment.
void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename());
}

std::string At(const fs::path& folder, const std::string& name) { return (folder / name).string(); }

// A journal of the format the run writes, for journals a run never writes.
struct JournalBytes {
    struct Range {
        std::uint64_t offset;
        Bytes before, after;
    };
    struct File {
        std::string name;
        std::uint64_t length;
        std::vector<Range> ranges;
    };
    std::vector<File> files;
    std::uint32_t format = 1;
    // With format 2: the commit file's name, its new content's length and CRC.
    std::string commit = "record.json";
    std::uint64_t commitLength = 0;
    std::uint32_t commitCrc = 0;

    Bytes Encode() const {
        fixtures::ByteWriter w;
        w.Raw(test_support::ToBytes("gp4tools journal")).U32(format).U32(static_cast<std::uint32_t>(files.size()));
        for (const File& f : files) {
            w.U16(static_cast<std::uint16_t>(f.name.size())).Raw(test_support::ToBytes(f.name));
            w.U32(static_cast<std::uint32_t>(f.length)).U32(static_cast<std::uint32_t>(f.length >> 32));
            w.U32(static_cast<std::uint32_t>(f.ranges.size()));
            for (const Range& r : f.ranges)
                w.U32(static_cast<std::uint32_t>(r.offset)).U32(0).U32(static_cast<std::uint32_t>(r.before.size()))
                    .Raw(r.before).Raw(r.after);
        }
        if (format == 2)
            w.U16(static_cast<std::uint16_t>(commit.size())).Raw(test_support::ToBytes(commit))
                .U32(static_cast<std::uint32_t>(commitLength)).U32(0).U32(commitCrc);
        Bytes bytes = w.bytes();
        return fixtures::ByteWriter().Raw(bytes).U32(Crc32(bytes)).bytes();
    }

    static std::uint32_t Crc32(const Bytes& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::uint8_t b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return crc ^ 0xFFFFFFFFu;
    }
};

// The game's writes, killed after each of the run's steps: Image(n) is what
// the folder holds right after step n. With a commit file, record.json takes
// its new content in the same step.
struct KilledRun {
    explicit KilledRun(bool withCommitFile) {
        if (withCommitFile) commit = game.RecordedToo();
        Observing observing([&](std::string_view step) {
            CopyFolder(game.folder.path(), Image(steps.size()));
            steps.emplace_back(step);
        });
        game.Apply(commit ? &*commit : nullptr);
    }

    fs::path Image(std::size_t step) const { return images / std::to_string(step); }

    Game game;
    std::optional<platform::CommitPoint> commit;
    TempFolder images;
    std::vector<std::string> steps;
};

}  // namespace

// Each row is what a kill right after one step of the run leaves, in the
// run without a commit file, the one with it, or both; the next run that
// takes the lock leaves all the files as before the run or all as after it,
// and says what it did. With a commit file, up to its rename every crash
// point ends all as before, the file's new content unstaged; from the rename
// on, all as after.
TEST(RollbackJournal, EveryCrashPointEndsAllBeforeOrAllAfter) {
    enum Runs { kBothRuns, kWithCommitFileOnly };
    enum Outcome { kBefore, kAfter };
    enum Said { kNothing, kUnfinishedRemoved, kNothingChangedYet, kPutBack, kFinished };
    struct Row {
        Runs runs;  // the runs that take this step: with a commit file or without, or only with one
        const char* step;
        Outcome outcome;
        Said said;
        std::vector<std::string> putBack;
    };
    const std::vector<std::string> a{"a.exe"}, ab{"a.exe", "b.wad"}, abc{"a.exe", "b.wad", "c.sav"};
    const Row rows[] = {
        {kBothRuns, "journal written", kBefore, kUnfinishedRemoved, {}},
        {kBothRuns, "journal flushed", kBefore, kUnfinishedRemoved, {}},
        {kBothRuns, "journal named", kBefore, kNothingChangedYet, {}},
        {kWithCommitFileOnly, "record.json staged", kBefore, kNothingChangedYet, {}},
        {kWithCommitFileOnly, "record.json flushed", kBefore, kNothingChangedYet, {}},
        {kBothRuns, "a.exe: 10 bytes written at offset 100", kBefore, kPutBack, a},
        {kBothRuns, "a.exe: 20 bytes written at offset 600", kBefore, kPutBack, a},
        {kBothRuns, "a.exe flushed", kBefore, kPutBack, a},
        {kBothRuns, "b.wad: 8 bytes written at offset 40", kBefore, kPutBack, ab},
        {kBothRuns, "b.wad flushed", kBefore, kPutBack, ab},
        {kBothRuns, "c.sav: 4 bytes written at offset 10", kBefore, kPutBack, abc},
        {kBothRuns, "c.sav: 4 bytes written at offset 296", kBefore, kPutBack, abc},
        {kBothRuns, "c.sav flushed", kBefore, kPutBack, abc},
        {kWithCommitFileOnly, "record.json named", kAfter, kFinished, {}},
        {kBothRuns, "journal removed", kAfter, kNothing, {}},
    };
    for (const bool withCommitFile : {false, true}) {
        SCOPED_TRACE(withCommitFile ? "with a commit file" : "without a commit file");
        const KilledRun run(withCommitFile);
        EXPECT_EQ(ReadTree(run.game.folder.path()), run.game.after);
        std::size_t step = 0;
        for (const Row& row : rows) {
            if (row.runs == kWithCommitFileOnly && !withCommitFile) continue;
            SCOPED_TRACE(row.step);
            ASSERT_LT(step, run.steps.size());
            EXPECT_EQ(run.steps[step], row.step);
            const fs::path image = run.Image(step);
            const std::vector<std::string> said = Recover(image);
            EXPECT_EQ(ReadTree(image), row.outcome == kBefore ? run.game.before : run.game.after);
            const auto names = [&](const std::vector<std::string>& files) {
                std::string text;
                for (std::size_t k = 0; k < files.size(); ++k)
                    text += (k == 0 ? "" : k + 1 == files.size() ? " and " : ", ") + At(image, files[k]);
                return text;
            };
            const std::string files = names(abc);
            const std::map<Said, std::vector<std::string>> texts{
                {kNothing, {}},
                {kUnfinishedRemoved,
                 {"Removed " + At(image, "gp4tools.journal.new") +
                  ", a journal left unfinished by a run interrupted before it changed any file."}},
                {kNothingChangedYet,
                 {"Removed " + At(image, "gp4tools.journal") + ", left by a run interrupted before it changed " +
                  files + "; they are as they were."}},
                {kPutBack,
                 {"An interrupted run had begun changing " + names(row.putBack) +
                  " in place; put back as before that run."}},
                {kFinished,
                 {"Removed " + At(image, "gp4tools.journal") + ", left by a run interrupted once it had changed " +
                  files + " and recorded it in " + At(image, "record.json") + "; they are as that run left them."}},
            };
            EXPECT_EQ(said, texts.at(row.said));
            // The run after that finds nothing to do.
            EXPECT_TRUE(Recover(image).empty());
            ++step;
        }
        EXPECT_EQ(step, run.steps.size());
    }
}

// A committed run whose files lost bytes since (none of a flushed run
// should, but the journal holds them) gets them written again.
TEST(RollbackJournal, WithACommitFileBytesLostAfterTheCommitPointAreWrittenAgain) {
    const KilledRun run(true);
    const auto named = std::find(run.steps.begin(), run.steps.end(), "record.json named");
    ASSERT_NE(named, run.steps.end());
    const fs::path image = run.Image(named - run.steps.begin());
    fixtures::WriteFile(image / "b.wad", run.game.before.at("b.wad"));
    EXPECT_EQ(Recover(image), std::vector<std::string>{"An interrupted run had changed " + At(image, "b.wad") +
                                                       " in place and recorded it in " + At(image, "record.json") +
                                                       "; finished as that run left them."});
    EXPECT_EQ(ReadTree(image), run.game.after);
}

// A failure before the commit file's rename leaves everything as it was;
// one after it, everything as the run leaves it; the error says which.
TEST(RollbackJournal, WithACommitFileAFailureSaysWhetherTheRunWasMade) {
    const struct {
        const char* step;
        bool after;
        std::string said;
    } rows[] = {
        {"record.json staged", false, "input/output error; every file this run was to change is as it was"},
        {"b.wad flushed", false, "input/output error; every file this run was to change is as it was"},
        {"record.json named", true, "input/output error; every change of this run was made, and the next run that "
                                    "changes files in "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        Game game;
        const platform::CommitPoint commit = game.RecordedToo();
        {
            Observing observing([&](std::string_view step) {
                if (step == row.step) throw platform::FileError(game.folder / "b.wad", "input/output error");
            });
            try {
                game.Apply(&commit);
                ADD_FAILURE() << "no error";
            } catch (const platform::FileError& e) {
                EXPECT_TRUE(e.problem().starts_with(row.said)) << e.problem();
            }
        }
        Recover(game.folder.path());
        EXPECT_EQ(ReadTree(game.folder.path()), row.after ? game.after : game.before);
    }

    // With no byte to change, only the commit file takes its new content.
    Game game;
    const platform::CommitPoint commit = game.RecordedToo();
    game.Apply();
    game.before = ReadTree(game.folder.path());
    game.Apply(&commit);
    game.before["record.json"] = game.after["record.json"];
    EXPECT_EQ(ReadTree(game.folder.path()), game.before);
}

// A power cut may lose any write made since the journal was flushed, or
// keep half of one; a kill may stop the playback itself. The journal puts
// each of these back too.
TEST(RollbackJournal, WritesLostOrTornAndAPlaybackCutShortArePutBack) {
    Game game;
    TempFolder images;
    {
        Observing observing([&](std::string_view step) {
            if (step == "journal named") CopyFolder(game.folder.path(), images / "named");
            if (step == "b.wad flushed") CopyFolder(game.folder.path(), images / "flushed");
        });
        game.Apply();
    }
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> arrange;  // from the image of the journal just named
    };
    const Row rows[] = {
        {"half of a range written",
         [&](const fs::path& image) {
             Bytes a = ReadAll(image / "a.exe");
             std::copy_n(game.after.at("a.exe").begin() + 600, 10, a.begin() + 600);
             fixtures::WriteFile(image / "a.exe", a);
         }},
        {"the last file written, the first not",
         [&](const fs::path& image) { fixtures::WriteFile(image / "c.sav", game.after.at("c.sav")); }},
        {"every file written, the journal still there",
         [&](const fs::path& image) {
             for (const auto& [name, bytes] : game.after) fixtures::WriteFile(image / name, bytes);
         }},
        {"the playback killed after its first file",
         [&](const fs::path& image) {
             fs::remove_all(image);
             CopyFolder(images / "flushed", images / "playback");
             Observing observing([&](std::string_view step) {
                 if (step == "a.exe put back") CopyFolder(images / "playback", image);
             });
             Recover(images / "playback");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path image = images / "row";
        fs::remove_all(image);
        CopyFolder(images / "named", image);
        row.arrange(image);
        ASSERT_TRUE(fs::exists(image / "gp4tools.journal"));
        EXPECT_FALSE(Recover(image).empty());
        EXPECT_EQ(ReadTree(image), game.before);
    }
}

// A journal that does not hold up is never played back: the run that finds
// it changes nothing, keeps it, and says what is wrong with it.
TEST(RollbackJournal, ADamagedOrHandMadeJournalIsRefusedAndChangesNothing) {
    const Bytes a = Pattern(1000, 1);
    const JournalBytes::File sound{"a.exe", 1000, {{100, Bytes(a.begin() + 100, a.begin() + 110), Pattern(10, 9)}}};
    const auto with = [&](const std::function<void(JournalBytes&)>& change) {
        JournalBytes journal{{sound}};
        change(journal);
        return journal.Encode();
    };
    struct Row {
        const char* what;
        Bytes journal;
        std::string problem;  // what the refusal says is wrong
    };
    Bytes flipped = with([](JournalBytes&) {});
    flipped[30] ^= 1;
    Bytes cut = with([](JournalBytes&) {});
    cut.resize(cut.size() - 9);
    Bytes trailing = JournalBytes{{sound}}.Encode();
    trailing.resize(trailing.size() - 4);
    trailing.push_back(0);
    trailing = fixtures::ByteWriter().Raw(trailing).U32(JournalBytes::Crc32(trailing)).bytes();
    const Row rows[] = {
        {"a byte changed", flipped, "its checksum does not match its content"},
        {"cut short", cut, "its checksum does not match its content"},
        {"too short for a journal", {1, 2, 3}, "it is too short to be one"},
        {"another format", with([](JournalBytes& j) { j.format = 3; }),
         "it is of format 3, which this program does not know"},
        {"a commit file in the folder above",
         with([](JournalBytes& j) {
             j.format = 2;
             j.commit = "../record.json";
         }),
         "it names \"../record.json\" as its commit file, which is no file of its folder"},
        {"a commit file that is also a changed file",
         with([](JournalBytes& j) {
             j.format = 2;
             j.commit = "A.exe";
         }),
         "it names A.exe as a changed file and its commit file"},
        {"a commit file cut off",
         [&] {
             Bytes b = with([](JournalBytes& j) { j.format = 2; });
             b.erase(b.end() - 10, b.end() - 4);
             b.resize(b.size() - 4);
             return fixtures::ByteWriter().Raw(b).U32(JournalBytes::Crc32(b)).bytes();
         }(),
         "it ends inside a record"},
        {"no file", with([](JournalBytes& j) { j.files.clear(); }), "it names no file"},
        {"a file in the folder above", with([](JournalBytes& j) { j.files[0].name = "../a.exe"; }),
         "it names \"../a.exe\", which is no file of its folder"},
        {"a file in a folder below", with([](JournalBytes& j) { j.files[0].name = "sub\\a.exe"; }),
         "it names \"sub\\a.exe\", which is no file of its folder"},
        {"a file of a drive", with([](JournalBytes& j) { j.files[0].name = "C:a.exe"; }),
         "it names \"C:a.exe\", which is no file of its folder"},
        {"the same file twice",
         with([&](JournalBytes& j) {
             j.files.push_back(j.files[0]);
             j.files[1].name = "A.EXE";
         }),
         "it names A.EXE twice"},
        {"a range past the file's end", with([](JournalBytes& j) { j.files[0].ranges[0].offset = 995; }),
         "its range at offset 995 of a.exe does not lie inside the file, after the range before it"},
        {"ranges that overlap",
         with([](JournalBytes& j) { j.files[0].ranges.push_back({105, Bytes(5, 0), Bytes(5, 1)}); }),
         "its range at offset 105 of a.exe does not lie inside the file, after the range before it"},
        {"an empty range",
         with([](JournalBytes& j) {
             j.files[0].ranges[0].before.clear();
             j.files[0].ranges[0].after.clear();
         }),
         "its range at offset 100 of a.exe does not lie inside the file, after the range before it"},
        {"more after the last file", trailing, "it holds more than the files it names"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        folder.Write("a.exe", a);
        const auto journal = folder.Write("gp4tools.journal", row.journal);
        const Tree before = ReadTree(folder.path());
        try {
            Recover(folder.path());
            ADD_FAILURE() << "played back";
        } catch (const platform::FileError& e) {
            EXPECT_EQ(e.path(), journal);
            EXPECT_NE(e.problem().find("cannot be played back: " + row.problem + "."), std::string::npos)
                << e.problem();
            EXPECT_TRUE(e.problem().ends_with("; nothing was changed")) << e.problem();
        }
        EXPECT_EQ(ReadTree(folder.path()), before);
    }

    // A folder where the journal goes is not read at all.
    TempFolder folder;
    fs::create_directories(folder / "gp4tools.journal");
    EXPECT_THROW(Recover(folder.path()), platform::FileError);
    EXPECT_TRUE(fs::is_directory(folder / "gp4tools.journal"));
}

// A file that something else changed after the run was interrupted (the
// game rewrites its save) holds neither the run's bytes nor the old ones:
// it is left as it is, and the run's other files are put back.
TEST(RollbackJournal, AFileChangedSinceIsLeftAsItIsAndSaidSo) {
    Game game;
    TempFolder images;
    {
        Observing observing([&](std::string_view step) {
            if (step == "c.sav: 4 bytes written at offset 10") CopyFolder(game.folder.path(), images / "killed");
        });
        game.Apply();
    }
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::optional<Bytes> left;  // what the changed file holds
        std::string said;           // "@" stands for its path
    };
    const Bytes rewritten = Pattern(300, 77);
    const Row rows[] = {
        {"rewritten whole", [&](const fs::path& image) { fixtures::WriteFile(image / "c.sav", rewritten); },
         rewritten, "@ holds at offset 10 neither what it held before that run nor what the run wrote"},
        {"of another length", [&](const fs::path& image) { fixtures::WriteFile(image / "c.sav", Pattern(301, 77)); },
         Pattern(301, 77), "@ is 301 bytes long now, not 300"},
        {"gone", [](const fs::path& image) { fs::remove(image / "c.sav"); }, std::nullopt, "@ is gone"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path image = images / "row";
        fs::remove_all(image);
        CopyFolder(images / "killed", image);
        row.change(image);
        const std::vector<std::string> said = Recover(image);
        Tree expected = game.before;
        expected.erase("c.sav");
        if (row.left) expected["c.sav"] = *row.left;
        EXPECT_EQ(ReadTree(image), expected);
        std::string left = row.said;
        left.replace(left.find('@'), 1, At(image, "c.sav"));
        EXPECT_EQ(said, (std::vector<std::string>{
                            "An interrupted run had begun changing " + At(image, "a.exe") + " and " +
                                At(image, "b.wad") + " in place; put back as before that run.",
                            left + ": it has been changed since an interrupted run began changing it in place, and is "
                                   "left as it is now; the run's other files are as they were before it."}));
    }
}

// A failure while the files are changed puts the old bytes back before the
// error leaves the run; one before the journal is named changes nothing.
TEST(RollbackJournal, AFailureAtAnyStepLeavesEveryFileAsItWas) {
    const char* const steps[] = {
        "journal written", "journal flushed", "journal named", "a.exe: 20 bytes written at offset 600",
        "a.exe flushed",   "b.wad flushed",   "c.sav flushed",
    };
    for (const char* failing : steps) {
        SCOPED_TRACE(failing);
        Game game;
        Observing observing([&](std::string_view step) {
            if (step == failing) throw platform::FileError(game.folder / "b.wad", "input/output error");
        });
        try {
            game.Apply();
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            const bool beforeTheJournal = std::string_view(failing).starts_with("journal written") ||
                                          std::string_view(failing).starts_with("journal flushed");
            EXPECT_EQ(e.problem(), beforeTheJournal
                                       ? "input/output error; nothing was changed"
                                       : "input/output error; every file this run was to change is as it was");
        }
        EXPECT_EQ(ReadTree(game.folder.path()), game.before);
    }
}

TEST(RollbackJournal, WritesLieOverEachOtherAndTwoPathsOfOneFileAreOne) {
    TempFolder folder;
    const auto file = folder.Write("GP4.exe", Pattern(100, 1));
    InPlaceWrites writes;
    writes.Write(file, 10, Bytes{1, 2, 3, 4});
    writes.Write(file, 12, Bytes{9, 9, 9, 9});  // overlaps the first
    writes.Write(file, 16, Bytes{5});           // touches it
    writes.Write(file, 50, Bytes{7});
    // The same file through a path spelt otherwise.
    writes.Write(folder.path() / "." / "GP4.exe", 60, Bytes{8});
    const auto ranges = writes.Ranges();
    ASSERT_EQ(ranges.size(), 1u);
    ASSERT_EQ(ranges[0].ranges.size(), 3u);
    EXPECT_EQ(ranges[0].ranges[0].offset, 10u);
    EXPECT_EQ(ranges[0].ranges[0].after, (Bytes{1, 2, 9, 9, 9, 9, 5}));
    EXPECT_EQ(ranges[0].ranges[1].offset, 50u);
    EXPECT_EQ(ranges[0].ranges[2].offset, 60u);

    Bytes block(10, 0);
    writes.LayOver(file, 8, block);
    EXPECT_EQ(block, (Bytes{0, 0, 1, 2, 9, 9, 9, 9, 5, 0}));

    const auto lock = FolderLock::Take(folder.path(), "testing");
    const auto changed = platform::WriteAllOrNothing(lock, writes);
    ASSERT_EQ(changed.size(), 1u);
    const Bytes before = Pattern(100, 1);
    EXPECT_EQ(changed[0].length, 100u);
    EXPECT_EQ(changed[0].ranges[0].before, Bytes(before.begin() + 10, before.begin() + 17));
    Bytes after = before;
    fixtures::Put(after, 10, {1, 2, 9, 9, 9, 9, 5});
    after[50] = 7;
    after[60] = 8;
    EXPECT_EQ(ReadAll(file), after);
}

// Writes that change no byte make no journal; a write outside the folder or
// past a file's end is refused before anything is written.
TEST(RollbackJournal, NothingToChangeOrAWriteItMayNotMakeWritesNothing) {
    TempFolder folder, elsewhere;
    const auto file = folder.Write("GP4.exe", Pattern(100, 1));
    const auto outside = elsewhere.Write("GP4.exe", Pattern(100, 2));
    struct Row {
        const char* what;
        std::function<void(InPlaceWrites&)> plan;
        std::string problem;  // empty: no error
    };
    const Bytes held = Pattern(100, 1);
    const Bytes same(held.begin() + 20, held.begin() + 30);
    const Row rows[] = {
        {"the bytes the file holds", [&](InPlaceWrites& w) { w.Write(file, 20, same); }, ""},
        {"nothing at all", [](InPlaceWrites&) {}, ""},
        {"a file of another folder",
         [&](InPlaceWrites& w) {
             w.Write(file, 0, Bytes{1});
             w.Write(outside, 0, Bytes{1});
         },
         "does not lie in " + folder.path().string() + ", whose files this run changes; nothing was changed"},
        {"past the end", [&](InPlaceWrites& w) { w.Write(file, 0, Bytes{1}); w.Write(file, 98, Bytes{1, 2, 3}); },
         "is 100 bytes long, too short for 3 bytes at offset 98; nothing was changed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Tree before = ReadTree(folder.path());
        const Bytes outsideBefore = ReadAll(outside);
        InPlaceWrites writes;
        row.plan(writes);
        std::vector<std::string> steps;
        Observing observing([&](std::string_view step) { steps.emplace_back(step); });
        const auto lock = FolderLock::Take(folder.path(), "testing");
        if (row.problem.empty()) {
            EXPECT_NO_THROW(platform::WriteAllOrNothing(lock, writes));
        } else {
            try {
                platform::WriteAllOrNothing(lock, writes);
                ADD_FAILURE() << "no error";
            } catch (const platform::FileError& e) {
                EXPECT_EQ(e.problem(), row.problem);
            }
        }
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(ReadTree(folder.path()), before);
        EXPECT_EQ(ReadAll(outside), outsideBefore);
    }
}
