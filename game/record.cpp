/*
 * Turns the record of installed runs into JSON text and back, refusing text that contradicts
 * itself. LoadRecord fetches the text with RecordFileText and gives it to Reader, which walks the
 * document from the top down, carries a Place along so that errors name the spot, and compares
 * runs with files at the end. RecordText writes the same layout: each run and each file gets a
 * check of its own, and the outline of counters, run numbers and file names gets another. Whatever
 * RecordText writes Reader has to accept, so a change to the layout belongs in both.
 */
#include "game/record.h"

#include "game/record_check.h"
#include "game/record_document.h"

#include "installer/contained_name.h"
#include "platform/ascii_case.h"
#include "platform/binary_file.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "wad/name_field.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <set>
#include <span>

namespace game {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// Reader accepts this number alone, so raising it shuts out every record written before unless
// Read learns to take both.
constexpr int kVersion = 1;
// Written for people who open the file. Read asks nothing of it and the outline leaves it out, so
// its wording can change without upsetting a check.
constexpr std::string_view kAbout =
    "What gp4mod and packsmith installed in this game folder, in the order it ran. They read it to show what "
    "is installed and to take any of it out again; the store beside it keeps the files each package installed.";
// A record of many thousands of runs is a few MiB; anything much larger is
// not one.
constexpr std::uint64_t kLargestRecord = std::uint64_t{256} << 20;
// A file's starting point is either the file's own name with this added, as in a.wad.orig, or a
// numbered file in the store.
constexpr std::string_view kOriginalEnding = ".orig";
// No block a settings run writes is longer; a range says what it found and
// what it wrote in full.
constexpr std::size_t kLongestRange = 64 * 1024;

// High half first, in lower case: the byte 31 is 1 * 16 + 15 and becomes "1f". FromHex takes no
// other spelling.
std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

// The inverse of Hex. An odd number of digits, an upper-case digit or any other character gives
// nullopt, while an empty text gives an empty vector; HexBytes is what turns that one down.
std::optional<std::vector<std::uint8_t>> FromHex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return bytes;
}

// A place in the record, as the error names it: runs[2].changes[0].
class Place {
public:
    Place() = default;
    // Makes a new Place and leaves this one as it is, so a caller can branch off many members from
    // one parent. The dot is left out at the top: Key("runs") on an empty Place gives "runs", and
    // a further Index(2).Key("kind") gives "runs[2].kind".
    Place Key(std::string_view key) const { return Place(text_.empty() ? std::string(key) : text_ + "." + std::string(key)); }
    Place Index(std::size_t i) const { return Place(text_ + "[" + std::to_string(i) + "]"); }
    // The same place, with what it is: runs[1] (#2).
    Place Noting(std::string_view note) const { return Place(text_ + " (" + std::string(note) + ")"); }
    const std::string& Text() const { return text_; }

private:
    explicit Place(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// Writing works on ordered Json and reading on RecordValue, so both overloads have to give the
// same text for the same content, or a freshly written record would not load.
std::string CheckOf(const Json& object) { return RecordCheckOf(object); }
std::string CheckOf(const RecordValue& object) { return RecordCheckOf(object); }

// Takes the check before adding it, whereas Reader::Check passes the object with its "check" still
// inside. The two match only as long as RecordCheckOf disregards that member.
Json Checked(Json object) {
    object["check"] = CheckOf(object);
    return object;
}

// Lets Outline serve both kinds of document: a Json value passes through by reference, a
// RecordValue is converted.
const Json& AsJson(const Json& value) { return value; }
Json AsJson(const RecordValue& value) { return ToJson(value); }

// The record's outline: its counters and which runs and files it holds.
template <typename Document = Json>
Json Outline(const Document& document) {
    // Only numbers and names go in, since the body of each run and file is covered by its own
    // check. What this adds is that a run or file removed, added or moved shows, and so does a
    // changed counter.
    Json runs = Json::array(), files = Json::array();
    for (const auto& run : document.at("runs")) runs.push_back(AsJson(run.at("number")));
    for (const auto& file : document.at("files")) files.push_back(AsJson(file.at("file")));
    return {{"nextNumber", AsJson(document.at("nextNumber"))}, {"nextStored", AsJson(document.at("nextStored"))},
            {"runs", runs}, {"files", files}};
}

// Starts with its verb because it is put after different subjects: the Place of a run or file in
// Check, and "the list of runs and files" in Read.
constexpr std::string_view kByHand =
    "was changed by hand: its \"check\" does not match what it holds. Only these tools write the record, so that no "
    "run rebuilds an archive from a record that says other than what they did; put back what was there";

// Reads one document into a Record. Each method takes the Place of what it is given and either
// returns a checked value or leaves through Fail, so callers have no error results to test and a
// half-read Record never gets out.
class Reader {
public:
    // The document as it is parsed for reading.
    using Json = RecordValue;

    explicit Reader(const fs::path& path) : path_(path) {}

    [[noreturn]] void Fail(const Place& place, const std::string& what) const {
        throw RecordUnreadable(path_, "cannot be trusted as the record of what is installed: " +
                                          (place.Text().empty() ? std::string() : place.Text() + ": ") + what);
    }

    // For members that have to be there. A member holding null counts as found here and fails on
    // the type its caller expects, while Optional treats null like a missing member.
    const Json& Member(const Json& object, const Place& place, std::string_view key) const {
        const auto found = object.find(std::string(key));
        if (found == object.end()) Fail(place, "\"" + std::string(key) + "\" is missing");
        return *found;
    }

    const Json* Optional(const Json& object, std::string_view key) const {
        const auto found = object.find(std::string(key));
        return found == object.end() || found->is_null() ? nullptr : &*found;
    }

    const Json& Object(const Json& value, const Place& place) const {
        if (!value.is_object()) Fail(place, "an object { } is expected");
        return value;
    }

    const Json& Array(const Json& value, const Place& place) const {
        if (!value.is_array()) Fail(place, "a list [ ] is expected");
        return value;
    }

    std::string Text(const Json& object, const Place& place, std::string_view key) const {
        const Json& value = Member(object, place, key);
        if (!value.is_string()) Fail(place.Key(key), "a text is expected");
        return value.get<std::string>();
    }

    // A text that holds bytes of the game's files.
    std::string Bytes(const Json& object, const Place& place, std::string_view key) const {
        // The record is UTF-8 while the game's texts are Windows-1252, so this undoes what TextOf
        // did when writing. A character outside that code page has no byte to become and is
        // refused rather than replaced.
        const std::string text = Text(object, place, key);
        auto bytes = platform::TryUtf8ToWindows1252(text);
        if (!bytes) Fail(place.Key(key), "holds a character no byte of the game's texts stands for");
        return *std::move(bytes);
    }

    // Takes a whole number from `least` to `most`, both included. A number may be held as signed
    // or unsigned, so both are accepted as long as it is not negative; testing that first keeps -1
    // from turning into a huge unsigned number. Callers that cast to int pass a `most` that fits
    // one.
    std::uint64_t Whole(const Json& object, const Place& place, std::string_view key, std::uint64_t least,
                        std::uint64_t most) const {
        const Json& value = Member(object, place, key);
        if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
            Fail(place.Key(key), "a whole number is expected");
        const auto number = value.get<std::uint64_t>();
        if (number < least || number > most)
            Fail(place.Key(key), std::to_string(number) + " is not from " + std::to_string(least) + " to " +
                                     std::to_string(most));
        return number;
    }

    std::int64_t Signed(const Json& object, const Place& place, std::string_view key) const {
        const Json& value = Member(object, place, key);
        if (!value.is_number_integer()) Fail(place.Key(key), "a whole number is expected");
        return value.get<std::int64_t>();
    }

    ContentHash Hash(const Json& object, const Place& place, std::string_view key) const {
        const auto hash = ContentHash::FromHex(Text(object, place, key));
        if (!hash) Fail(place.Key(key), "32 lower-case hex digits are expected");
        return *hash;
    }

    // Reads "size" and "xxh3" and disregards other members, so "start" and "backup" can hold more
    // beside them.
    Fingerprint Print(const Json& value, const Place& place) const {
        Object(value, place);
        return {Whole(value, place, "size", 0, std::numeric_limits<std::int64_t>::max()), Hash(value, place, "xxh3")};
    }

    // A game file's name: below the game folder, outside the store, with
    // `ending`.
    std::string GameFileName(const Json& object, const Place& place, std::string_view key,
                             std::string_view ending) const {
        // The name is refused if it is empty, leaves the folder or has no components; that also
        // makes `parts.front()` valid below. Only the first component is compared with the store's
        // name, and without regard to case, as a folder can be reached by either spelling on
        // Windows.
        const std::string name = Text(object, place, key);
        const auto parts = installer::NameComponents(name);
        if (name.empty() || installer::LeavesFolder(name) || parts.empty())
            Fail(place.Key(key), "\"" + name + "\" is not a file below the game folder");
        if (platform::EqualIgnoringAsciiCase(parts.front(), kStoreFolderName))
            Fail(place.Key(key), "\"" + name + "\" lies in the store, which holds no game file");
        // One separator means one spelling per path. ChangeOf and File compare names exactly, so
        // "a\b.wad" beside "a/b.wad" would pass as two files.
        if (name.find('\\') != std::string::npos || name.find_first_of(std::string("\0", 1)) != std::string::npos)
            Fail(place.Key(key), "\"" + name + "\" is to have \"/\" between its folders");
        for (unsigned char c : name)
            if (c < 0x20) Fail(place.Key(key), "\"" + name + "\" holds a control character");
        if (!platform::EndsWithIgnoringAsciiCase(name, ending))
            Fail(place.Key(key), "\"" + name + "\" is not the name of a " + std::string(ending) + " file");
        return name;
    }

    StoredContent Stored(const Json& value, const Place& place) const {
        Object(value, place);
        StoredContent stored;
        stored.pack = Text(value, place, "pack");
        // IsStoreName also accepts N.start, so the ending is tested as well. Having passed here,
        // the name can go to PackNumber without another test.
        if (!IsStoreName(stored.pack) || !stored.pack.ends_with(".pack"))
            Fail(place.Key("pack"), "\"" + stored.pack + "\" is not the name of a pack of the store (N.pack)");
        stored.at = Whole(value, place, "at", 0, std::numeric_limits<std::int64_t>::max());
        stored.print = {Whole(value, place, "size", 0, UINT32_MAX), Hash(value, place, "xxh3")};
        return stored;
    }

    RecordedEntry Entry(const Json& value, const Place& place) const {
        Object(value, place);
        RecordedEntry entry;
        entry.name = EntryName(value, place, "entry");
        const std::string was = Text(value, place, "was");
        // Anything but the two words is refused first; the comparison after it would otherwise
        // read a misspelt "added" as a replaced entry.
        if (was != "replaced" && was != "added") Fail(place.Key("was"), "\"replaced\" or \"added\" is expected");
        entry.added = was == "added";
        entry.source = Bytes(value, place, "source");
        entry.stored = Stored(Member(value, place, "stored"), place.Key("stored"));
        return entry;
    }

    // Bytes a settings run found or wrote, as hex digits, 1 to
    // kLongestRange of them.
    std::vector<std::uint8_t> HexBytes(const Json& object, const Place& place, std::string_view key) const {
        const std::string text = Text(object, place, key);
        auto bytes = FromHex(text);
        // Empty is refused because a range of no bytes says nothing, and the upper limit is what
        // lets SettingsChange bound `at` so that the end of a range cannot overflow.
        if (!bytes || bytes->empty() || bytes->size() > kLongestRange)
            Fail(place.Key(key), "1 to " + std::to_string(kLongestRange) + " bytes as pairs of lower-case hex digits are expected");
        return *std::move(bytes);
    }

    // What a settings run wrote into one file: a plain file of the game
    // (GP4.exe, the save) or, with "entry", an archive's entry.
    RecordedChange SettingsChange(const Json& value, const Place& at) const {
        RecordedChange change;
        change.file = GameFileName(value, at, "file", "");
        if (Optional(value, "entry")) {
            // The name was read with no ending asked for, as a plain file may have any. An entry
            // can only lie in an archive, so the same member is checked again with ".wad"; the
            // result is not needed.
            GameFileName(value, at, "file", ".wad");
            change.entry = EntryName(value, at, "entry");
        }
        const Place rangesPlace = at.Key("ranges");
        const Json& ranges = Array(Member(value, at, "ranges"), rangesPlace);
        if (ranges.empty()) Fail(rangesPlace, "a settings run's change holds at least one range");
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            const Place place = rangesPlace.Index(r);
            Object(ranges[r], place);
            WrittenRange range;
            // Leaves room for the longest range, so `at` plus its length still fits a signed
            // 64-bit offset and the sum taken below cannot wrap.
            range.at = Whole(ranges[r], place, "at", 0, std::numeric_limits<std::int64_t>::max() - kLongestRange);
            range.before = HexBytes(ranges[r], place, "before");
            range.after = HexBytes(ranges[r], place, "after");
            if (range.before.size() != range.after.size())
                Fail(place, "\"before\" and \"after\" hold different numbers of bytes");
            // Ranges must leave at least one byte between them. After a range at 100 of 4 bytes,
            // which ends at 104, the next may start at 105, but 104 is refused: touching ranges
            // belong in one. This also gives the order by offset that RunRanges promises.
            if (!change.ranges.empty() && range.at <= change.ranges.back().at + change.ranges.back().after.size())
                Fail(place.Key("at"), "does not come after the range before it, apart from it: ranges are listed by offset");
            change.ranges.push_back(std::move(range));
        }
        return change;
    }

    std::string EntryName(const Json& value, const Place& place, std::string_view key) const {
        std::string name = Bytes(value, place, key);
        if (name.empty() || name.size() >= wad::kNameFieldSize || name.find('\0') != std::string::npos)
            Fail(place.Key(key), "an entry name of 1 to 127 bytes without NUL is expected");
        // Names are compared byte for byte here, in the set of names in Run for one, so a name
        // with capitals would slip past as a different entry.
        if (wad::LowerCasedName(name) != name) Fail(place.Key(key), "is not lower-cased as an install stores it");
        return name;
    }

    // Called last in Run and File, so a missing or mistyped member is reported by its own place,
    // and only an object that is otherwise well formed gets the message about a change by hand.
    void Check(const Json& object, const Place& place) const {
        const Json* check = Optional(object, "check");
        if (!check || !check->is_string()) Fail(place.Key("check"), "is missing");
        if (check->get<std::string>() != CheckOf(object)) Fail(place, std::string(kByHand));
    }

    RecordedRun Run(const Json& value, const Place& at, int nextNumber) const {
        Object(value, at);
        RecordedRun run;
        // A run's number lies below the counter: with nextNumber 4, 1 to 3 pass. With nextNumber 1
        // the range is 1 to 0, so no run is accepted. Read takes nextNumber from 1 up, which keeps
        // the subtraction from wrapping.
        run.number = static_cast<int>(Whole(value, at, "number", 1, static_cast<std::uint64_t>(nextNumber) - 1));
        const Place place = at.Noting("#" + std::to_string(run.number));
        const std::string kind = Text(value, place, "kind");
        if (kind != "package" && kind != "settings")
            Fail(place.Key("kind"), "\"" + kind + "\" is no kind of run these tools record");
        run.kind = kind == "package" ? RunKind::Package : RunKind::Settings;
        run.when = Text(value, place, "when");
        // A settings run is written without "author", "file" or "fingerprint", so its title stands
        // in as the file. Its title is plain UTF-8 text, while a package's title and author are
        // bytes of the game's code page and go through Bytes.
        if (run.kind == RunKind::Settings) {
            run.title = Text(value, place, "title");
            run.file = run.title;
        } else {
            run.title = Bytes(value, place, "title");
            run.author = Bytes(value, place, "author");
            run.file = Text(value, place, "file");
            run.fingerprint = Hash(value, place, "fingerprint");
        }
        const Place changesPlace = place.Key("changes");
        const Json& changes = Array(Member(value, place, "changes"), changesPlace);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const Place at = changesPlace.Index(i);
            Object(changes[i], at);
            if (run.kind == RunKind::Settings) {
                RecordedChange change = SettingsChange(changes[i], at);
                // Tested before the change is added, so a run holds at most one change per file.
                // ChangeOf returns the first match and would hide a second one.
                if (run.ChangeOf(change.file)) Fail(at.Key("file"), "\"" + change.file + "\" is named twice in one run");
                run.changes.push_back(std::move(change));
                continue;
            }
            RecordedChange change;
            change.file = GameFileName(changes[i], at, "file", ".wad");
            if (run.ChangeOf(change.file)) Fail(at.Key("file"), "\"" + change.file + "\" is named twice in one run");
            const Place entriesPlace = at.Key("entries");
            const Json& entries = Array(Member(changes[i], at, "entries"), entriesPlace);
            // Fresh for each archive: one run may change an entry of the same name in two
            // archives, but not twice in one.
            std::set<std::string> names;
            for (std::size_t e = 0; e < entries.size(); ++e) {
                RecordedEntry entry = Entry(entries[e], entriesPlace.Index(e));
                if (!names.insert(entry.name).second)
                    Fail(entriesPlace.Index(e).Key("entry"), "the entry is named twice in one archive of a run");
                change.entries.push_back(std::move(entry));
            }
            run.changes.push_back(std::move(change));
        }
        Check(value, place);
        return run;
    }

    FileRecord File(const Json& value, const Place& place) const {
        Object(value, place);
        FileRecord file;
        file.file = GameFileName(value, place, "file", ".wad");
        const Place startPlace = place.Key("start");
        const Json& start = Object(Member(value, place, "start"), startPlace);
        file.start = Text(start, startPlace, "file");
        const std::string storePrefix = std::string(kStoreFolderName) + "/";
        // Two starting points are possible: for a.wad, "a.wad.orig" beside it in any case, or
        // N.start in the store, where the folder must be spelled exactly, since IsKeptStart
        // compares it that way. The ending is tested because IsStoreName would let N.pack through
        // too.
        const bool original = platform::EqualIgnoringAsciiCase(file.start, file.file + std::string(kOriginalEnding));
        const bool kept = file.start.starts_with(storePrefix) && IsStoreName(file.start.substr(storePrefix.size())) &&
                          file.start.ends_with(".start");
        if (!original && !kept)
            Fail(startPlace.Key("file"), "\"" + file.start + "\" is neither " + file.file +
                                             ".orig nor a starting point kept in the store (" + storePrefix + "N.start)");
        file.startPrint = Print(start, startPlace);
        file.startModified = Signed(start, startPlace, "modified");
        file.now = Print(Member(value, place, "now"), place.Key("now"));
        // Absent when the file has no backup. Here the run numbers are only checked to be positive
        // and to fit an int; whether such runs exist and changed this file is settled at the end
        // of Read, once files and runs are all there.
        if (const Json* backup = Optional(value, "backup")) {
            const Place backupPlace = place.Key("backup");
            file.backup = Print(*backup, backupPlace);
            const Json& runs = Array(Member(*backup, backupPlace, "runs"), backupPlace.Key("runs"));
            for (std::size_t i = 0; i < runs.size(); ++i) {
                if (!runs[i].is_number_unsigned() || runs[i].get<std::uint64_t>() < 1 ||
                    runs[i].get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                    Fail(backupPlace.Key("runs").Index(i), "a run's number is expected");
                file.backupRuns.push_back(runs[i].get<int>());
            }
        }
        if (const Json* changed = Optional(value, "changedOutside")) {
            const Place changedPlace = place.Key("changedOutside");
            Object(*changed, changedPlace);
            // Zero is allowed and stands for no run; the comparison with the runs at the end of
            // Read passes over it.
            file.changedAfter = static_cast<int>(Whole(*changed, changedPlace, "after", 0, std::numeric_limits<int>::max()));
        }
        Check(value, place);
        return file;
    }

    Record Read(const std::string& text) const {
        const ParsedRecord parsed = ParseRecordDocument(text);
        if (!parsed.problem.empty()) Fail(Place(), parsed.problem);
        const Json& document = parsed.document;
        const Place top;
        Object(document, top);
        const Json& version = Member(document, top, "version");
        if (!version.is_number_integer()) Fail(top.Key("version"), "a whole number is expected");
        // Comes before any other member is read, so a record with a different layout is reported
        // by its version and not by the first member that fails to fit.
        if (version.get<std::int64_t>() != kVersion)
            Fail(top.Key("version"), "version " + version.dump() + " is not the version " + std::to_string(kVersion) +
                                         " these tools read (a newer version of them may have written it)");
        Record record;
        // Both counters are read before the runs: Run needs nextNumber as its limit, and
        // nextStored bounds the pack numbers further down.
        record.nextNumber = static_cast<int>(Whole(document, top, "nextNumber", 1, std::numeric_limits<int>::max()));
        record.nextStored = static_cast<int>(Whole(document, top, "nextStored", 1, std::numeric_limits<int>::max()));
        const Json& runs = Array(Member(document, top, "runs"), top.Key("runs"));
        for (std::size_t i = 0; i < runs.size(); ++i) {
            RecordedRun run = Run(runs[i], top.Key("runs").Index(i), record.nextNumber);
            // Strictly rising numbers rule out duplicates as well as a wrong order: after #3, both
            // #3 and #2 are refused. Gaps are fine, so #2 may be followed by #5.
            if (!record.runs.empty() && run.number <= record.runs.back().number)
                Fail(top.Key("runs").Index(i).Key("number"),
                     "#" + std::to_string(run.number) + " does not come after #" +
                         std::to_string(record.runs.back().number) + ": runs are listed in the order they ran");
            record.runs.push_back(std::move(run));
        }
        const Json& files = Array(Member(document, top, "files"), top.Key("files"));
        for (std::size_t i = 0; i < files.size(); ++i) {
            FileRecord file = File(files[i], top.Key("files").Index(i));
            if (record.File(file.file)) Fail(top.Key("files").Index(i).Key("file"), "\"" + file.file + "\" is named twice");
            record.files.push_back(std::move(file));
        }
        // Outline looks up its members without a Place to report, so it has to wait until the
        // loops above have shown that each run has its number and each file its name.
        if (const Json* check = Optional(document, "check");
            !check || !check->is_string() || check->get<std::string>() != CheckOf(Outline(document)))
            Fail(top.Key("check"), "the list of runs and files, or the numbers before it, " + std::string(kByHand));
        // Every file a run changed is known, and nothing names a run that
        // is not there or a stored content past what the store has named.
        for (std::size_t i = 0; i < record.runs.size(); ++i)
            for (std::size_t c = 0; c < record.runs[i].changes.size(); ++c) {
                const RecordedChange& change = record.runs[i].changes[c];
                const bool plain = record.runs[i].kind == RunKind::Settings && change.entry.empty();
                // Both sides equal is the error. A change to a plain file is `plain` and must be
                // missing from the files; a change to an archive is not `plain` and must be found
                // there. A settings change to GP4.exe gives true and false, and passes.
                if (plain == (record.File(change.file) != nullptr))
                    Fail(top.Key("runs").Index(i).Key("changes").Index(c).Key("file"),
                         "\"" + change.file + (plain ? "\" is an archive the record knows, not a plain file"
                                                     : "\" is not among the record's files"));
                for (std::size_t e = 0; e < change.entries.size(); ++e)
                    if (PackNumber(change.entries[e].stored.pack) >= record.nextStored)
                        Fail(top.Key("runs").Index(i).Key("changes").Index(c).Key("entries").Index(e).Key("stored"),
                             "names a pack the store has not made yet");
            }
        for (std::size_t i = 0; i < record.files.size(); ++i) {
            const FileRecord& file = record.files[i];
            const Place at = top.Key("files").Index(i);
            // A file that no run changes any more may stay in the list only while its starting
            // point is kept in the store; with an .orig start it is refused.
            if (record.RunsChanging(file.file).empty() && !IsKeptStart(file))
                Fail(at.Key("file"), "\"" + file.file + "\" is changed by no run");
            for (std::size_t r = 0; r < file.backupRuns.size(); ++r) {
                const RecordedRun* run = record.Run(file.backupRuns[r]);
                // Each number must name a run that changed this file, and the numbers must rise:
                // 2, 5 passes, while 5, 2 and 5, 5 do not. `r > 0` keeps the first one from being
                // compared with an element before the list.
                if (!run || !run->ChangeOf(file.file) || (r > 0 && file.backupRuns[r] <= file.backupRuns[r - 1]))
                    Fail(at.Key("backup").Key("runs").Index(r),
                         "#" + std::to_string(file.backupRuns[r]) + " is no run that changed " + file.file +
                             ", in order");
            }
            if (file.changedAfter && *file.changedAfter != 0) {
                const RecordedRun* run = record.Run(*file.changedAfter);
                if (!run || !run->ChangeOf(file.file))
                    Fail(at.Key("changedOutside").Key("after"),
                         "#" + std::to_string(*file.changedAfter) + " is no run that changed " + file.file);
            }
        }
        return record;
    }

    // Expects a name that IsStoreName accepted: it has one to nine digits before the dot, so
    // `stoi` finds a number and the largest, 999999999, fits an int. "12.pack" gives 12.
    static int PackNumber(std::string_view name) {
        return std::stoi(std::string(name.substr(0, name.find('.'))));
    }

private:
    fs::path path_;
};

Json PrintJson(const Fingerprint& print) { return {{"size", print.size}, {"xxh3", print.hash.Hex()}}; }

// The way out for names, titles and sources held as bytes of the game's code page; Reader::Bytes
// is the way back. JSON text has to be UTF-8, so such bytes must not be put in as they are.
Json TextOf(std::string_view bytes) { return platform::Windows1252ToUtf8(bytes); }

}  // namespace

// The prefix alone decides, which suffices for a loaded record: no game file may lie in the store,
// so an .orig start cannot begin this way.
bool IsKeptStart(const FileRecord& file) { return file.start.starts_with(std::string(kStoreFolderName) + "/"); }

// An exact comparison, so the name has to be spelled as the record spells it. The pointer leads
// into `changes` and goes stale when that vector grows; null means the run left the file alone.
const RecordedChange* RecordedRun::ChangeOf(std::string_view name) const {
    for (const RecordedChange& change : changes)
        if (change.file == name) return &change;
    return nullptr;
}

RecordedChange* RecordedRun::ChangeOf(std::string_view name) {
    for (RecordedChange& change : changes)
        if (change.file == name) return &change;
    return nullptr;
}

const RecordedRun* Record::Run(int number) const {
    for (const RecordedRun& run : runs)
        if (run.number == number) return &run;
    return nullptr;
}

// Null when the record does not know the file. Adding to or removing from `files` can invalidate
// the pointer, so look the file up again afterwards.
FileRecord* Record::File(std::string_view name) {
    for (FileRecord& file : files)
        if (file.file == name) return &file;
    return nullptr;
}

const FileRecord* Record::File(std::string_view name) const {
    for (const FileRecord& file : files)
        if (file.file == name) return &file;
    return nullptr;
}

// Keeps the order of `runs`, which in a loaded record is the order they ran. The pointers belong
// to this record and must not outlive it or a change to its list of runs.
std::vector<const RecordedRun*> Record::RunsChanging(std::string_view name) const {
    std::vector<const RecordedRun*> changing;
    for (const RecordedRun& run : runs)
        if (run.ChangeOf(name)) changing.push_back(&run);
    return changing;
}

fs::path RecordPathIn(const GameFolder& folder) { return folder.Path() / std::string(kRecordFileName); }

fs::path StorePathIn(const GameFolder& folder) { return folder.Path() / std::string(kStoreFolderName); }

std::optional<std::string> RecordFileText(const fs::path& path) {
    if (!platform::FileExists(path)) return std::nullopt;
    // Made only for its Fail, so a file of the wrong size gives the same kind of error as one with
    // the wrong content.
    const Reader reader(path);
    std::string text;
    auto file = platform::BinaryFile::OpenRead(path);
    const std::uint64_t length = file.Length();
    // Tested before the buffer is made, so an oversized file costs no memory.
    if (length > kLargestRecord)
        reader.Fail(Place(), "it is " + std::to_string(length) + " bytes long, longer than any record");
    text.resize(static_cast<std::size_t>(length));
    file.ReadExact(text.data(), text.size());
    return text;
}

std::optional<Record> LoadRecord(const fs::path& path, std::string* textRead) {
    const std::optional<std::string> text = RecordFileText(path);
    if (!text) return std::nullopt;
    // Set before the text is parsed, so a caller still has it when Read throws. With no record
    // file it is left untouched.
    if (textRead) *textRead = *text;
    return Reader(path).Read(*text);
}

// Members come out in the order they are added here, as ordered_json keeps it. Nothing is
// validated on the way, so a Record that breaks a rule of Reader is written without complaint and
// fails only at the next load.
std::string RecordText(const Record& record) {
    Json runs = Json::array();
    for (const RecordedRun& run : record.runs) {
        Json changes = Json::array();
        if (run.kind == RunKind::Settings) {
            for (const RecordedChange& change : run.changes) {
                Json ranges = Json::array();
                for (const WrittenRange& range : change.ranges)
                    ranges.push_back({{"at", range.at}, {"before", Hex(range.before)}, {"after", Hex(range.after)}});
                Json item{{"file", change.file}};
                // Left out for a plain file; its absence is what tells SettingsChange that no
                // archive is meant.
                if (!change.entry.empty()) item["entry"] = TextOf(change.entry);
                item["ranges"] = ranges;
                changes.push_back(item);
            }
            runs.push_back(Checked({{"number", run.number},
                                    {"kind", "settings"},
                                    {"when", run.when},
                                    {"title", run.title},
                                    {"changes", changes}}));
            continue;
        }
        for (const RecordedChange& change : run.changes) {
            Json entries = Json::array();
            for (const RecordedEntry& entry : change.entries)
                entries.push_back({{"entry", TextOf(entry.name)},
                                   {"was", entry.added ? "added" : "replaced"},
                                   {"source", TextOf(entry.source)},
                                   {"stored",
                                    {{"pack", entry.stored.pack},
                                     {"at", entry.stored.at},
                                     {"size", entry.stored.print.size},
                                     {"xxh3", entry.stored.print.hash.Hex()}}}});
            changes.push_back({{"file", change.file}, {"entries", entries}});
        }
        runs.push_back(Checked({{"number", run.number},
                        {"kind", "package"},
                        {"when", run.when},
                        {"title", TextOf(run.title)},
                        {"author", TextOf(run.author)},
                        {"file", run.file},
                        {"fingerprint", run.fingerprint.Hex()},
                        {"changes", changes}}));
    }
    Json files = Json::array();
    for (const FileRecord& file : record.files) {
        Json start = PrintJson(file.startPrint);
        start = Json{{"file", file.start}, {"size", file.startPrint.size}, {"xxh3", file.startPrint.hash.Hex()},
                     {"modified", file.startModified}};
        Json item{{"file", file.file}, {"start", start}, {"now", PrintJson(file.now)}};
        // Optional members are left out rather than written as null, though Reader::Optional would
        // take either.
        if (file.backup) {
            Json backup = PrintJson(*file.backup);
            backup["runs"] = file.backupRuns;
            item["backup"] = backup;
        }
        if (file.changedAfter) item["changedOutside"] = {{"after", *file.changedAfter}};
        files.push_back(Checked(item));
    }
    Json document{{"about", kAbout},
                  {"version", kVersion},
                  {"nextNumber", record.nextNumber},
                  {"nextStored", record.nextStored}};
    // Taken from the finished arrays, yet placed before them in the document. The braced list has
    // no type to deduce, so Outline falls back on its default, Json; Reader gets the same outline
    // from the parsed document.
    document["check"] = CheckOf(Outline({{"nextNumber", record.nextNumber},
                                         {"nextStored", record.nextStored},
                                         {"runs", runs},
                                         {"files", files}}));
    document["runs"] = runs;
    document["files"] = files;
    return document.dump(2) + "\n";
}

std::string RecordName(const GameFolder& folder, const fs::path& path) {
    // Works on the path's text alone, so the file need not exist. For a folder C:/Game,
    // C:/Game/sub/../a.wad becomes "a.wad". A path outside the folder comes out with ".." in
    // front, or empty when the roots differ.
    std::string name = platform::Utf8FromPath(path.lexically_normal().lexically_relative(folder.Path().lexically_normal()));
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool IsStoreName(std::string_view name) {
    const auto dot = name.find('.');
    // One to nine digits with no leading zero, so each number has one spelling and fits an int.
    // "12.pack" passes; ".pack", "0.pack" and "012.pack" do not.
    if (dot == std::string_view::npos || dot == 0 || dot > 9 || name[0] == '0') return false;
    for (std::size_t i = 0; i < dot; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    // Taken from the first dot, so "1.2.pack" leaves ".2.pack" and is refused.
    const std::string_view ending = name.substr(dot);
    return ending == ".pack" || ending == ".start";
}

std::string NowUtc() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    // The two functions take their arguments in opposite order: the result first here, the time
    // first in `gmtime_r`. Both fill a buffer of the caller's rather than a shared one.
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string TitleText(const RecordedRun& run) {
    // Package titles are bytes of the game's texts and need converting; a settings title is UTF-8
    // already, and converting it again would garble its non-ASCII characters.
    return run.kind == RunKind::Settings ? run.title : platform::AnsiToUtf8(run.title);
}

std::string RunLabel(const RecordedRun& run) {
    // Gives a label such as #3 'Title'. The split by kind is the same as in TitleText, but a
    // package's title goes through the escaping conversion here.
    return "#" + std::to_string(run.number) + " '" +
           (run.kind == RunKind::Settings ? run.title : platform::AnsiToUtf8Escaped(run.title)) + "'";
}

}  // namespace game
