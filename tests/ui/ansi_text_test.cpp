/*
 * Checks that ui::FromAnsi turns single bytes, and one whole word, into the expected Unicode text.
 */
#include "ui/ansi_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AnsiTextTest, EachByteIsOneWindows1252Character) {
    struct Case {
        std::string bytes;
        char16_t expected;
    };
    // {'\0'} makes a string of one NUL, where "\0" would make an empty one. Bytes 0x81 and 0x8D
    // have no printable character and are expected to keep their value.
    const Case cases[] = {
        {"A", u'A'},         {{'\0'}, u'\0'},     {"\x80", u'\u20AC'}, {"\x81", u'\u0081'},
        {"\x8D", u'\u008D'}, {"\x9F", u'\u0178'}, {"\xA0", u'\u00A0'}, {"\xE9", u'\u00E9'},
        {"\xFF", u'\u00FF'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(static_cast<unsigned char>(c.bytes[0])));
        const QString text = ui::FromAnsi(c.bytes);
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text[0].unicode(), c.expected);
    }
    EXPECT_EQ(ui::FromAnsi("\xC9quipe"), QString::fromUtf8("\u00C9quipe"));
}

}  // namespace
