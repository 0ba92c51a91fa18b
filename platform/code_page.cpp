/*
 * Converts text between UTF-8 and the single-byte code page, and decodes, checks and escapes UTF-8
 * on the way. NextCodePoint is the strict decoder under the length check, the error messages, the
 * escaping and the Windows-1252 conversion. On Windows the ANSI functions go through UTF-16 and
 * the system's calls; elsewhere they are the Windows-1252 functions, which use the table here on
 * both systems. The Try functions return nothing on text they cannot convert, and Utf8ToAnsi turns
 * that into an error by walking the text again to find the character at fault.
 */
#include "platform/code_page.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace platform {

namespace {

// A text of ASCII bytes only reads the same in UTF-8 and in every ANSI code
// page: most of what the programs convert is, and is copied as it stands.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The code point that starts at `at` in `text`, moving `at` past it; nothing
// for bytes that are not well-formed UTF-8 (overlong forms and surrogates
// included), leaving `at` on the first of them.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
    // Through unsigned char, since a plain char may be signed and the comparisons below would then
    // fail for bytes from 0x80 up.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length;
    char32_t code;
    // The smallest code point that needs this many bytes; a smaller result is an overlong form.
    char32_t least;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads from 0xF5 up only code points past
    // U+10FFFF, so both fall through to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and ED A0
    // 80 to the surrogate 0xD800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    at += length;
    return code;
}

}  // namespace

std::size_t WellFormedUtf8Length(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // Eight bytes at a time while they are ASCII, as most of a text is.
        std::uint64_t eight;
        if (text.size() - at >= sizeof eight) {
            // Copied rather than read through a cast pointer, as the text may start at an address
            // not aligned for eight bytes. The mask tests the top bit of each byte, so byte order
            // does not matter.
            std::memcpy(&eight, text.data() + at, sizeof eight);
            if ((eight & 0x8080808080808080u) == 0) {
                at += sizeof eight;
                continue;
            }
        }
        const std::size_t start = at;
        // On a bad or cut-off sequence the answer is where that sequence starts, so the part
        // before it can be used as it is.
        if (!NextCodePoint(text, at)) return start;
    }
    return at;
}

namespace {

// `digits` is a least width: 0xA with 2 gives "0A", while 0x1F600 with 4 keeps its five digits.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The error for the first character of `utf8` that the code page cannot hold.
UnencodableText Refusal(std::string_view utf8, std::string_view field) {
    // Each character is tried alone, so the message can name the first one refused instead of the
    // whole text.
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const auto code = NextCodePoint(utf8, at);
        if (!code)
            return UnencodableText(std::string(field) + " holds the byte 0x" +
                                   Hex(static_cast<unsigned char>(utf8[start]), 2) + ", which is not UTF-8 text");
        const std::string_view character = utf8.substr(start, at - start);
        if (!TryUtf8ToAnsi(character))
            return UnencodableText(std::string(field) + " holds \"" + std::string(character) + "\" (U+" +
                                   Hex(*code, 4) + "), which " + CodePageName() + " cannot hold");
    }
    // Reached only when no single character was refused, so there is none to name.
    return UnencodableText(std::string(field) + " cannot be written in " + CodePageName());
}

// The characters of the bytes 0x80 to 0x9F.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside the table a byte is its own code point: 0xE9 is U+00E9, while 0x80 is U+20AC by the
// table's first entry.
char32_t AnsiCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

// The inverse of AnsiCodePoint. U+0081 is found in the table and gives 0x81 back, but U+0080 is
// not there and gives nothing, since byte 0x80 stands for U+20AC.
std::optional<char> AnsiByte(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == code) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

#ifdef _WIN32

// The Windows conversion calls take their lengths as int; a larger size would turn into a wrong or
// negative length in the cast.
int Length(std::size_t size) {
    if (size > INT_MAX) throw std::length_error("a text of more than 2 GiB cannot be converted");
    return static_cast<int>(size);
}

// Nothing when `flags` asks for an error on bytes the code page cannot read.
std::optional<std::wstring> WideFrom(UINT codePage, DWORD flags, std::string_view text) {
    // Windows reports a zero length as a failure, so empty text is answered before the call.
    // BytesFrom does the same.
    if (text.empty()) return std::wstring();
    // The first call only measures; the second fills a buffer of just that size. No terminating
    // NUL is counted, since the length is passed explicitly.
    const int size = MultiByteToWideChar(codePage, flags, text.data(), Length(text.size()), nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), Length(text.size()), wide.data(), size);
    return wide;
}

// Nothing when a character has no byte sequence of its own in `codePage`.
std::optional<std::string> BytesFrom(UINT codePage, std::wstring_view wide) {
    if (wide.empty()) return std::string();
    // Windows takes no used-default flag for UTF-8, which holds every character.
    const bool utf8 = codePage == CP_UTF8;
    // Without this flag Windows may put in a similar character and not report it as a default.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(codePage, flags, wide.data(), Length(wide.size()), nullptr, 0, nullptr,
                                         utf8 ? nullptr : &usedDefault);
    // The call succeeds even when it had to use the default character, so that flag is checked as
    // well as the size.
    if (size <= 0 || usedDefault) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), Length(wide.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

#else

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (!NextCodePoint(text, at)) return false;
    return true;
}

// Windows-1252's lower-case mapping: ASCII, the Latin-1 capitals (but the
// multiplication sign) and the four capitals it adds at 0x8A to 0x9F.
unsigned char LowerWindows1252(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // The small letters lie 32 above the capitals: 0xC0 becomes 0xE0. 0xD7 would become 0xF7, the
    // division sign, and so is left out.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A: return 0x9A;  // S with caron
    case 0x8C: return 0x9C;  // ligature OE
    case 0x8E: return 0x9E;  // Z with caron
    case 0x9F: return 0xFF;  // Y with diaeresis
    default: return c;
    }
}

#endif

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    // A first guess only: a byte from 0x80 up grows to two or three bytes, and the string then
    // grows by itself.
    out.reserve(bytes.size());
    for (char c : bytes) AppendUtf8(out, AnsiCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> TryUtf8ToWindows1252(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto code = NextCodePoint(utf8, at);
        if (!code) return std::nullopt;
        const auto byte = AnsiByte(*code);
        if (!byte) return std::nullopt;
        bytes += *byte;
    }
    return bytes;
}

#ifdef _WIN32

std::string CodePageName() { return "Windows-" + std::to_string(GetACP()); }

// Flags of 0 let ill-formed bytes through without an error, unlike TryUtf8ToAnsi, which asks for
// one.
std::wstring WideFromUtf8(std::string_view utf8) { return WideFrom(CP_UTF8, 0, utf8).value_or(L""); }

std::string Utf8FromWide(std::wstring_view wide) { return BytesFrom(CP_UTF8, wide).value_or(std::string()); }

std::string AnsiToUtf8(std::string_view ansi) {
    if (IsAscii(ansi)) return std::string(ansi);
    return Utf8FromWide(WideFrom(CP_ACP, 0, ansi).value_or(L""));
}

std::optional<std::string> TryUtf8ToAnsi(std::string_view utf8) {
    const auto wide = WideFrom(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
    if (!wide) return std::nullopt;
    // The real number from GetACP is needed, not CP_ACP: BytesFrom compares it with CP_UTF8 to
    // choose its flags, and the system's ANSI code page can itself be UTF-8.
    return BytesFrom(GetACP(), *wide);
}

std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(WideFromUtf8(utf8)); }

std::string Utf8FromPath(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

std::string LowerCaseAnsi(std::string_view ansi) {
    std::string result(ansi);
    // Works in place with an explicit length, so a NUL inside the text does not end it.
    if (!result.empty()) CharLowerBuffA(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // If Windows cannot split the command line, the 8-bit arguments are used as they came.
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    // The array and its strings are one block that the caller must release with LocalFree, after
    // the last string is converted.
    LocalFree(wide);
    return arguments;
}

// GetConsoleOutputCP gives 0 when there is no console; previous_ then stays 0 and the destructor
// leaves the code page alone too.
Utf8Console::Utf8Console() : previous_(GetConsoleOutputCP()) {
    if (previous_ != 0) SetConsoleOutputCP(CP_UTF8);
}

Utf8Console::~Utf8Console() {
    if (previous_ != 0) SetConsoleOutputCP(previous_);
}

#else

std::string CodePageName() { return "Windows-1252"; }

std::string AnsiToUtf8(std::string_view ansi) { return Windows1252ToUtf8(ansi); }

std::optional<std::string> TryUtf8ToAnsi(std::string_view utf8) { return TryUtf8ToWindows1252(utf8); }

std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::string& native = path.native();
    // A name that is well-formed UTF-8 comes back unchanged. One holding a lone byte 0xE9 is read
    // as Windows-1252 and gives C3 A9.
    return IsUtf8(native) ? native : AnsiToUtf8(native);
}

std::string LowerCaseAnsi(std::string_view ansi) {
    std::string result(ansi);
    for (char& c : result) c = static_cast<char>(LowerWindows1252(static_cast<unsigned char>(c)));
    return result;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

Utf8Console::Utf8Console() = default;

Utf8Console::~Utf8Console() = default;

#endif

std::string Utf8ToAnsi(std::string_view utf8, std::string_view field) {
    if (auto ansi = TryUtf8ToAnsi(utf8)) return *std::move(ansi);
    throw Refusal(utf8, field);
}

std::string AnsiToUtf8Escaped(std::string_view ansi) {
    const std::string text = AnsiToUtf8(ansi);
    // The range 0x80 to 0x9F is tested on code points, not bytes: byte 0x80 has become U+20AC and
    // shows as itself, while byte 0x81 stays U+0081 and shows as \x81.
    const auto escaped = [](char32_t code) { return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F); };
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const auto code = NextCodePoint(text, at);
        if (!code) {
            // NextCodePoint does not move on a failure, so without this step the loop would never
            // end.
            ++at;
            continue;
        }
        if (escaped(*code)) {
            out += "\\x" + Hex(*code, 2);
            continue;
        }
        // A run of "\" before an "x" or an escape shows doubled, so that
        // "a\x01" (a backslash and "x01") never reads as the escape of a
        // control character: an odd run before "x" ends in an escape.
        if (*code == '\\') {
            // `next` looks one character ahead, while `at` moves only past backslashes, so the
            // character after the run is left for the next round. Two backslashes and an "x" give
            // run 2, then four backslashes, and the "x" follows by itself.
            std::size_t run = 1, next = at;
            std::optional<char32_t> following;
            while (next < text.size() && (following = NextCodePoint(text, next)) && *following == '\\') {
                ++run;
                at = next;
            }
            // When the run ends the text, `following` is empty or the last backslash, so nothing
            // is doubled.
            const bool doubled = following && (*following == 'x' || escaped(*following));
            out.append(doubled ? 2 * run : run, '\\');
            continue;
        }
        out += text.substr(start, at - start);
    }
    return out;
}

// Each trailing byte carries six bits, the lead byte the rest: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace platform
