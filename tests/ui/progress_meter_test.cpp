#include "ui/progress_meter.h"

#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(ProgressMeterTest, StartsAtZeroOfOneHundred) {
    ui::ProgressMeter meter;
    EXPECT_EQ(meter.Maximum(), 100);
    EXPECT_EQ(meter.Value(), 0);
}

TEST(ProgressMeterTest, MaximaWithoutARangeAreIgnored) {
    ui::ProgressMeter meter;
    meter.SetMaximum(7);
    meter.SetMaximum(0);
    EXPECT_EQ(meter.Maximum(), 7);
    meter.SetMaximum(-3);
    EXPECT_EQ(meter.Maximum(), 7);
}

TEST(ProgressMeterTest, ValuesOutsideTheRangeAreIgnored) {
    ui::ProgressMeter meter;
    meter.SetMaximum(2);
    const int steps[] = {1, 2, 3, 4, -1};
    const int expected[] = {1, 2, 2, 2, 2};
    for (int i = 0; i < 5; ++i) {
        meter.SetValue(steps[i]);
        EXPECT_EQ(meter.Value(), expected[i]) << "after setting " << steps[i];
    }
    meter.SetValue(0);
    EXPECT_EQ(meter.Value(), 0);
}

TEST(ProgressMeterTest, ASmallerMaximumKeepsTheValueInRange) {
    ui::ProgressMeter meter;
    meter.SetValue(50);
    meter.SetMaximum(10);
    EXPECT_EQ(meter.Value(), 10);
}

TEST(ProgressMeterTest, EveryChangePaintsWithoutTheEventLoop) {
    ui::ProgressMeter meter;
    meter.resize(464, 17);
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    PaintCounter counter;
    meter.installEventFilter(&counter);
    meter.SetMaximum(3);
    const int afterMaximum = counter.paints;
    EXPECT_GT(afterMaximum, 0);
    meter.SetValue(1);
    EXPECT_GT(counter.paints, afterMaximum);
}

}  // namespace
