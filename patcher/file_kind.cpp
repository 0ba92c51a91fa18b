/*
 * Tells what kind of file is open from its name, first bytes and layout, and throws when a file
 * about to be patched is plainly something else. The two Require functions test the name first,
 * then the contents, and word the refusal by what they recognise. The recognisers share the file's
 * read position, so each seeks before it reads and they can run in any order.
 */
#include "patcher/file_kind.h"

#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/file_error.h"
#include "wad/directory.h"

#include <algorithm>
#include <array>

namespace patcher {

namespace {

// Place in the MZ header of the 32-bit offset of the PE signature.
constexpr std::uint64_t kPeOffsetField = 0x3C;
// Enough of a file's start to tell text from binary values.
constexpr std::size_t kTextSample = 512;

std::string EntriesText(std::uint32_t count) {
    return "a WAD archive of " + std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// An empty file must be ruled out by hand, since IsPlainText is true for no bytes at all. Files
// shorter than the sample are judged by what they have.
bool StartsAsText(platform::BinaryFile& file) {
    std::array<std::uint8_t, kTextSample> start;
    file.Seek(0);
    const std::size_t got = file.ReadSome(start.data(), start.size());
    return got > 0 && IsPlainText(std::span(start.data(), got));
}

[[noreturn]] void Refuse(const platform::BinaryFile& file, const std::string& what) {
    throw platform::FileError(file.path(), what + "; nothing was written");
}

void RefuseKeptCopy(const platform::BinaryFile& file, std::string_view of) {
    const std::string_view ending = KeptCopyEnding(file.path());
    if (!ending.empty())
        Refuse(file, "is a copy that a tool keeps (its name ends in " + std::string(ending) + "), not " +
                         std::string(of));
}

}  // namespace

bool IsWindowsExecutable(platform::BinaryFile& file) {
    const std::uint64_t length = file.Length();
    if (length < kPeOffsetField + 4) return false;
    std::uint8_t mz[2];
    file.Seek(0);
    file.ReadExact(mz, sizeof mz);
    if (mz[0] != 'M' || mz[1] != 'Z') return false;
    file.Seek(kPeOffsetField);
    // Held in 64 bits so that pe + 4 cannot wrap: 0xFFFFFFFF would otherwise become 3 and pass the
    // length test.
    const std::uint64_t pe = file.ReadU32();
    if (pe + 4 > length) return false;
    std::uint8_t signature[4];
    file.Seek(pe);
    file.ReadExact(signature, sizeof signature);
    return signature[0] == 'P' && signature[1] == 'E' && signature[2] == 0 && signature[3] == 0;
}

std::optional<std::uint32_t> WadArchiveEntries(platform::BinaryFile& file) {
    const std::uint64_t length = file.Length();
    if (length < wad::kCountFieldSize) return std::nullopt;
    file.Seek(0);
    const std::uint32_t count = file.ReadU32();
    const std::uint64_t directoryEnd = wad::DirectoryEnd(count);
    if (count == 0 || directoryEnd > length) return std::nullopt;
    bool fits = true;
    std::uint64_t firstData = length;
    std::uint64_t lastEnd = 0;
    wad::ReadDirectoryRecords(file, count, [&](std::uint32_t, const wad::DirectoryRecord& record) {
        // Summed in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 and seem to
        // fit.
        const std::uint64_t end = std::uint64_t{record.offset} + record.size;
        fits = fits && wad::FieldText(record.name).size() < wad::kNameFieldSize && record.offset >= directoryEnd &&
               end <= length;
        firstData = std::min<std::uint64_t>(firstData, record.offset);
        lastEnd = std::max(lastEnd, end);
    });
    // Entries may stand in any order and gaps between them pass; only the lowest start and the
    // highest end must match exactly.
    if (!fits || firstData != directoryEnd || lastEnd != length) return std::nullopt;
    return count;
}

// A file named just ".bak" is not a copy, as the name must be longer than the ending.
std::string_view KeptCopyEnding(const std::filesystem::path& path) {
    const std::string name = platform::Utf8FromPath(path.filename());
    for (std::string_view ending : {".bak", ".orig", ".new"})
        if (name.size() > ending.size() && platform::EndsWithIgnoringAsciiCase(name, ending))
            return ending;
    return {};
}

// Bytes from 0x80 up count as text; control characters other than tab and line ends do not.
bool IsPlainText(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) {
        return b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b != 0x7F);
    });
}

// The name comes first because a kept copy of an executable would pass the content test. After
// that test fails the file is refused in any case, and the remaining checks only choose the
// message.
void RequireGameExecutable(platform::BinaryFile& exe) {
    constexpr std::string_view of = "the game's executable";
    RefuseKeptCopy(exe, of);
    if (IsWindowsExecutable(exe)) return;
    if (exe.Length() == 0) Refuse(exe, "is empty, not a Windows executable");
    if (const auto entries = WadArchiveEntries(exe))
        Refuse(exe, "is " + EntriesText(*entries) + ", not a Windows executable");
    if (StartsAsText(exe)) Refuse(exe, "is text, not a Windows executable");
    std::uint8_t mz[2] = {};
    exe.Seek(0);
    if (exe.ReadSome(mz, sizeof mz) == 2 && mz[0] == 'M' && mz[1] == 'Z')
        Refuse(exe, "has an MZ header but no PE signature inside the file, so it is no Windows executable");
    Refuse(exe, "is not a Windows executable (it does not begin with an MZ header)");
}

// A file of no recognised kind passes; the caller still has to check its length.
void RequireGameSave(platform::BinaryFile& save) {
    constexpr std::string_view of = "the game's save";
    RefuseKeptCopy(save, of);
    if (IsWindowsExecutable(save)) Refuse(save, "is a Windows executable, not a game save");
    if (const auto entries = WadArchiveEntries(save)) Refuse(save, "is " + EntriesText(*entries) + ", not a game save");
}

}  // namespace patcher
