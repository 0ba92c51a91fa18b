/*
 * Writes and reads the text record of a change to a set of files: a header, an id, a main folder
 * and a description, then a group of lines for each file and a closing "end". RecordText composes
 * it and RecordReader takes it apart in the same fixed order, so a change to one needs the same
 * change to the other. File paths are stored relative to a base folder and joined to the base
 * given on reading. Text that does not fit the form ends in a FileError with the line number where
 * there is one.
 */
#include "platform/commit_record.h"

#include "platform/binary_file.h"
#include "platform/file_error.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIntentHeader = "gp4tools intent 1";

// A text as the intent keeps it, each byte as it is, with control
// characters and "%" as %XX so that it stays on its line.
std::string EncodeText(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // "%" is escaped too, or a name that really holds "%41" would come back as "A". "50%" and
        // a line feed are kept as "50%25%0A".
        if (byte < 0x20 || byte == 0x7F || byte == '%') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<std::string> DecodeText(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must be there: "%4" at the end of the text is refused, while "%41" just
        // fits.
        if (i + 2 >= text.size()) return std::nullopt;
        unsigned value = 0;
        if (std::sscanf(std::string(text.substr(i + 1, 2)).c_str(), "%2x", &value) != 1) return std::nullopt;
        bytes += static_cast<char>(value);
        // Skips the two digits; the loop's own step passes the "%".
        i += 2;
    }
    return bytes;
}

// A path as the intent keeps it: every byte of its name, in the generic
// form, so that either system reads it.
std::string EncodePath(const fs::path& path) {
    const auto bytes = path.generic_u8string();
    return EncodeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<fs::path> DecodePath(std::string_view text) {
    const auto bytes = DecodeText(text);
    if (!bytes) return std::nullopt;
    // Built from char8_t so that the bytes are taken as UTF-8 on Windows too, where a plain char
    // string would be read in the ANSI code page.
    return fs::path(std::u8string(bytes->begin(), bytes->end()));
}

// Gives "17 4096 300" for a file with id 17, 4096 bytes and time 300, and "-" for one that does
// not exist; Look reads both forms back.
std::string LookText(const FileLook& look) {
    return look.Exists() ? std::to_string(look.id) + " " + std::to_string(look.size) + " " + std::to_string(look.modified)
                         : std::string("-");
}

// Reads one record from start to end. number_ counts the lines taken so far, so that Fail can name
// the line at fault; a reader therefore serves for one Read.
class RecordReader {
public:
    RecordReader(const fs::path& path, const fs::path& base) : path_(path), base_(base) {}

    ChangeRecord Read() {
        const std::string text = ReadText();
        std::istringstream lines(text);
        ChangeRecord intent;
        Expect(lines, std::string(kIntentHeader));
        intent.id = Field(lines, "id");
        const auto primary = DecodePath(Field(lines, "primary"));
        if (!primary) Fail("the folder of its main intent is not a path");
        intent.primary = *primary;
        const auto what = DecodeText(Field(lines, "what"));
        if (!what) Fail("its description is not text");
        intent.what = *what;
        // Only an "end" line leaves this loop normally. A record cut off after any whole group
        // still fails in Line, so half a list of files is never returned.
        for (;;) {
            const std::string line = Line(lines);
            if (line == "end") break;
            if (line != "file") Fail("\"file\" or \"end\" expected");
            CommittedFile f;
            f.file.target = PathOf(Field(lines, "target"));
            const std::string backup = Field(lines, "backup");
            // An empty field means that no backup is kept. It must not go to PathOf, which refuses
            // an empty path.
            if (!backup.empty()) f.file.backup = PathOf(backup);
            f.old = Look(Field(lines, "old"));
            f.fresh = Look(Field(lines, "new"));
            f.kept = Look(Field(lines, "kept"));
            f.older = Look(Field(lines, "older"));
            if (!f.fresh.Exists()) Fail("a file without its new content");
            intent.files.push_back(std::move(f));
        }
        return intent;
    }

private:
    std::string ReadText() {
        auto file = BinaryFile::OpenRead(path_);
        const std::uint64_t length = file.Length();
        // An intent names a few files; anything much longer is not one.
        if (length > (1u << 20)) Fail("it is longer than any intent");
        std::string text(static_cast<std::size_t>(length), '\0');
        file.ReadExact(text.data(), text.size());
        return text;
    }

    std::string Line(std::istream& lines) {
        std::string line;
        if (!std::getline(lines, line)) {
            // Zero makes Fail leave out the line number, as there is no line to point at.
            number_ = 0;
            Fail("it ends early, without its \"end\" line");
        }
        ++number_;
        return line;
    }

    void Expect(std::istream& lines, const std::string& expected) {
        if (Line(lines) != expected) Fail("\"" + expected + "\" expected");
    }

    std::string Field(std::istream& lines, const std::string& key) {
        const std::string line = Line(lines);
        // The bare key is accepted as well as the key and a space, so an empty value still reads
        // if the trailing space was lost.
        if (line.rfind(key + " ", 0) != 0 && line != key) Fail("\"" + key + "\" expected");
        return line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
    }

    fs::path PathOf(const std::string& text) {
        const auto path = DecodePath(text);
        // An absolute path must be refused here, since joining it to base_ would drop base_
        // altogether.
        if (!path || path->empty() || path->is_absolute()) Fail("a file's path is not a path below the folder");
        return (base_ / *path).lexically_normal();
    }

    FileLook Look(const std::string& text) {
        FileLook look;
        if (text == "-") return look;
        unsigned long long id = 0, size = 0;
        long long modified = 0;
        char rest = 0;
        // The %c catches anything after the third number: "17 4096 300x" fills four values and is
        // refused, as is a line with only two numbers.
        if (std::sscanf(text.c_str(), "%llu %llu %lld%c", &id, &size, &modified, &rest) != 3)
            Fail("a file's number, size and time expected");
        look.kind = FileLook::Kind::Regular;
        look.id = id;
        look.size = size;
        look.modified = modified;
        return look;
    }

    [[noreturn]] void Fail(const std::string& why) {
        throw FileError(path_, "cannot be read as the intent of an interrupted change (" +
                                   (number_ > 0 ? "line " + std::to_string(number_) + ": " : std::string()) + why +
                                   "); nothing was changed. It was not written by these tools: remove it once no "
                                   "run is going, then check the files of this folder");
    }

    fs::path path_;
    fs::path base_;
    int number_ = 0;
};

}  // namespace

fs::path WithEnding(const fs::path& path, std::string_view ending) {
    // += adds to the file name itself, where / would start a new path component: "a.dat" and
    // ".new" give "a.dat.new".
    fs::path with = path;
    with += std::string(ending);
    return with;
}

fs::path IntentPathIn(const fs::path& folder) {
    // A bare file name has an empty parent path, which here stands for the current folder.
    return (folder.empty() ? fs::path(".") : folder) / std::string(kIntentFileName);
}

fs::path DonePathIn(const fs::path& folder) {
    return (folder.empty() ? fs::path(".") : folder) / std::string(kDoneFileName);
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// The id is written as it is, so it must hold no line break; the description and the paths are
// escaped.
std::string RecordText(const ChangeRecord& intent, const fs::path& base) {
    std::string text = std::string(kIntentHeader) + "\nid " + intent.id + "\nprimary " + EncodePath(intent.primary) +
                       "\nwhat " + EncodeText(intent.what) + "\n";
    for (const CommittedFile& f : intent.files) {
        // Worked out from the path texts alone, without looking at the disk. Target and base must
        // both be absolute or both relative: otherwise the result is empty, and PathOf refuses it
        // on reading.
        text += "file\ntarget " + EncodePath(f.file.target.lexically_relative(base)) + "\n";
        text += "backup " + (f.KeepsBackup() ? EncodePath(f.file.backup.lexically_relative(base)) : std::string()) + "\n";
        text += "old " + LookText(f.old) + "\nnew " + LookText(f.fresh) + "\nkept " + LookText(f.kept) + "\nolder " +
                LookText(f.older) + "\n";
    }
    return text + "end\n";
}

ChangeRecord ReadRecord(const fs::path& path, const fs::path& base) { return RecordReader(path, base).Read(); }

std::vector<fs::path> FoldersOf(const std::vector<CommittedFile>& files) {
    std::vector<fs::path> folders;
    for (const CommittedFile& f : files) {
        const fs::path folder = f.file.target.parent_path();
        // Paths are compared as written, so two spellings of one folder count as two.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    // Sorting makes the result independent of the order of the files.
    std::sort(folders.begin(), folders.end());
    return folders;
}

}  // namespace platform
