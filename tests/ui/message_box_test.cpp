#include "ui/error_box.h"
#include "ui/message_box.h"
#include "ui/window_size.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ui::SetApplicationTitle("Packsmith"); }
    ui::MessageRecorder boxes;
};

TEST_F(MessageBoxTest, MessageCarriesTheTextAndTheProgramsTitle) {
    ui::ShowMessage("Installation Done!");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Message);
    EXPECT_EQ(boxes.boxes()[0].title, "Packsmith");
    EXPECT_EQ(boxes.boxes()[0].text, "Installation Done!");
}

TEST_F(MessageBoxTest, QuestionsTakePreparedAnswersThenNo) {
    boxes.AnswerNext(true);
    boxes.AnswerNext(false);
    EXPECT_TRUE(ui::AskYesNo("first"));
    EXPECT_FALSE(ui::AskYesNo("second"));
    EXPECT_FALSE(ui::AskYesNo("no answer prepared"));
    EXPECT_EQ(boxes.Texts(), QStringList({"first", "second", "no answer prepared"}));
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Question);
}

TEST_F(MessageBoxTest, MessagesDoNotUseUpAnswers) {
    boxes.AnswerNext(true);
    ui::ShowMessage("a message");
    EXPECT_TRUE(ui::AskYesNo("question"));
}

TEST_F(MessageBoxTest, GuardedBodyThatSucceedsShowsNothing) {
    bool ran = false;
    EXPECT_TRUE(ui::RunGuarded([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(MessageBoxTest, ErrorsEndInTheErrorBox) {
    EXPECT_FALSE(ui::RunGuarded([] { throw std::runtime_error("Cannot open file /tmp/x.tga"); }));
    EXPECT_FALSE(ui::RunGuarded([] { throw 42; }));
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(boxes.boxes()[0].title, "Packsmith");
    EXPECT_EQ(boxes.boxes()[0].text, "Cannot open file /tmp/x.tga");
    EXPECT_EQ(boxes.boxes()[1].text, "Unknown error");
}

TEST(WindowSizeTest, OuterSizesIncludeTheBorder) {
    struct Case {
        ui::Border border;
        QSize outer;
        QSize client;
    };
    const Case cases[] = {
        {ui::kToolWindowBorder, {593, 164}, {585, 137}},
        {ui::kToolWindowBorder, {329, 120}, {321, 93}},
        {ui::kSizeableBorder, {401, 324}, {393, 290}},
    };
    for (const Case& c : cases) {
        QWidget window;
        ui::SetOuterSize(window, c.border, c.outer);
        EXPECT_EQ(window.size(), c.client);
        EXPECT_EQ(ui::OuterSize(window, c.border), c.outer);

        QWidget pinned;
        ui::PinOuterSize(pinned, c.border, c.outer);
        EXPECT_EQ(pinned.size(), c.client);
        EXPECT_EQ(pinned.minimumSize(), pinned.maximumSize());
    }
}

}  // namespace
