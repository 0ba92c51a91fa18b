/*
 * Reads mod package files into a PackageFile and finds the source files they name. PackageReader
 * keeps count of the bytes left and refuses a field that would run past the end, or a 128-byte
 * slot without a NUL. LoadWholePackage gathers title, author, targets and command in locals
 * through it, then moves them into the model. ReadPackageTitle and LoadPackage both run inside
 * Reading, which words a damage error anew when the file turns out to be a packed download or a
 * web page.
 */
#include "installer/package_file.h"

#include "installer/packed_download.h"

#include "platform/buffered_reader.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

#include <string>

namespace installer {

namespace {

// Reads one package file field by field, checking each against what is left
// of the file before any buffer is sized by it.
class PackageReader {
public:
    explicit PackageReader(const std::filesystem::path& file)
        : file_(platform::BufferedReader::OpenRead(file)), left_(file_.Length()) {}

    std::uint32_t ReadCount(std::string_view field) {
        Need(4, field);
        // Counted off by hand because ReadU32 goes straight to the file, past Read, which does its
        // own subtraction.
        left_ -= 4;
        return file_.ReadU32();
    }

    // A length-prefixed text: the bytes before the first NUL among them, or
    // all of them when none is NUL.
    std::string ReadText(std::string_view field) {
        std::uint32_t length = ReadCount(std::string(field) + " length");
        // The length is the file's own claim, so it is checked before the string is sized. The
        // bytes "PK\x03\x04" that open a ZIP read as a title length of 67324752, and a smaller
        // file fails here.
        Need(length, field);
        std::string bytes(length, '\0');
        Read(bytes.data(), length);
        return std::string(wad::FieldText(bytes));
    }

    // Reads `slots` 128-byte fields into `into`; each must hold a NUL.
    void ReadFields(std::vector<char>& into, std::uint32_t slots, std::string_view field) {
        // The product is taken in 64 bits: 33554432 slots of 128 bytes make 4294967296, which
        // would wrap to 0 in 32 bits and pass the check.
        Need(std::uint64_t{slots} * wad::kNameFieldSize, field);
        into.resize(std::size_t{slots} * wad::kNameFieldSize);
        Read(into.data(), into.size());
        for (std::uint32_t k = 0; k < slots; ++k)
            RequireNul({into.data() + std::size_t{k} * wad::kNameFieldSize, wad::kNameFieldSize},
                       std::string(field) + " " + std::to_string(k + 1));
    }

    wad::NameField ReadField(std::string_view field) {
        Need(wad::kNameFieldSize, field);
        wad::NameField bytes{};
        Read(bytes.data(), bytes.size());
        RequireNul(bytes, field);
        return bytes;
    }

private:
    void RequireNul(std::span<const char> slot, std::string_view field) const {
        // FieldText gives back the whole slot when it finds no NUL, so a result of 128 bytes marks
        // an unterminated name. A name of 127 bytes still passes.
        if (wad::FieldText(slot).size() == wad::kNameFieldSize)
            throw DamagedPackage(file_.path(), "its " + std::string(field) + " holds no NUL in its 128 bytes");
    }

    void Need(std::uint64_t bytes, std::string_view field) const {
        if (bytes > left_)
            throw DamagedPackage(file_.path(), "the file ends before its " + std::string(field) + " (" +
                                                   std::to_string(bytes) + " bytes wanted, " +
                                                   std::to_string(left_) + " left)");
    }

    void Read(void* data, std::size_t size) {
        file_.ReadExact(data, size);
        left_ -= size;
    }

    // Must stay declared before left_, whose initializer asks file_ for its length; members are
    // initialized in declaration order.
    platform::BufferedReader file_;
    std::uint64_t left_;
};

// LoadPackage, field by field; the model changes only once all was read.
void LoadWholePackage(const std::filesystem::path& file, PackageFile& model) {
    PackageReader reader(file);
    std::string title = reader.ReadText("title");
    std::string author = reader.ReadText("author");
    PackageTargetList targets;
    const std::uint32_t targetCount = reader.ReadCount("target count");
    // The count needs no check of its own: a target takes at least 132 bytes, so a count too large
    // for the file ends in a DamagedPackage from Need.
    for (std::uint32_t t = 0; t < targetCount; ++t) {
        const std::string which = "target " + std::to_string(t + 1);
        auto target = std::make_unique<PackageTarget>();
        target->archiveName = reader.ReadField(which + " archive name");
        target->fileCount = reader.ReadCount(which + " file count");
        // One count sizes both arrays, so slot k of the sources belongs to slot k of the entries.
        // With 2 pairs a target takes 128 + 4 + 256 + 256 = 644 bytes.
        reader.ReadFields(target->sourceNames, target->fileCount, which + " source name");
        reader.ReadFields(target->entryNames, target->fileCount, which + " entry name");
        targets.Append(std::move(target));
    }
    wad::NameField command = reader.ReadField("command");

    model.title = std::move(title);
    model.author = std::move(author);
    // Adds to whatever targets the model already holds, so a second load without ReleaseTargets in
    // between would join two packages.
    model.targets.AppendAll(targets);
    model.command = std::string(wad::FieldText(command));
    model.file = file;
}

// Runs `read` over `file`. A download not yet unpacked fails as a package;
// it is then named for what it is.
template <class Read>
auto Reading(const std::filesystem::path& file, Read read) {
    try {
        return read();
    } catch (const DamagedPackage&) {
        // The reader that failed was destroyed as the error left read(), so the file is opened
        // afresh here. Errors of other types pass through untouched.
        if (auto what = PackedDownloadText(file)) throw DamagedPackage(file, "is " + *what);
        throw;
    }
}

}  // namespace

// A writable view of slot k, which starts at byte k * 128. k must be below fileCount, as nothing
// here checks it.
std::span<char> PackageTarget::EntryNameSlot(std::uint32_t k) {
    return {entryNames.data() + std::size_t{k} * wad::kNameFieldSize, wad::kNameFieldSize};
}

// The view points into sourceNames and holds only while that vector is neither resized nor freed.
std::string_view PackageTarget::SourceName(std::uint32_t k) const {
    return wad::FieldText({sourceNames.data() + std::size_t{k} * wad::kNameFieldSize, wad::kNameFieldSize});
}

std::string_view PackageTarget::EntryName(std::uint32_t k) const {
    return wad::FieldText({entryNames.data() + std::size_t{k} * wad::kNameFieldSize, wad::kNameFieldSize});
}

// Stops after the title, so damage further on in the file shows up only when LoadPackage reads it.
std::string ReadPackageTitle(const std::filesystem::path& file) {
    return Reading(file, [&] {
        PackageReader reader(file);
        return reader.ReadText("title");
    });
}

void LoadPackage(const std::filesystem::path& file, PackageFile& model) {
    Reading(file, [&] { LoadWholePackage(file, model); });
}

std::filesystem::path SourcePath(std::string_view source, const std::filesystem::path& sourceFolder) {
    return platform::ResolveWindowsPath(platform::AnsiToUtf8(source), sourceFolder);
}

bool SourceExists(std::string_view source, const std::filesystem::path& sourceFolder) {
    return platform::FileExists(SourcePath(source, sourceFolder));
}

std::vector<std::string> FindMissingSources(const PackageFile& model) {
    std::vector<std::string> missing;
    for (const PackageTarget& target : model.targets) {
        for (std::uint32_t k = 0; k < target.fileCount; ++k) {
            std::string_view source = target.SourceName(k);
            if (!SourceExists(source, model.sourceFolder)) {
                // Copied, so that the result outlives the targets the view points into.
                missing.emplace_back(source);
                break;
            }
        }
    }
    return missing;
}

// Title, author and command stay in the model; only the targets go.
void ReleaseTargets(PackageFile& model) { model.targets.Clear(); }

}  // namespace installer
