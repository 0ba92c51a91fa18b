/*
 * Looks up a text value in one pass over the hive text. LineReader hands out the lines and counts
 * them; ReadEscaped decodes key and value names, and ReadValueData decodes the data after "=".
 * They share that one reader, so hex data that runs on takes its further lines from it before the
 * main loop asks for the next. Damage met on the way is thrown as HiveDamage, which LookUpWineHive
 * turns into the returned `damage` text. The pass goes on after the value is found, because damage
 * further down still discards the result.
 */
#include "platform/wine_registry.h"

#include "platform/ascii_case.h"
#include "platform/code_page.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

// Where and how the hive text is damaged; caught by LookUpWineHive.
class HiveDamage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes "\r" off too, so lines ending in CRLF read like lines ending in LF.
std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

// Gives 0 to 15, or -1 for any other character, so callers test the sign before they use the
// result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hands out views into the hive text, not copies, so that text must outlive the reader and its
// lines.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // The next line without its line end; false after the last one.
    bool Next(std::string_view& line) {
        if (at_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) end = text_.size();
        line = TrimRight(text_.substr(at_, end - at_));
        // When the last line has no "\n", `end` is the text's size and `at_` lands one past it,
        // which the `>=` above allows for.
        at_ = end + 1;
        ++number_;
        return true;
    }

    // `number_` counts the lines handed out, so the message names the line read last, counted from
    // 1. For hex data that runs on, that is the continuation line.
    [[noreturn]] void Fail(std::string_view what) const {
        throw HiveDamage("line " + std::to_string(number_) + ": " + std::string(what));
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t number_ = 0;
};

// Builds UTF-8 text from raw bytes of the file (already UTF-8) and from
// UTF-16 code units given as escapes or hex bytes; a lone surrogate becomes
// U+FFFD.
class TextBuilder {
public:
    void Raw(char c) {
        FlushHigh();
        text_ += c;
    }

    void Unit(std::uint32_t unit) {
        // A high unit waits in `high_` until its low half comes: 0xD83D then 0xDE00 give 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600.
        if (high_ && unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(text_, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
            high_ = 0;
            return;
        }
        // No low half followed, so the waiting unit is written as U+FFFD first, which keeps the
        // characters in order.
        FlushHigh();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_ = unit;
        } else {
            AppendUtf8(text_, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
    }

    std::string Finish() {
        FlushHigh();
        return std::move(text_);
    }

private:
    void FlushHigh() {
        if (high_) AppendUtf8(text_, 0xFFFD);
        high_ = 0;
    }

    std::string text_;
    std::uint32_t high_ = 0;
};

// Reads escaped text from `line` at `at` up to the unescaped `close`, and
// leaves `at` just after it.
std::string ReadEscaped(const LineReader& lines, std::string_view line, std::size_t& at, char close) {
    TextBuilder text;
    while (true) {
        if (at >= line.size())
            lines.Fail(close == ']' ? "a key name without its closing \"]\"" : "a text without its closing quote");
        char c = line[at++];
        if (c == close) return text.Finish();
        if (c != '\\') {
            text.Raw(c);
            continue;
        }
        if (at >= line.size()) lines.Fail("a \"\\\" at the end of the line");
        c = line[at++];
        switch (c) {
            case 'a': text.Unit('\a'); break;
            case 'b': text.Unit('\b'); break;
            case 'e': text.Unit(0x1B); break;
            case 'f': text.Unit('\f'); break;
            case 'n': text.Unit('\n'); break;
            case 'r': text.Unit('\r'); break;
            case 't': text.Unit('\t'); break;
            case 'v': text.Unit('\v'); break;
            case 'x': {
                std::uint32_t unit = 0;
                int digits = 0;
                // Takes at most four digits, enough for one UTF-16 unit: "\x00e91" gives U+00E9
                // and then a plain "1".
                for (; digits < 4 && at < line.size() && HexDigit(line[at]) >= 0; ++digits, ++at)
                    unit = unit * 16 + static_cast<std::uint32_t>(HexDigit(line[at]));
                if (digits == 0) text.Raw('x');
                else text.Unit(unit);
                break;
            }
            default:
                // `c` is already the first octal digit, so at most two more are taken: "\101"
                // gives (1 * 8 + 0) * 8 + 1 = 65, an "A".
                if (c >= '0' && c <= '7') {
                    std::uint32_t unit = static_cast<std::uint32_t>(c - '0');
                    auto isOctal = [&] { return at < line.size() && line[at] >= '0' && line[at] <= '7'; };
                    for (int digits = 1; digits < 3 && isOctal(); ++digits, ++at)
                        unit = unit * 8 + static_cast<std::uint32_t>(line[at] - '0');
                    text.Unit(unit);
                } else {
                    text.Raw(c);  // "\\", "\"" and any other character stand for themselves
                }
        }
    }
}

// Without a NUL, find gives npos, the largest size, so the minimum keeps the whole text.
std::string CutAtNul(std::string text) {
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

// A quoted string after a value's "=" (at the opening quote).
std::string ReadQuotedData(const LineReader& lines, std::string_view data) {
    std::size_t at = 1;
    std::string text = ReadEscaped(lines, data, at, '"');
    if (!TrimLeft(data.substr(at)).empty()) lines.Fail("text after a value's closing quote");
    return CutAtNul(std::move(text));
}

// Comma-separated hex bytes, going on over the next lines while a line
// ends in "\".
std::vector<std::uint8_t> ReadHexBytes(LineReader& lines, std::string_view piece) {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    while (true) {
        while (at < piece.size() && IsBlank(piece[at])) ++at;
        if (at >= piece.size()) return bytes;
        // A "\" counts as a continuation only when nothing but blanks follows it. `piece` then
        // becomes the next line, whose indentation the loop skips.
        if (piece[at] == '\\' && TrimLeft(piece.substr(at + 1)).empty()) {
            if (!lines.Next(piece)) lines.Fail("hex bytes go on past the end of the file");
            at = 0;
            continue;
        }
        if (at + 1 >= piece.size() || HexDigit(piece[at]) < 0 || HexDigit(piece[at + 1]) < 0)
            lines.Fail("hex bytes that are not pairs of hex digits");
        bytes.push_back(static_cast<std::uint8_t>(HexDigit(piece[at]) * 16 + HexDigit(piece[at + 1])));
        at += 2;
        while (at < piece.size() && IsBlank(piece[at])) ++at;
        // The comma is optional at the end of the data and before a "\", but two bytes on one line
        // need it between them.
        if (at < piece.size() && piece[at] == ',') ++at;
        else if (at < piece.size() && piece[at] != '\\') lines.Fail("hex bytes that are not separated by commas");
    }
}

std::string Utf16LeText(const std::vector<std::uint8_t>& bytes) {
    TextBuilder text;
    // Stops at the first zero unit and ignores an odd last byte: 47 00 50 00 00 00 gives "GP".
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        std::uint32_t unit = bytes[at] | (static_cast<std::uint32_t>(bytes[at + 1]) << 8);
        if (unit == 0) break;
        text.Unit(unit);
    }
    return text.Finish();
}

// "(N):" after "str" or "hex": the registry type N, in hex.
std::uint32_t ReadTypeNumber(const LineReader& lines, std::string_view& data) {
    // `close` is the index of ")", so 2 to 9 means one to eight digits, which fit 32 bits. For
    // "(2):" it is 2, and `data` is left starting just after the colon.
    std::size_t close = data.find("):");
    if (data.empty() || data[0] != '(' || close == std::string_view::npos || close < 2 || close > 9)
        lines.Fail("a value type that is not \"(number):\"");
    std::uint32_t type = 0;
    for (char c : data.substr(1, close - 1)) {
        if (HexDigit(c) < 0) lines.Fail("a value type that is not \"(number):\"");
        type = type * 16 + static_cast<std::uint32_t>(HexDigit(c));
    }
    data.remove_prefix(close + 2);
    return type;
}

constexpr std::uint32_t kPlainText = 1;       // REG_SZ
constexpr std::uint32_t kExpandableText = 2;  // REG_EXPAND_SZ

bool IsTextType(std::uint32_t type) { return type == kPlainText || type == kExpandableText; }

// The data after a value's "=": its text when it is a text value, none for
// any other type. Damaged data throws.
std::optional<std::string> ReadValueData(LineReader& lines, std::string_view data) {
    auto consume = [&data](std::string_view word) {
        if (data.substr(0, word.size()) != word) return false;
        data.remove_prefix(word.size());
        return true;
    };
    if (!data.empty() && data[0] == '"') return ReadQuotedData(lines, data);
    // Must come before the bare "str", which would match here too and then fail for want of a "(".
    // The same goes for "hex:" and "hex".
    if (consume("str:")) {
        if (data.empty() || data[0] != '"') lines.Fail("a \"str:\" value without its quote");
        return ReadQuotedData(lines, data);
    }
    if (consume("str")) {
        const std::uint32_t type = ReadTypeNumber(lines, data);
        if (data.empty() || data[0] != '"') lines.Fail("a \"str(...):\" value without its quote");
        std::string text = ReadQuotedData(lines, data);
        if (IsTextType(type)) return text;
        return std::nullopt;
    }
    if (consume("hex:")) {
        // The bytes are not needed, but reading them checks them and uses up their continuation
        // lines, which the main loop would otherwise reject as neither key nor value.
        ReadHexBytes(lines, data);
        return std::nullopt;
    }
    if (consume("hex")) {
        const std::uint32_t type = ReadTypeNumber(lines, data);
        auto bytes = ReadHexBytes(lines, data);
        if (IsTextType(type)) return Utf16LeText(bytes);
        return std::nullopt;
    }
    if (consume("dword:")) {
        const bool allHex = std::all_of(data.begin(), data.end(), [](char c) { return HexDigit(c) >= 0; });
        if (data.empty() || data.size() > 8 || !allHex)
            lines.Fail("a dword value that is not 1 to 8 hex digits");
        return std::nullopt;
    }
    lines.Fail("a value of an unknown type");
}

// Whether a key name is `wanted` itself or one of its subkeys (which make
// the key exist too).
enum class KeyRelation { Other, Same, Subkey };

// The character after the prefix must be a "\": for "Software\Foo", "Software\Foo\Bar" is a
// subkey, while "Software\Foobar" is another key.
KeyRelation RelationTo(std::string_view name, std::string_view wanted) {
    if (EqualIgnoringAsciiCase(name, wanted)) return KeyRelation::Same;
    if (name.size() > wanted.size() && name[wanted.size()] == '\\' && StartsWithIgnoringAsciiCase(name, wanted))
        return KeyRelation::Subkey;
    return KeyRelation::Other;
}

}  // namespace

HiveLookup LookUpWineHive(std::string_view hiveText, std::string_view keyPath, std::string_view valueName) {
    while (!keyPath.empty() && keyPath.front() == '\\') keyPath.remove_prefix(1);
    while (!keyPath.empty() && keyPath.back() == '\\') keyPath.remove_suffix(1);

    MachineText found;
    LineReader lines(hiveText);
    try {
        // Only raw NUL bytes are refused here, before any line is read, so the message has no line
        // number. A NUL written as an escape passes and cuts a quoted value's text in CutAtNul.
        if (hiveText.find('\0') != std::string_view::npos) throw HiveDamage("the file holds NUL bytes");
        std::string_view line;
        if (!lines.Next(line)) throw HiveDamage("the file is empty");
        if (line != kHeader) lines.Fail("no \"WINE REGISTRY Version 2\" header");

        bool inKey = false;
        bool inWantedKey = false;
        bool valueSeen = false;
        while (lines.Next(line)) {
            // Lines are trimmed on the right only, so a line of blanks is skipped as empty, while
            // an indented key or value fails below.
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            if (line[0] == '[') {
                std::size_t at = 1;
                // What follows the closing "]", such as the time Wine writes there, is not looked
                // at.
                const std::string name = ReadEscaped(lines, line, at, ']');
                const KeyRelation relation = RelationTo(name, keyPath);
                inKey = true;
                inWantedKey = relation == KeyRelation::Same;
                // Set for a subkey too, but values are taken only under the key itself. It stays
                // set when other keys follow.
                if (relation != KeyRelation::Other) found.keyOpened = true;
                continue;
            }
            if (line[0] != '"' && line[0] != '@') lines.Fail("neither a key, a value nor a comment");
            if (!inKey) lines.Fail("a value before the first key");
            std::size_t at = 1;
            // "@" gives the empty name, which matches a `valueName` of "", and leaves `at` at 1,
            // where the "=" must stand.
            const std::string name = line[0] == '@' ? std::string() : ReadEscaped(lines, line, at, '"');
            if (at >= line.size() || line[at] != '=') lines.Fail("a value name without \"=\"");
            auto text = ReadValueData(lines, line.substr(at + 1));
            // The first match counts, even when its data is no text and leaves the value empty; a
            // later duplicate is still checked but not taken.
            if (inWantedKey && !valueSeen && EqualIgnoringAsciiCase(name, valueName)) {
                valueSeen = true;
                found.value = std::move(text);
            }
        }
    } catch (const HiveDamage& damage) {
        // Returns a fresh MachineText, so a key or value found before the damage is dropped.
        return {MachineText{}, damage.what()};
    }
    return {found, {}};
}

}  // namespace platform
