/*
 * Checks the layout arithmetic on plain fake panels, without a real window. Each test gives
 * controls starting bounds, runs ArrangeAligned over an area and compares the resulting
 * rectangles. A strip keeps its own thickness and takes its other measures from the space still
 * free.
 */
#include "ui/align_layout.h"

#include "tests/ui/fake_ui.h"

#include <gtest/gtest.h>

namespace {

using test_support::FakePanel;

FakePanel Child(ui::Rect bounds) {
    FakePanel child;
    child.bounds = bounds;
    return child;
}

// Listed in the reverse of the order the sides are served, so the order
// comes from the sides and not from the list.
TEST(ArrangeAligned, SidesTakeTheirStripsTopBottomLeftRightThenTheClientTheRest) {
    FakePanel client = Child({50, 50, 5, 5}), right = Child({0, 0, 15, 5}), left = Child({30, 30, 10, 5}),
              bottom = Child({0, 0, 5, 20}), top = Child({7, 7, 5, 12}), unaligned = Child({3, 4, 5, 6});
    const ui::Aligned controls[] = {{client, ui::Align::Client}, {right, ui::Align::Right},
                                    {left, ui::Align::Left},     {bottom, ui::Align::Bottom},
                                    {top, ui::Align::Top},       {unaligned, ui::Align::None}};
    ui::ArrangeAligned({0, 0, 100, 80}, controls);
    // Top and bottom take the full width first, which leaves 80 - 12 - 20 = 48 of height for the
    // sides. The client then gets 100 - 10 - 15 = 75 of width.
    EXPECT_EQ(top.bounds, (ui::Rect{0, 0, 100, 12}));
    EXPECT_EQ(bottom.bounds, (ui::Rect{0, 60, 100, 20}));
    EXPECT_EQ(left.bounds, (ui::Rect{0, 12, 10, 48}));
    EXPECT_EQ(right.bounds, (ui::Rect{85, 12, 15, 48}));
    EXPECT_EQ(client.bounds, (ui::Rect{10, 12, 75, 48}));
    EXPECT_EQ(unaligned.bounds, (ui::Rect{3, 4, 5, 6}));

    // Aligned no more: the control stays where the last layout put it.
    const ui::Aligned again[] = {{client, ui::Align::Client}, {right, ui::Align::Right}, {left, ui::Align::Left},
                                 {bottom, ui::Align::Bottom}, {top, ui::Align::None}};
    // This run starts from the bounds the first one left. With no top strip the client begins at 0
    // and is 80 - 20 = 60 high and 200 - 10 - 15 = 175 wide.
    ui::ArrangeAligned({0, 0, 200, 80}, again);
    EXPECT_EQ(top.bounds, (ui::Rect{0, 0, 100, 12}));
    EXPECT_EQ(client.bounds, (ui::Rect{10, 0, 175, 60}));
}

TEST(ArrangeAligned, AGroupBoxKeepsItsCaptionAndFrame) {
    FakePanel panel = Child({251, 0, 140, 10});
    const ui::Aligned controls[] = {{panel, ui::Align::Right}};
    ui::ArrangeAligned(ui::GroupBoxClientArea({393, 66}), controls);
    // The right edge is 251 + 140 = 391 and the lower edge 15 + 49 = 64, each 2 inside the box of
    // 393 x 66.
    EXPECT_EQ(panel.bounds, (ui::Rect{251, 15, 140, 49}));
}

}  // namespace
