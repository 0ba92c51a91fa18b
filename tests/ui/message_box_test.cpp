/*
 * Checks the program's message boxes, the guard that reports errors through them, and the
 * arithmetic between outer and client window sizes. Most box tests let a recorder stand in for the
 * user: boxes land in its list, and questions take answers queued beforehand. One test opens real
 * Qt boxes instead and presses their buttons from a timer. The size test needs no box at all and
 * works on plain widgets.
 */
#include "ui/error_box.h"
#include "ui/message_box.h"
#include "ui/window_size.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// The framework builds a new fixture for each test, so recorded boxes and unused answers never
// carry over. The title is set first because the recorder keeps it with each box.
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
    // Both prepared answers are used up by now, so this question gets No instead of waiting for a
    // user.
    EXPECT_FALSE(ui::AskYesNo("no answer prepared"));
    EXPECT_EQ(boxes.Texts(), QStringList({"first", "second", "no answer prepared"}));
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Question);
}

TEST_F(MessageBoxTest, MessagesDoNotUseUpAnswers) {
    // Queued before the message on purpose: if the message took the Yes, the question after it
    // would fall back to No.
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

// The real boxes, answered by a press on one of their buttons as soon as
// they are open.
TEST(RealMessageBoxTest, TheTextStandsAsItIsWithTheButtonsOfItsKind) {
    struct Seen {
        QString title;
        QString text;
        Qt::TextFormat format;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    struct Case {
        ui::BoxKind kind;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton press;
        bool expectedAnswer;
    };
    const Case cases[] = {
        {ui::BoxKind::Message, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, false},
        {ui::BoxKind::Error, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, false},
        {ui::BoxKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, true},
        {ui::BoxKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, false},
    };
    // A name from a package file that reads like markup on the first line.
    const QString text = "Cannot open file /mods/<b>new</b>&amp;.tex\nsecond line";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        std::optional<Seen> seen;
        // PresentBox does not return until the box is answered, so the press must be queued
        // beforehand; the timer fires inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A failure here leaves only the lambda, not the test; `seen` then stays empty, which
            // the check after PresentBox catches.
            ASSERT_NE(box, nullptr);
            QPushButton* defaultButton = box->defaultButton();
            seen = Seen{box->windowTitle(),
                        box->text(),
                        box->textFormat(),
                        box->icon(),
                        box->standardButtons(),
                        defaultButton ? box->standardButton(defaultButton) : QMessageBox::NoButton};
            // Comes last, since the click closes the box; everything to compare has been copied
            // into `seen` by then.
            box->button(c.press)->click();
        });
        EXPECT_EQ(ui::PresentBox({c.kind, "Packsmith", text}, nullptr), c.expectedAnswer);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->title, "Packsmith");
        EXPECT_EQ(seen->text, text);
        EXPECT_EQ(seen->format, Qt::PlainText);
        EXPECT_EQ(seen->icon, c.icon);
        EXPECT_EQ(seen->buttons, c.buttons);
        // The default matters where there is a choice: Enter pressed by reflex must mean No.
        if (c.kind == ui::BoxKind::Question) {
            EXPECT_EQ(seen->defaultButton, QMessageBox::No);
        }
    }
}

TEST(WindowSizeTest, OuterSizesIncludeTheBorder) {
    struct Case {
        ui::Border border;
        QSize outer;
        QSize client;
    };
    // The tool window border takes 8 from the width and 27 from the height: 593 x 164 outside
    // leaves 585 x 137 inside. The sizeable border takes 8 and 34: 401 x 324 leaves 393 x 290.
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
        // Equal limits are what keep the user from resizing the window.
        EXPECT_EQ(pinned.minimumSize(), pinned.maximumSize());
    }
}

}  // namespace
