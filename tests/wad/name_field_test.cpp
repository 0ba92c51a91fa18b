/*
 * Checks that a name is lowered in place, first over a table of strings, then in a field without a
 * NUL that lies inside a longer buffer.
 */
#include "wad/name_field.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

using wad::LowerCaseName;

TEST(LowerCaseName, LowersOnlyAsciiLettersUpToTheNul) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"CARS.WAD", "cars.wad"},
        {"@AZ[`az{", "@az[`az{"},
        {"\xC4\xD6\xDC-\x80\xFF", "\xC4\xD6\xDC-\x80\xFF"},
        {std::string("AB\0CD", 5), std::string("ab\0CD", 5)},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string name = c.in;
        wad::LowerCaseName(name);
        EXPECT_EQ(name, c.out);
    }
    // A field without a NUL is lowered to its end and no further.
    std::string field(128, 'Q');
    // The 129th byte lies just outside the span, so it shows an overrun.
    field += "Z";
    wad::LowerCaseName(std::span<char>(field.data(), 128));
    EXPECT_EQ(field, std::string(128, 'q') + "Z");
}
