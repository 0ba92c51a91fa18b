#include "ui/handler_guard.h"

#include "tests/ui/fake_ui.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using test_support::BoxKind;

TEST(HandlerGuardTest, AGuardedBodyThatSucceedsShowsNothing) {
    test_support::FakeDesktop desktop;
    bool ran = false;
    EXPECT_TRUE(ui::RunGuarded(desktop, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST(HandlerGuardTest, ErrorsEndInTheErrorBoxAndGoNoFurther) {
    test_support::FakeDesktop desktop;
    EXPECT_FALSE(ui::RunGuarded(desktop, [] { throw std::runtime_error("Cannot open file /tmp/x.tga"); }));
    const std::function<void()> handler = ui::Guarded(desktop, [] { throw 42; });
    EXPECT_NO_THROW(handler());
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(desktop.boxes[0].text, "Cannot open file /tmp/x.tga");
    EXPECT_EQ(desktop.boxes[1].kind, BoxKind::Error);
    EXPECT_EQ(desktop.boxes[1].text, "Unknown error");
}

}  // namespace
