/*
 * Checks the range rules of the progress meter through a fake that records each paint instead of
 * drawing. A table lists changes with the state expected after each one, and the paints expected
 * over the whole case, so a refused change must leave both the state and the paint list alone.
 */
#include "tests/ui/fake_ui.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Painted = test_support::FakeProgressMeter::Painted;

// Every case starts from a new meter, which stands at 0 of 100, and checks
// the range and the value after each change, and what was painted.
TEST(ProgressMeterTest, RangeAndValueAfterEachChange) {
    enum class Set { Maximum, Value };
    struct Change {
        Set what;
        int to;
        int expectedMaximum;
        int expectedValue;
    };
    struct Case {
        const char* what;
        std::vector<Change> changes;
        std::vector<Painted> expectedPaints;
    };
    // Values out of range are dropped, not clamped: at 2 of 2, setting 3 keeps 2 and paints
    // nothing. A shrinking maximum does clamp: 50 of 100 cut to a maximum of 10 becomes 10 of 10,
    // in one paint, with no 50 of 10 in between.
    const Case cases[] = {
        {"a maximum without a range is ignored",
         {{Set::Maximum, 7, 7, 0}, {Set::Maximum, 0, 7, 0}, {Set::Maximum, -3, 7, 0}},
         {{7, 0}}},
        {"a value outside the range is ignored",
         {{Set::Maximum, 2, 2, 0},
          {Set::Value, 1, 2, 1},
          {Set::Value, 2, 2, 2},
          {Set::Value, 3, 2, 2},
          {Set::Value, 4, 2, 2},
          {Set::Value, -1, 2, 2},
          {Set::Value, 0, 2, 0}},
         {{2, 0}, {2, 1}, {2, 2}, {2, 0}}},
        {"a smaller maximum keeps the value in range",
         {{Set::Value, 50, 100, 50}, {Set::Maximum, 10, 10, 10}},
         {{100, 50}, {10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FakeProgressMeter meter;
        EXPECT_EQ(meter.Maximum(), 100);
        EXPECT_EQ(meter.Value(), 0);
        for (const Change& change : c.changes) {
            change.what == Set::Maximum ? meter.SetMaximum(change.to) : meter.SetValue(change.to);
            EXPECT_EQ(meter.Maximum(), change.expectedMaximum) << "after setting " << change.to;
            EXPECT_EQ(meter.Value(), change.expectedValue) << "after setting " << change.to;
        }
        EXPECT_EQ(meter.paints, c.expectedPaints);
    }
}

}  // namespace
