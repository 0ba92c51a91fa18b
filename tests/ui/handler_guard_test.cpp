/*
 * Checks how guarded bodies and handlers turn exceptions into error boxes on a fake desktop. The
 * guard runs the body and answers true if it returns; on a throw it shows one error box through
 * the desktop and answers false. The fake desktop records each box, so the tests read kind and
 * text from there.
 */
#include "ui/handler_guard.h"

#include "platform/file_error.h"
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
    // Wrapping runs nothing yet: the throw happens at handler(), after the first box, so it is
    // recorded second. An int carries no message, hence the fixed text.
    const std::function<void()> handler = ui::Guarded(desktop, [] { throw 42; });
    EXPECT_NO_THROW(handler());
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(desktop.boxes[0].text, "Cannot open file /tmp/x.tga");
    EXPECT_EQ(desktop.boxes[1].kind, BoxKind::Error);
    EXPECT_EQ(desktop.boxes[1].text, "Unknown error");
}

// A change refused for lack of rights says what to do about it.
TEST(HandlerGuardTest, AFileRefusedForLackOfRightsComesWithWhatToDo) {
    test_support::FakeDesktop desktop;
    struct Case {
        platform::FileError error;
        bool advised;
    };
    for (const Case& c : {Case{platform::FileError("game/gp4tools.lock", "cannot be created: access denied"), true},
                          Case{platform::FileError("game/cars.wad", "file not found"), false}}) {
        SCOPED_TRACE(c.error.what());
        // Both cases share one desktop; without this the second would find two boxes.
        desktop.boxes.clear();
        ui::RunGuarded(desktop, [&] { throw c.error; });
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].text, c.advised ? std::string(c.error.what()) + "\n\n" + platform::AccessDeniedAdvice()
                                                   : std::string(c.error.what()));
    }
}

}  // namespace
