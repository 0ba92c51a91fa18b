#include "ui/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownFileNameTest, UnicodeNamesStandAndOthersReadAsWindows1252) {
    struct Case {
        std::string onDisk;
        std::string shown;
    };
    const Case cases[] = {
        {"plain.car", "plain.car"},
        {"saison\u00E9.car", "saison\u00E9.car"},
        {"\u65E5\u672C.car", "\u65E5\u672C.car"},
        {"\U0001F3CE.car", "\U0001F3CE.car"},
        // Raw Windows-1252 bytes, and byte runs that only look like UTF-8:
        // a cut sequence, an overlong one, a surrogate, past U+10FFFF.
        {"saison\xE9.car", "saison\u00E9.car"},
        {"\xC3", "\u00C3"},
        {"\xC0\xAF", "\u00C0\u00AF"},
        {"\xED\xA0\x80", "\u00ED\u00A0\u20AC"},
        {"\xF4\x90\x80\x80", "\u00F4\u0090\u20AC\u20AC"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::ShownFileName(c.onDisk), c.shown) << c.onDisk;
}

}  // namespace
