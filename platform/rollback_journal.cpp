/*
 * Overwrites byte ranges in several files of one folder as a single step, and undoes or completes
 * such a step after an interruption. InPlaceWrites gathers the wanted bytes and merges them into
 * ranges; WriteAllOrNothing reads the old bytes, has Encode and PlaceJournal put old and new on
 * disk, and then touches the files. RecoverRollbackJournal reads that journal back through Decode,
 * compares each file with both sets of bytes and writes one of them. The order journal, files,
 * optional commit file, journal removal is what makes a stop at a given point recoverable. Step
 * reports progress to an observer kept in one shared static.
 */
#include "platform/rollback_journal.h"

#include "platform/ascii_case.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_commit.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/interrupted_run.h"
#include "platform/le_fields.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

// The journal, every number little-endian:
//
//   16   "gp4tools journal"
//    4   format: 1, or 2 with a commit file
//    4   number of files
//   per file:
//    2   length of its name, then the name (UTF-8, no folder)
//    8   the file's length, which the run does not change
//    4   number of ranges
//   per range, by offset and apart:
//    8   offset
//    4   size, at least 1
//   size bytes the range held before the run, then size bytes it holds after
//   format 2 only, the commit file:
//    2   length of its name, then the name (UTF-8, no folder)
//    8   length of its new content
//    4   CRC-32 of its new content
//    4   CRC-32 of everything before it
//
// It is written whole and flushed under its unfinished name, and renamed
// only then: a journal under its own name is always complete, so one that
// does not check out was damaged or made by hand, and is never played back.
// Keeping what the run writes beside what it overwrote tells, file by file,
// whether a file still holds this run's work or has been changed since by
// something else (the game rewrites its save), which is then left alone.

namespace {

constexpr std::string_view kMagic = "gp4tools journal";
constexpr std::uint32_t kFormat = 1;
constexpr std::uint32_t kFormatWithCommit = 2;
// Far more than any run writes in place; a bigger file is no journal of ours.
constexpr std::uint64_t kLongestJournal = 64ull << 20;
constexpr std::size_t kLongestName = 1024;

// The observer lives in a function-local static, so it is built on first use and does not depend
// on the order in which other globals are initialised.
std::function<void(std::string_view)>& StepObserver() {
    static std::function<void(std::string_view)> observer;
    return observer;
}

// Called after the action it names has been done. An observer that throws something other than
// FileError passes by the catch in WriteAllOrNothing, so no old bytes are put back and the disk
// stays as a kill at that step would leave it.
void Step(const std::string& what) {
    if (const auto& observer = StepObserver()) observer(what);
}

// Chains: the CRC of a then b is Crc32(b, Crc32(a)).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crcBefore = 0) {
    // Built once, on the first call. Entry 128 shows the loop: seven shifts turn 128 into 1, and
    // the eighth step sees the low bit set and gives 0xEDB88320 ^ 0.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Undoes the final inversion of the previous call, which is what lets blocks be chained. With
    // no bytes and the default start the two inversions cancel, so empty content has CRC 0.
    std::uint32_t crc = crcBefore ^ 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// An empty lock folder means the current one. InFolder maps an empty parent path to "." in the
// same way, so the two compare equal.
fs::path FolderOf(const FolderLock& lock) { return lock.folder().empty() ? fs::path(".") : lock.folder(); }

std::string NameOf(const fs::path& path) { return Utf8FromPath(path.filename()); }

// Equal paths match without asking the disk, so this also works for a file that does not exist
// yet. Otherwise the file system decides, and an error there counts as not the same file.
bool SameFile(const fs::path& a, const fs::path& b) {
    if (a == b) return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

bool InFolder(const fs::path& file, const fs::path& folder) {
    return SameFile(file.parent_path().empty() ? fs::path(".") : file.parent_path(), folder);
}

// A name the journal may hold: one plain file of the folder.
bool IsPlainName(std::string_view name) {
    // The length 4 is given explicitly because the searched set ends in a zero byte, which a plain
    // literal conversion would drop. Separators, colons and the two dot names are refused so that
    // joining the name to the folder cannot lead out of it.
    return !name.empty() && name.size() <= kLongestName && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// ---- The journal's bytes ----

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    std::uint8_t b[2];
    StoreU16LE(b, v);
    out.insert(out.end(), b, b + 2);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t b[4];
    StoreU32LE(b, v);
    out.insert(out.end(), b, b + 4);
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    // The low half goes first, which gives the eight bytes in little-endian order and matches how
    // JournalReader::U64 puts them together.
    PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, static_cast<std::uint32_t>(v >> 32));
}

// A commit file as the journal names it.
struct CommitMark {
    // The journal keeps only the length and checksum of the commit file's content, not the content
    // itself: recovery has to recognise that content at its final name, but never has to write it.
    fs::path path;
    std::uint64_t length = 0;
    std::uint32_t crc = 0;
};

CommitMark MarkOf(const CommitPoint& commit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(commit.content.data());
    return {commit.path, commit.content.size(), Crc32({bytes, commit.content.size()})};
}

std::vector<std::uint8_t> Encode(const std::vector<ChangedFile>& files, const std::optional<CommitMark>& commit) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    // The format number alone tells Decode whether a commit record follows the files, so it must
    // be chosen by the same condition that writes the record further down.
    PutU32(out, commit ? kFormatWithCommit : kFormat);
    PutU32(out, static_cast<std::uint32_t>(files.size()));
    for (const ChangedFile& file : files) {
        const std::string name = NameOf(file.path);
        PutU16(out, static_cast<std::uint16_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        PutU64(out, file.length);
        PutU32(out, static_cast<std::uint32_t>(file.ranges.size()));
        for (const ChangedRange& range : file.ranges) {
            PutU64(out, range.offset);
            // One size serves both copies, since `after` is as long as `before`. Were they to
            // differ, Decode would take the wrong bytes for the second copy and lose its place in
            // everything behind it.
            PutU32(out, static_cast<std::uint32_t>(range.before.size()));
            out.insert(out.end(), range.before.begin(), range.before.end());
            out.insert(out.end(), range.after.begin(), range.after.end());
        }
    }
    if (commit) {
        const std::string name = NameOf(commit->path);
        PutU16(out, static_cast<std::uint16_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        PutU64(out, commit->length);
        PutU32(out, commit->crc);
    }
    // The argument is computed before PutU32 appends anything, so the checksum covers the bytes up
    // to itself and not its own four.
    PutU32(out, Crc32(out));
    return out;
}

// What is wrong with a journal's bytes, in words for the user.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the journal front to back, each read moving at_ on. Running short throws Fault instead of
// reading past the end, so Decode needs no length check of its own before a field. Take returns a
// view into the caller's bytes, which must therefore outlive it.
class JournalReader {
public:
    explicit JournalReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::span<const std::uint8_t> Take(std::uint64_t size) {
        // Compared with what is left rather than by adding to at_: a huge size from a damaged
        // record could overflow the sum, while at_ never exceeds the total and the subtraction
        // cannot wrap.
        if (size > bytes_.size() - at_) throw Fault("it ends inside a record");
        const auto taken = bytes_.subspan(at_, static_cast<std::size_t>(size));
        at_ += static_cast<std::size_t>(size);
        return taken;
    }
    std::uint16_t U16() { return LoadU16LE(Take(2).data()); }
    std::uint32_t U32() { return LoadU32LE(Take(4).data()); }
    std::uint64_t U64() {
        // The low half is read in a statement of its own because the operands of | have no fixed
        // order of evaluation, and the two reads must happen in the order of the bytes.
        const std::uint64_t low = U32();
        return low | (std::uint64_t{U32()} << 32);
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// What a journal names, each path below `folder`.
struct Journal {
    std::vector<ChangedFile> files;
    std::optional<CommitMark> commit;
};

Journal Decode(std::span<const std::uint8_t> bytes, const fs::path& folder) {
    // The smallest size that can hold the magic, the format, the file count and the checksum: 16 +
    // 12 = 28 bytes. It also keeps the subtraction of the checksum's 4 bytes below from wrapping.
    if (bytes.size() < kMagic.size() + 12) throw Fault("it is too short to be one");
    const auto body = bytes.first(bytes.size() - 4);
    // The checksum is tested before any field is interpreted, so a damaged count or length is
    // reported as damage and does not steer the loops below. The later tests still matter for a
    // journal whose checksum fits but whose content makes no sense.
    if (Crc32(body) != LoadU32LE(bytes.data() + body.size())) throw Fault("its checksum does not match its content");
    JournalReader in(body);
    const auto magic = in.Take(kMagic.size());
    if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) throw Fault("it does not begin as a journal does");
    const std::uint32_t format = in.U32();
    if (format != kFormat && format != kFormatWithCommit)
        throw Fault("it is of format " + std::to_string(format) + ", which this program does not know");
    const std::uint32_t count = in.U32();
    if (count == 0) throw Fault("it names no file");
    std::vector<ChangedFile> files;
    std::vector<std::string> names;
    for (std::uint32_t f = 0; f < count; ++f) {
        // The inner read of the length has to finish before Take can start, so nesting the two
        // keeps the order of the bytes.
        const auto nameBytes = in.Take(in.U16());
        const std::string name(nameBytes.begin(), nameBytes.end());
        if (!IsPlainName(name))
            throw Fault("it names \"" + AnsiToUtf8Escaped(name) + "\", which is no file of its folder");
        // Two names that differ only in ASCII case can be one file on a case-insensitive file
        // system. Playing both records back would then write the same file from two sets of old
        // bytes.
        for (const std::string& other : names)
            if (EqualIgnoringAsciiCase(other, name)) throw Fault("it names " + name + " twice");
        names.push_back(name);
        ChangedFile file{folder / PathFromUtf8(name), in.U64(), {}};
        const std::uint32_t ranges = in.U32();
        if (ranges == 0) throw Fault("it names no range of " + name);
        std::uint64_t end = 0;
        for (std::uint32_t r = 0; r < ranges; ++r) {
            ChangedRange range;
            range.offset = in.U64();
            const std::uint32_t size = in.U32();
            // The offset is tested against the length first, so the subtraction cannot wrap. In a
            // file of 100 bytes with the previous range ending at 40, offset 40 with size 60
            // passes, size 61 fails because only 60 bytes are left, and offset 39 fails as an
            // overlap.
            if (size == 0 || range.offset < end || range.offset > file.length || size > file.length - range.offset)
                throw Fault("its range at offset " + std::to_string(range.offset) + " of " + name +
                            " does not lie inside the file, after the range before it");
            const auto before = in.Take(size);
            const auto after = in.Take(size);
            range.before.assign(before.begin(), before.end());
            range.after.assign(after.begin(), after.end());
            // Cannot overflow, since the test above has shown that offset plus size is at most the
            // file's length.
            end = range.offset + size;
            file.ranges.push_back(std::move(range));
        }
        files.push_back(std::move(file));
    }
    std::optional<CommitMark> commit;
    if (format == kFormatWithCommit) {
        const auto nameBytes = in.Take(in.U16());
        const std::string name(nameBytes.begin(), nameBytes.end());
        if (!IsPlainName(name))
            throw Fault("it names \"" + AnsiToUtf8Escaped(name) + "\" as its commit file, which is no file of its folder");
        // A file that is changed in place cannot also be the one whose content decides whether the
        // run had committed.
        for (const std::string& other : names)
            if (EqualIgnoringAsciiCase(other, name)) throw Fault("it names " + name + " as a changed file and its commit file");
        const std::uint64_t length = in.U64();
        commit = CommitMark{folder / PathFromUtf8(name), length, in.U32()};
    }
    // Left-over bytes mean that the counts and the content disagree, so the journal is refused
    // even though its checksum fits.
    if (!in.AtEnd()) throw Fault("it holds more than the files it names");
    return {std::move(files), std::move(commit)};
}

// True when the file at `path` holds, whole, the content `mark` describes.
bool HoldsContent(const fs::path& path, const CommitMark& mark) {
    std::error_code ec;
    // symlink_status looks at the name itself, so a link is not followed and does not count, even
    // when it leads to a file with the right content.
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
    std::uint64_t length = 0;
    auto in = BinaryFile::OpenRead(path, length);
    // The cheap test comes first: a file of another length is ruled out without reading it.
    if (length != mark.length) return false;
    std::vector<std::uint8_t> block(std::size_t{1} << 16);
    std::uint32_t crc = 0;
    // Reads in blocks of 64 KiB so that a large file is not held in memory: 70000 bytes are taken
    // as 65536 and then 4464, the CRC carried from one block to the next.
    for (std::uint64_t left = length; left > 0;) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        in.ReadExact(block.data(), size);
        crc = Crc32({block.data(), size}, crc);
        left -= size;
    }
    return crc == mark.crc;
}

// ---- Writing ----

std::string NamesText(const std::vector<fs::path>& paths) {
    // Joins names as a sentence would: one stands alone, two give "a and b", three give "a, b and
    // c".
    std::string text;
    for (std::size_t i = 0; i < paths.size(); ++i)
        text += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + Utf8FromPath(paths[i]);
    return text;
}

// Used while another error is being handled. It swallows its own failure so that the error the
// user gets to see is the first one.
void RemoveQuietly(const fs::path& path) noexcept {
    std::error_code ec;
    fs::remove(path, ec);
}

// Writes and flushes the journal under its unfinished name, then names it.
void PlaceJournal(const fs::path& folder, const std::vector<std::uint8_t>& bytes) {
    const auto journal = folder / std::string(kJournalFileName);
    const auto unfinished = folder / std::string(kUnfinishedJournalFileName);
    std::error_code ec;
    // A journal already there may be the sole copy of an earlier run's old bytes, so it must not
    // be replaced. A link of that name, even a broken one, counts as being there too.
    if (fs::exists(fs::symlink_status(journal, ec)))
        throw FileError(journal, "is left by an interrupted run, which must be put right first; nothing was changed");
    bool made = false;
    // An interrupt removes it until it takes its name; from then on the next
    // run plays it back.
    UnfinishedFile removedOnInterrupt;
    try {
        {
            auto out = CreateUnfinished(unfinished, removedOnInterrupt);
            // Set only after the creation has succeeded, so the handler below does not delete a
            // file that this call did not make.
            made = true;
            out.Write(bytes.data(), bytes.size());
            Step("journal written");
            out.FlushToDisk();
            out.Close();
            Step("journal flushed");
        }
        // An interrupt waits for the rename: it finds the journal either
        // still to remove or in place, for the next run to play back.
        const InterruptsHeld held;
        removedOnInterrupt.Finish();
        RenamePath(unfinished, journal);
    } catch (const FileError& e) {
        if (made) RemoveQuietly(unfinished);
        throw FileError(e.path(), e.problem() + "; nothing was changed");
    }
    // Comes before the caller's first write in place: the old bytes are of no use after a crash
    // unless the journal can be found under its name.
    SyncFolder(folder);
}

// Writes every range's `before` back into the open files and flushes them.
void WriteBefore(std::vector<ChangedFile>& files, std::vector<BinaryFile>& open) {
    // The two vectors run in parallel, open[i] being the handle for files[i]. Ranges the run had
    // not reached yet are written as well, which merely puts the same bytes over themselves, so no
    // record of progress is needed.
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (const ChangedRange& range : files[i].ranges) {
            open[i].Seek(range.offset);
            open[i].Write(range.before.data(), range.before.size());
        }
        open[i].FlushToDisk();
    }
}

}  // namespace

// ---- InPlaceWrites ----

std::size_t InPlaceWrites::IndexOf(const fs::path& file) const {
    // Compares the paths as written first, which costs no disk access; only when none matches does
    // the second pass ask the file system whether two spellings lead to one file.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i].path == file) return i;
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (SameFile(files_[i].path, file)) return i;
    return files_.size();
}

void InPlaceWrites::Write(const fs::path& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    // With this limit, offset plus size cannot wrap for any stored piece, and LayOver and Ranges
    // rely on that when they compute a piece's end.
    if (offset > UINT64_MAX - bytes.size()) throw std::invalid_argument("a write past the largest file offset");
    const std::size_t i = IndexOf(file);
    // The path of the first write stands for the file from here on, in the ranges and in messages,
    // even if later writes spell it differently.
    if (i == files_.size()) files_.push_back({file, {}});
    files_[i].pieces.push_back({offset, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
}

bool InPlaceWrites::LayOver(const fs::path& file, std::uint64_t offset, std::span<std::uint8_t> block) const {
    const std::size_t i = IndexOf(file);
    if (i == files_.size()) return false;
    const std::uint64_t blockEnd = offset + block.size();
    bool laid = false;
    for (const Piece& piece : files_[i].pieces) {
        // Cuts the piece to the part that lies in the block. For a block of 16 bytes at offset 100
        // and a piece of 10 bytes at 110, this gives 110 to 116: the piece's first six bytes go to
        // block positions 10 to 15. Pieces are visited in the order they were written, so a later
        // one wins where they overlap.
        const std::uint64_t from = std::max(offset, piece.offset);
        const std::uint64_t to = std::min(blockEnd, piece.offset + piece.bytes.size());
        if (from >= to) continue;
        std::copy_n(piece.bytes.begin() + static_cast<std::ptrdiff_t>(from - piece.offset), to - from,
                    block.begin() + static_cast<std::ptrdiff_t>(from - offset));
        laid = true;
    }
    return laid;
}

std::vector<ChangedFile> InPlaceWrites::Ranges() const {
    std::vector<ChangedFile> files;
    for (const File& f : files_) {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;  // [start, end)
        for (const Piece& piece : f.pieces) spans.emplace_back(piece.offset, piece.offset + piece.bytes.size());
        // Sorting by start lets one pass merge the spans, as each has to be compared only with the
        // range opened last. The order of the writes is lost here, which does no harm because the
        // bytes are filled in afterwards by LayOver.
        std::sort(spans.begin(), spans.end());
        ChangedFile file{f.path, 0, {}};
        std::vector<std::uint64_t> ends;
        for (const auto& [start, end] : spans) {
            // The <= also joins spans that merely touch: [0,4), [4,8) and [10,12) become [0,8) and
            // [10,12).
            if (!ends.empty() && start <= ends.back()) {
                // The larger end is kept because a span may lie within the one before: [0,10)
                // followed by [2,5) must still end at 10.
                ends.back() = std::max(ends.back(), end);
                continue;
            }
            file.ranges.push_back({start, {}, {}});
            ends.push_back(end);
        }
        for (std::size_t r = 0; r < file.ranges.size(); ++r)
            file.ranges[r].after.resize(static_cast<std::size_t>(ends[r] - file.ranges[r].offset));
        // A range is the union of its pieces, so LayOver fills it completely and none of the zeros
        // from the resize remain.
        for (ChangedRange& range : file.ranges) LayOver(f.path, range.offset, range.after);
        files.push_back(std::move(file));
    }
    return files;
}

// ---- The run ----

// Writes and flushes the commit file's new content as NAME.new.
void StageCommit(const CommitPoint& commit) {
    // Leaves the old file under the final name untouched. The content is flushed here because the
    // later rename commits the run, and must not give the name to content that has not reached the
    // disk.
    auto out = BinaryFile::Create(TemporaryPathFor(commit.path));
    out.Write(commit.content.data(), commit.content.size());
    Step(NameOf(commit.path) + " staged");
    out.FlushToDisk();
    out.Close();
    Step(NameOf(commit.path) + " flushed");
}

std::vector<ChangedFile> WriteAllOrNothing(const FolderLock& lock, const InPlaceWrites& writes,
                                           const CommitPoint* commit) {
    const fs::path folder = FolderOf(lock);
    if (commit && !InFolder(commit->path, folder))
        throw FileError(commit->path, "does not lie in " + Utf8FromPath(folder) +
                                          ", whose files this run changes; nothing was changed");
    std::vector<ChangedFile> files = writes.Ranges();
    // The handles stay open from the first read until after the commit, in the order of `files`,
    // so a rollback writes through the same handles and need not open anything again.
    std::vector<BinaryFile> open;
    bool changes = false;
    for (ChangedFile& file : files) {
        if (!InFolder(file.path, folder))
            throw FileError(file.path, "does not lie in " + Utf8FromPath(folder) +
                                           ", whose files this run changes; nothing was changed");
        BinaryFile& f = open.emplace_back(BinaryFile::OpenReadWrite(file.path));
        file.length = f.Length();
        for (ChangedRange& range : file.ranges) {
            // Tested as a remainder so that nothing overflows: with 100 bytes and a range of 8 at
            // offset 96, 8 is more than the 4 left and the run is refused. Writing it would
            // lengthen the file, which the journal could not undo.
            if (range.offset > file.length || range.after.size() > file.length - range.offset)
                throw FileError(file.path, "is " + std::to_string(file.length) + " bytes long, too short for " +
                                               std::to_string(range.after.size()) + " bytes at offset " +
                                               std::to_string(range.offset) + "; nothing was changed");
            range.before.resize(range.after.size());
            f.Seek(range.offset);
            f.ReadExact(range.before.data(), range.before.size());
            changes = changes || range.before != range.after;
        }
    }
    // Also taken when there are no writes at all. With no byte to change in place, the rename of
    // the commit file is already a single step and needs no journal.
    if (!changes) {
        if (commit) {
            try {
                StageCommit(*commit);
                RenamePath(TemporaryPathFor(commit->path), commit->path);
            } catch (const FileError& e) {
                RemoveQuietly(TemporaryPathFor(commit->path));
                throw FileError(e.path(), e.problem() + "; nothing was changed");
            }
            SyncFolder(folder);
            Step(NameOf(commit->path) + " named");
        }
        return files;
    }

    std::optional<CommitMark> mark;
    if (commit) mark = MarkOf(*commit);
    // From here on there is a journal to answer for. A failure inside PlaceJournal is thrown from
    // outside the try below, as no file has been changed and there is nothing to put back.
    PlaceJournal(folder, Encode(files, mark));
    const auto journal = folder / std::string(kJournalFileName);
    // Decides which way a failure is settled: while false, the old bytes go back; once true, the
    // new ones have to stay.
    bool committed = false;
    try {
        Step("journal named");
        // Staged before the first write in place, so that trouble such as a full disk shows up
        // while the files still hold their old bytes.
        if (commit) StageCommit(*commit);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string name = NameOf(files[i].path);
            for (const ChangedRange& range : files[i].ranges) {
                open[i].Seek(range.offset);
                open[i].Write(range.after.data(), range.after.size());
                Step(name + ": " + std::to_string(range.after.size()) + " bytes written at offset " +
                     std::to_string(range.offset));
            }
            // Each file has to be on the disk before the step that commits, since after it the old
            // bytes are no longer put back.
            open[i].FlushToDisk();
            Step(name + " flushed");
        }
        if (commit) {
            RenamePath(TemporaryPathFor(commit->path), commit->path);
            committed = true;
            SyncFolder(folder);
            Step(NameOf(commit->path) + " named");
        }
        // Without a commit file this removal is the commit. With one, the run is already committed
        // and this clears away a journal that would only lead recovery to finish work that is
        // done.
        RemoveFile(journal);
    } catch (const FileError& e) {
        // A rename that failed may yet have been made.
        if (commit && !committed) {
            try {
                committed = !FileExists(TemporaryPathFor(commit->path)) && HoldsContent(commit->path, *mark);
            } catch (const FileError&) {
                // Not known to be made: the journal is played back.
            }
        }
        // Putting the old bytes back now would make the commit file disagree with the files it
        // describes, so the handler reports the error and leaves the new bytes in place.
        if (committed)
            throw FileError(e.path(), e.problem() + "; every change of this run was made, and the next run that "
                                                    "changes files in " + Utf8FromPath(folder) + " removes " +
                                          std::string(kJournalFileName));
        // The journal still stands for the old bytes: put them back now, or
        // leave them to the next run.
        try {
            // Flushes the old bytes before the journal is removed below. In the other order a
            // crash could lose both the restored bytes and the copy to restore them from.
            WriteBefore(files, open);
            if (commit) RemoveFile(TemporaryPathFor(commit->path));
        } catch (const FileError&) {
            throw FileError(e.path(), e.problem() + "; the files this run had begun to change are put back by the "
                                                    "next run that changes files in " + Utf8FromPath(folder) +
                                          ", from " + std::string(kJournalFileName));
        }
        try {
            // Tried apart from the restore because its failure means something else to the user:
            // the files are already right, and a journal played back later would find nothing to
            // change.
            RemoveFile(journal);
        } catch (const FileError&) {
            throw FileError(e.path(), e.problem() + "; every file this run was to change is as it was, and the "
                                                    "next run removes " + std::string(kJournalFileName));
        }
        SyncFolder(folder);
        throw FileError(e.path(), e.problem() + "; every file this run was to change is as it was");
    }
    SyncFolder(folder);
    Step("journal removed");
    for (BinaryFile& f : open) f.Close();
    return files;
}

std::vector<std::string> RecoverRollbackJournal(const FolderLock& lock) {
    const fs::path folder = FolderOf(lock);
    const auto journal = folder / std::string(kJournalFileName);
    const auto unfinished = folder / std::string(kUnfinishedJournalFileName);
    std::vector<std::string> done;
    std::error_code ec;
    // Only for errors found before any file named by the journal has been written, as its text
    // promises that nothing was changed.
    const auto refuse = [&](const fs::path& path, const std::string& problem) {
        return FileError(path, problem + "; nothing was changed");
    };

    if (fs::exists(fs::symlink_status(unfinished, ec))) {
        // Never named, so the run that wrote it had changed nothing yet.
        try {
            RemoveFile(unfinished);
        } catch (const FileError& e) {
            throw refuse(unfinished, "is left unfinished by an interrupted run and " + e.problem() +
                                         "; remove it, then try again");
        }
        SyncFolder(folder);
        Step("unfinished journal removed");
        done.push_back("Removed " + Utf8FromPath(unfinished) +
                       ", a journal left unfinished by a run interrupted before it changed any file.");
    }
    const auto status = fs::symlink_status(journal, ec);
    if (!fs::exists(status)) return done;
    // The name itself is examined, so a link or a folder there is refused rather than followed,
    // read or deleted.
    if (!fs::is_regular_file(status))
        throw refuse(journal, "is left where a run keeps its journal, but it is not a plain file; remove it, then "
                              "try again");

    Journal read;
    try {
        std::uint64_t length = 0;
        auto in = BinaryFile::OpenRead(journal, length);
        // Tested before the buffer is allocated, so a huge file under this name does not cost its
        // own size in memory.
        if (length > kLongestJournal) throw Fault("it is larger than any journal a run writes");
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        in.ReadExact(bytes.data(), bytes.size());
        in.Close();
        read = Decode(bytes, folder);
    } catch (const Fault& fault) {
        throw refuse(journal, std::string("is left by an interrupted run but cannot be played back: ") + fault.what() +
                                  ". The files it names may hold part of what that run wrote; remove it once they are "
                                  "checked");
    }

    const std::vector<ChangedFile>& files = read.files;
    // A run whose commit file took its place had committed: it is finished
    // rather than undone.
    const bool forward = read.commit && HoldsContent(read.commit->path, *read.commit);
    // Returns a reference to one of the journal's own vectors, so choosing the direction copies
    // nothing. The comparison and the write below both go through it and so cannot pick different
    // sides.
    const auto target = [&](const ChangedRange& range) -> const std::vector<std::uint8_t>& {
        return forward ? range.after : range.before;
    };

    // Every file is judged before any is written.
    std::vector<fs::path> putBack, untouched;
    std::vector<std::string> leftAlone;
    std::vector<const ChangedFile*> toPutBack;
    std::vector<BinaryFile> open;
    for (const ChangedFile& file : files) {
        if (!FileExists(file.path)) {
            leftAlone.push_back(Utf8FromPath(file.path) + " is gone");
            continue;
        }
        auto f = BinaryFile::OpenReadWrite(file.path);
        // The journal's ranges were checked against the recorded length, so once the lengths
        // agree, the reads below stay inside the file.
        if (const std::uint64_t length = f.Length(); length != file.length) {
            leftAlone.push_back(Utf8FromPath(file.path) + " is " + std::to_string(length) + " bytes long now, not " +
                                std::to_string(file.length));
            continue;
        }
        bool differs = false;
        std::optional<std::uint64_t> foreign;
        for (const ChangedRange& range : file.ranges) {
            std::vector<std::uint8_t> now(range.before.size());
            f.Seek(range.offset);
            f.ReadExact(now.data(), now.size());
            // Judged byte by byte, because an interrupted write may have reached only part of a
            // range. With AA BB before and CC DD after, CC BB is still this run's work, whereas CC
            // EE is foreign at the second byte. Only the first such offset is kept, for the
            // message.
            for (std::size_t k = 0; k < now.size() && !foreign; ++k)
                if (now[k] != range.before[k] && now[k] != range.after[k]) foreign = range.offset + k;
            differs = differs || now != target(range);
        }
        if (foreign) {
            leftAlone.push_back(Utf8FromPath(file.path) + " holds at offset " + std::to_string(*foreign) +
                                " neither what it held before that run nor what the run wrote");
            continue;
        }
        // The file already holds the wanted bytes, for instance because the run stopped before
        // reaching it, so it is not written again.
        if (!differs) {
            untouched.push_back(file.path);
            continue;
        }
        putBack.push_back(file.path);
        // Points into read.files, which is not altered after decoding, so the pointers stay valid.
        // This vector, `putBack` and `open` grow together and share their indexes.
        toPutBack.push_back(&file);
        open.push_back(std::move(f));
    }
    // The journal stays until all of these files are flushed, so recovery may itself be cut off.
    // The bytes are then still a mix of before and after, which the next run accepts and completes
    // in the same way.
    for (std::size_t i = 0; i < toPutBack.size(); ++i) {
        for (const ChangedRange& range : toPutBack[i]->ranges) {
            open[i].Seek(range.offset);
            open[i].Write(target(range).data(), target(range).size());
        }
        open[i].FlushToDisk();
        open[i].Close();
        Step(NameOf(toPutBack[i]->path) + (forward ? " finished" : " put back"));
    }
    // Applies only when undoing: when finishing forward, the rename has already turned NAME.new
    // into the commit file.
    if (read.commit && !forward && fs::exists(fs::symlink_status(TemporaryPathFor(read.commit->path), ec))) {
        RemoveFile(TemporaryPathFor(read.commit->path));
        Step(NameOf(read.commit->path) + " unstaged");
    }
    try {
        RemoveFile(journal);
    } catch (const FileError& e) {
        throw FileError(journal, e.problem() + "; the files it names are put back as they were before the "
                                               "interrupted run that left it, so remove it, then try again");
    }
    SyncFolder(folder);
    Step("journal removed");

    if (forward) {
        const std::string recorded = " and recorded it in " + Utf8FromPath(read.commit->path);
        // At least one file was written, so those are named. The message about removing the
        // journal appears only when no file was written and none was left alone; files left alone
        // each get a text of their own below.
        if (!putBack.empty())
            done.push_back("An interrupted run had changed " + NamesText(putBack) + " in place" + recorded +
                           "; finished as that run left them.");
        else if (leftAlone.empty())
            done.push_back("Removed " + Utf8FromPath(journal) + ", left by a run interrupted once it had changed " +
                           NamesText(untouched) + recorded + "; they are as that run left them.");
        for (const std::string& left : leftAlone)
            done.push_back(left + ": it has been changed since an interrupted run changed it in place" + recorded +
                           ", and is left as it is now; the run's other files are as that run left them.");
        return done;
    }
    // The same choice of messages for a run that was undone, worded for files that are back to
    // their state before it.
    if (!putBack.empty())
        done.push_back("An interrupted run had begun changing " + NamesText(putBack) +
                       " in place; put back as before that run.");
    else if (leftAlone.empty())
        done.push_back("Removed " + Utf8FromPath(journal) + ", left by a run interrupted before it changed " +
                       NamesText(untouched) + "; they are as they were.");
    for (const std::string& left : leftAlone)
        done.push_back(left + ": it has been changed since an interrupted run began changing it in place, and is "
                              "left as it is now; the run's other files are as they were before it.");
    return done;
}

void SetJournalStepObserver(std::function<void(std::string_view step)> observer) {
    // Replaces the previous observer. An empty function switches reporting off, since Step tests
    // it before calling.
    StepObserver() = std::move(observer);
}

}  // namespace platform
