/*
 * Checks that AnsiToUtf8 turns each byte into one character of UTF-8, 0x81 and 0x8D included.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextEncodingTest, EachByteIsOneWindows1252Character) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    // The NUL case is a braced character, because the literal "\0" would make an empty string.
    const Case cases[] = {
        {"A", "A"},           {{'\0'}, {'\0'}},     {"\x80", "\u20AC"}, {"\x81", "\u0081"},
        {"\x8D", "\u008D"},   {"\x9F", "\u0178"},   {"\xA0", "\u00A0"}, {"\xE9", "\u00E9"},
        {"\xFF", "\u00FF"},   {"\xC9quipe", "\u00C9quipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(static_cast<unsigned char>(c.bytes[0])));
        EXPECT_EQ(platform::AnsiToUtf8(c.bytes), c.expected);
    }
}

}  // namespace
