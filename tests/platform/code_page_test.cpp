#include "platform/code_page.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <iconv.h>
#endif

using namespace std::string_literals;

namespace {

std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

}  // namespace

#ifndef _WIN32
// glibc's own table is the reference: every byte decodes as it says, and the
// five bytes it leaves undefined keep their value, as Windows' conversion does.
TEST(AnsiToUtf8, DecodesEveryByteAsGlibcsWindows1252) {
    iconv_t convert = iconv_open("UTF-8", "CP1252");
    ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1));
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        std::string in = Byte(value);
        char out[8] = {};
        char* from = in.data();
        char* to = out;
        std::size_t left = 1, room = sizeof out;
        const bool defined = iconv(convert, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
        std::string expected(out, to);
        if (!defined) {
            EXPECT_TRUE(value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D);
            expected.clear();
            platform::AppendUtf8(expected, static_cast<char32_t>(value));
        }
        EXPECT_EQ(platform::AnsiToUtf8(in), expected);
    }
    iconv_close(convert);
}

// A name unpacked byte for byte from a Windows archive is no UTF-8; it reads
// as the Windows name it was.
TEST(Utf8FromPath, ReadsANameThatIsNotUtf8AsAnsi) {
    struct Case {
        std::string onDisk, shown;
    } cases[] = {
        {"plain.car", "plain.car"},
        {"/tmp/saison\u00E9.car", "/tmp/saison\u00E9.car"},
        {"\u65E5\u672C.car", "\u65E5\u672C.car"},
        {"\U0001F3CE.car", "\U0001F3CE.car"},
        // Raw Windows-1252 bytes, and byte runs that only look like UTF-8:
        // a cut sequence, an overlong one, a surrogate, past U+10FFFF.
        {"/tmp/saison\xE9.car", "/tmp/saison\u00E9.car"},
        {"\xC3", "\u00C3"},
        {"\xC0\xAF", "\u00C0\u00AF"},
        {"\xED\xA0\x80", "\u00ED\u00A0\u20AC"},
        {"\xF4\x90\x80\x80", "\u00F4\u0090\u20AC\u20AC"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::Utf8FromPath(c.onDisk), c.shown) << c.onDisk;
}

TEST(CodePageName, IsWindows1252) { EXPECT_EQ(platform::CodePageName(), "Windows-1252"); }
#endif

TEST(Utf8ToAnsi, GivesBackEveryByteTheCodePageDecodes) {
    for (int value = 1; value < 256; ++value) {
        SCOPED_TRACE(value);
        EXPECT_EQ(platform::Utf8ToAnsi(platform::AnsiToUtf8(Byte(value)), "text"), Byte(value));
    }
}

TEST(Utf8ToAnsi, RefusesWhatTheCodePageCannotHoldNamingFieldAndCharacter) {
    const std::string page = platform::CodePageName();
    struct Case {
        std::string text, problem;
    } cases[] = {
        {"\u00C9curie \u65E5\u672C", "--title holds \"\u65E5\" (U+65E5), which " + page + " cannot hold"},
        {"car \U0001F3CE", "--title holds \"\U0001F3CE\" (U+1F3CE), which " + page + " cannot hold"},
        // A C1 control that 1252 puts a letter in the place of.
        {"a\u0080", "--title holds \"\u0080\" (U+0080), which " + page + " cannot hold"},
        {"caf\xE9", "--title holds the byte 0xE9, which is not UTF-8 text"},
        {"\xC0\xAF", "--title holds the byte 0xC0, which is not UTF-8 text"},          // overlong "/"
        {"\xED\xA0\x80", "--title holds the byte 0xED, which is not UTF-8 text"},      // a surrogate
        {"ab\xE2\x82", "--title holds the byte 0xE2, which is not UTF-8 text"},        // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(platform::TryUtf8ToAnsi(c.text));
        try {
            platform::Utf8ToAnsi(c.text, "--title");
            ADD_FAILURE() << "not refused";
        } catch (const platform::UnencodableText& refused) {
            EXPECT_EQ(refused.what(), c.problem);
        }
    }
}

TEST(AnsiToUtf8Escaped, ShowsControlCharactersAsHex) {
    struct Case {
        std::string ansi, shown;
    } cases[] = {
        {"caf\xE9 \x80", "caf\u00E9 \u20AC"},
        {"a\nb\x7F", "a\\x0Ab\\x7F"},
        {"\x81\x9D\x9C", "\\x81\\x9D\u0153"},
        {"x\0y"s, "x\\x00y"},
        // A run of backslashes before an "x" or an escape is doubled; any
        // other stays.
        {R"(a\x01.wav)", R"(a\\x01.wav)"},
        {"a\\\x01.wav", R"(a\\\x01.wav)"},
        {R"(a\\x)", R"(a\\\\x)"},
        {R"(a\\b)", R"(a\\b)"},
        {R"(cars\mesh.ct)", R"(cars\mesh.ct)"},
        {R"(X\)", R"(X\)"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::AnsiToUtf8Escaped(c.ansi), c.shown);
}

TEST(LowerCaseAnsi, MapsWindows1252CapitalsIncludingAccented) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"ALPHA Team 7", "alpha team 7"},
        {"\xC0\xC9\xD6\xDE", "\xE0\xE9\xF6\xFE"},  // A grave, E acute, O diaeresis, thorn
        {"\xD7\xDF\xFF", "\xD7\xDF\xFF"},          // multiplication sign, sharp s, y diaeresis stay
        {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},  // S caron, OE, Z caron, Y diaeresis
        {"A\0B"s, "a\0b"s},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::LowerCaseAnsi(c.text), c.expected);
}
