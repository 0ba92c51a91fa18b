/*
 * Runs each mask and name through MaskMatches and PathMaskMatches side by side, so that a row
 * shows where the two part.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

#include <string>

// A mask of one name lets "*" take anything; a path mask keeps "*" and "?"
// within a component and lets either separator stand for the other.
TEST(Wildcard, PathMasksStayWithinComponentsAndNameMasksDoNot) {
    struct Case {
        std::string mask;
        std::string name;
        bool asName;
        bool asPath;
    };
    const Case cases[] = {
        {"*.tex", "williams.tex", true, true},
        {"*.TEX", "Williams.tex", true, true},
        {"*.tex", "cars\\williams.tex", true, false},
        {"cars\\*.tex", "cars\\williams.tex", true, true},
        {"cars/*.tex", "cars\\williams.tex", false, true},
        {"cars\\*.tex", "cars/williams.tex", false, true},
        {"cars\\*.tex", "cars\\sub\\deep.tex", true, false},
        {"*\\*\\*", "cars\\sub\\deep.tex", true, true},
        {"cars?williams.tex", "cars\\williams.tex", true, false},
        {"c*s\\w*s.t?x", "cars\\williams.tex", true, true},
        {"*a*a*", "banana", true, true},
        {"*a*a*", "ban\\ana", true, false},
        {"a*", "", false, false},
        {"*", "", true, true},
        {"", "", true, true},
        {"?", "\xE9", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask + " ~ " + c.name);
        EXPECT_EQ(platform::MaskMatches(c.mask, c.name), c.asName);
        EXPECT_EQ(platform::PathMaskMatches(c.mask, c.name), c.asPath);
    }
}
