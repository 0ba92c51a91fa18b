#include "ui/control_align.h"

#include <QGroupBox>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QWidget* Child(QWidget& parent, QRect geometry, ui::Align align) {
    auto* child = new QWidget(&parent);
    child->setGeometry(geometry);
    ui::SetAlign(*child, align);
    return child;
}

// Made in the reverse of the order the sides are served, so the order comes
// from the sides and not from the children.
TEST(ArrangeAligned, SidesTakeTheirStripsTopBottomLeftRightThenTheClientTheRest) {
    QWidget parent;
    parent.resize(100, 80);
    QWidget* client = Child(parent, {50, 50, 5, 5}, ui::Align::Client);
    QWidget* right = Child(parent, {0, 0, 15, 5}, ui::Align::Right);
    QWidget* left = Child(parent, {30, 30, 10, 5}, ui::Align::Left);
    QWidget* bottom = Child(parent, {0, 0, 5, 20}, ui::Align::Bottom);
    QWidget* top = Child(parent, {7, 7, 5, 12}, ui::Align::Top);
    QWidget* unaligned = Child(parent, {3, 4, 5, 6}, ui::Align::None);
    ui::ArrangeAligned(parent);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 100, 12));
    EXPECT_EQ(bottom->geometry(), QRect(0, 60, 100, 20));
    EXPECT_EQ(left->geometry(), QRect(0, 12, 10, 48));
    EXPECT_EQ(right->geometry(), QRect(85, 12, 15, 48));
    EXPECT_EQ(client->geometry(), QRect(10, 12, 75, 48));
    EXPECT_EQ(unaligned->geometry(), QRect(3, 4, 5, 6));

    // Aligned no more: the control stays where the last layout put it.
    ui::SetAlign(*top, ui::Align::None);
    parent.resize(200, 80);
    ui::ArrangeAligned(parent);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 100, 12));
    EXPECT_EQ(client->geometry(), QRect(10, 0, 175, 60));
}

TEST(ArrangeAligned, AGroupBoxKeepsItsCaptionAndFrame) {
    QGroupBox group;
    group.resize(393, 66);
    QWidget* panel = Child(group, {251, 0, 140, 10}, ui::Align::Right);
    ui::ArrangeAligned(group);
    EXPECT_EQ(panel->geometry(), QRect(251, 15, 140, 49));
}

}  // namespace
