/*
 * Checks that "name|mask" pairs become a Qt filter: semicolons inside a mask turn into spaces,
 * ";;" joins the pairs, and a name without a mask gives an empty filter.
 */
#include "ui/open_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(QtFileFilter, PairsBecomeQtFilters) {
    struct Case {
        const char* filter;
        const char* expected;
    };
    for (const Case& c : {Case{"GP4 exe file|*.exe", "GP4 exe file (*.exe)"},
                          Case{"Pictures|*.jpg;*.bmp|All|*.*", "Pictures (*.jpg *.bmp);;All (*.*)"},
                          Case{"", ""}, Case{"No mask", ""}}) {
        EXPECT_EQ(ui::QtFileFilter(c.filter), c.expected) << c.filter;
    }
}

}  // namespace
