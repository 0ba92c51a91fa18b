/*
 * Tells from the first 512 bytes whether a file is an archive, a Windows program or a web page,
 * and words that for the player. PackedDownloadText tries the signature table first, then the
 * program mark, then the web page test. The result is a phrase that Reading sets after "is " in
 * its error.
 */
#include "installer/packed_download.h"

#include "platform/ascii_case.h"
#include "platform/binary_file.h"

#include <array>
#include <string_view>

namespace installer {

namespace {

struct Signature {
    std::size_t at;  // where the bytes stand in the file
    std::string_view bytes;
    const char* what;
};

using namespace std::string_view_literals;

constexpr const char* kUnpack = "the package in it must be unpacked first";

// The sv suffix keeps the NUL at the end of the xz signature in its length. That signature is
// split in two so that the 7 is not taken as another hex digit of \xFD.
constexpr Signature kArchives[] = {
    {0, "PK\x03\x04"sv, "a ZIP archive"},
    {0, "PK\x05\x06"sv, "an empty ZIP archive"},
    {0, "PK\x07\x08"sv, "a ZIP archive"},
    {0, "7z\xBC\xAF\x27\x1C"sv, "a 7-Zip archive"},
    {0, "Rar!\x1A\x07"sv, "a RAR archive"},
    {7, "**ACE**"sv, "an ACE archive"},
    {2, "-lh"sv, "an LHA archive"},
    {0, "MSCF"sv, "a Windows cabinet (CAB) archive"},
    {257, "ustar"sv, "a tar archive"},
    {0, "\x1F\x8B"sv, "a gzip-compressed file"},
    {0, "BZh"sv, "a bzip2-compressed file"},
    {0, "\xFD" "7zXZ\x00"sv, "an xz-compressed file"},
    {0, "\x28\xB5\x2F\xFD"sv, "a Zstandard-compressed file"},
};

bool Holds(std::string_view head, const Signature& signature) {
    // The size test must come first: substr throws when its start lies past the end, as it would
    // for the tar mark in a 100-byte file.
    return head.size() >= signature.at + signature.bytes.size() &&
           head.substr(signature.at, signature.bytes.size()) == signature.bytes;
}

// A web page, as a failed download leaves one: "<!DOCTYPE html" or "<html"
// after white space, apart from case.
bool IsWebPage(std::string_view head) {
    // A UTF-8 byte order mark can stand only at the very start, so it goes before the white space.
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' || head.front() == '\n'))
        head.remove_prefix(1);
    return platform::StartsWithIgnoringAsciiCase(head, "<!doctype html") ||
           platform::StartsWithIgnoringAsciiCase(head, "<html");
}

}  // namespace

std::optional<std::string> PackedDownloadText(const std::filesystem::path& file) {
    std::array<char, 512> buffer{};
    std::size_t got = 0;
    try {
        auto in = platform::BinaryFile::OpenRead(file);
        got = in.ReadSome(buffer.data(), buffer.size());
    } catch (const std::exception&) {
        // No answer rather than an error, so that Reading rethrows the damage it first met.
        return std::nullopt;
    }
    // Limited to the bytes read, so a short file is not matched against the buffer's zero fill.
    const std::string_view head(buffer.data(), got);
    for (const Signature& signature : kArchives)
        if (Holds(head, signature)) return std::string(signature.what) + ", not a package file (*.wii); " + kUnpack;
    if (head.starts_with("MZ"))
        return "a Windows program, not a package file (*.wii): perhaps an installer or a self-extracting archive "
               "of the mod, which holds the package";
    if (IsWebPage(head)) return "a web page, not a package file (*.wii): the download may have failed";
    return std::nullopt;
}

}  // namespace installer
