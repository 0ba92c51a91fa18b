/*
 * Builds package targets from plain texts and turns a model into the bytes of a package file.
 * MakePackageTarget checks names and lays them out in 128-byte slots; PackageBytes checks the
 * remaining texts and writes the fields in the order LoadWholePackage reads them. Refusals are
 * thrown as RefusedPackageText, and PackageBytes makes its checks before it writes a byte.
 */
#include "installer/package_writer.h"

#include "installer/contained_name.h"
#include "platform/code_page.h"
#include "platform/le_fields.h"

#include <cstring>

namespace installer {

namespace {

void RequireNoNul(std::string_view text, std::string_view what) {
    if (text.find('\0') != std::string_view::npos)
        throw RefusedPackageText("the " + std::string(what) + " holds a NUL, which would cut it short");
}

void RequireFieldText(std::string_view text, std::string_view what) {
    RequireNoNul(text, what);
    // The field needs room for its closing NUL: 127 bytes fit, 128 are refused.
    if (text.size() >= wad::kNameFieldSize)
        throw RefusedPackageText("the " + std::string(what) + " \"" + platform::AnsiToUtf8Escaped(text) + "\" is " +
                                 std::to_string(text.size()) + " bytes long; its field holds at most " +
                                 std::to_string(wad::kNameFieldSize - 1));
}

// For names that must not be empty. An empty entry name, for one, would match the list's sentinel
// in MergePairs and change nothing.
void RequireNamed(std::string_view text, std::string_view what) {
    RequireFieldText(text, what);
    if (text.empty()) throw RefusedPackageText("the " + std::string(what) + " is empty");
}

class Bytes {
public:
    void U32(std::uint32_t value) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 4);
        // The address is taken after the resize, which may move the buffer.
        platform::StoreU32LE(bytes_.data() + at, value);
    }
    void Raw(const char* data, std::size_t size) {
        bytes_.insert(bytes_.end(), reinterpret_cast<const std::uint8_t*>(data),
                      reinterpret_cast<const std::uint8_t*>(data) + size);
    }
    // A length-prefixed text; the NUL that ends it counts in its length.
    void Text(const std::string& text) {
        // "cars" is written as length 5, four letters and a NUL, 9 bytes in all; an empty text as
        // length 1 and a NUL. ReadText cuts the NUL off again.
        U32(static_cast<std::uint32_t>(text.size() + 1));
        Raw(text.c_str(), text.size() + 1);
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<PackageTarget> MakePackageTarget(std::string_view archiveName, const std::vector<PackagePair>& pairs) {
    RequireNamed(archiveName, "archive name");
    if (LeavesFolder(archiveName))
        throw RefusedPackageText("the archive name \"" + platform::AnsiToUtf8Escaped(archiveName) +
                                 "\" leads out of the game folder; name an archive inside it, such as cars.wad");
    const std::string target = "target " + platform::AnsiToUtf8Escaped(archiveName);
    auto made = std::make_unique<PackageTarget>();
    made->archiveName = wad::MakeNameField(archiveName);
    made->fileCount = static_cast<std::uint32_t>(pairs.size());
    // The zero fill supplies the NUL after each name and the padding behind it, since the copies
    // below bring the names' bytes alone.
    made->sourceNames.assign(pairs.size() * wad::kNameFieldSize, '\0');
    made->entryNames.assign(pairs.size() * wad::kNameFieldSize, '\0');
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        RequireNamed(pairs[k].source, "source name of " + target);
        RequireNamed(pairs[k].entry, "entry name of " + target);
        // RequireNamed has held the name to 127 bytes, so the copy stays inside its slot and
        // leaves a NUL. Pair 1 starts at byte 128.
        std::memcpy(made->sourceNames.data() + k * wad::kNameFieldSize, pairs[k].source.data(), pairs[k].source.size());
        std::memcpy(made->entryNames.data() + k * wad::kNameFieldSize, pairs[k].entry.data(), pairs[k].entry.size());
    }
    return made;
}

std::vector<std::uint8_t> PackageBytes(const PackageFile& model) {
    RequireNoNul(model.title, "title");
    RequireNoNul(model.author, "author");
    // Title and author are length-prefixed and may be longer than 127 bytes; the command sits in a
    // fixed field. It may be empty, which means there is nothing to start.
    RequireFieldText(model.command, "command");

    Bytes out;
    out.Text(model.title);
    out.Text(model.author);
    // The count stands before the targets in the file, so the list is walked once to count and
    // again to write.
    std::uint32_t targetCount = 0;
    for ([[maybe_unused]] const PackageTarget& target : model.targets) ++targetCount;
    out.U32(targetCount);
    for (const PackageTarget& target : model.targets) {
        out.Raw(target.archiveName.data(), target.archiveName.size());
        out.U32(target.fileCount);
        // Both arrays go out whole and unchecked, so each must hold exactly fileCount * 128 bytes,
        // or the fields after them would be read from the wrong place.
        out.Raw(target.sourceNames.data(), target.sourceNames.size());
        out.Raw(target.entryNames.data(), target.entryNames.size());
    }
    const wad::NameField command = wad::MakeNameField(model.command);
    out.Raw(command.data(), command.size());
    return out.bytes();
}

}  // namespace installer
