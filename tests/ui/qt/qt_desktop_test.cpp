/*
 * Opens the real Qt message boxes and checks what they show, what they answer and where they sit,
 * then checks the conversion of file filters. A box call returns only once its box is answered, so
 * the tests queue a zero-delay timer first. The box's own event loop runs that timer, whose lambda
 * copies what the test needs into captured locals and presses a button. The expectations after the
 * call compare those copies. Queued after the call, the press would never come, and the test would
 * hang.
 */
#include "ui/qt/qt_desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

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
        ui::qt::BoxKind kind;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton press;
        bool expectedAnswer;
    };
    const Case cases[] = {
        {ui::qt::BoxKind::Message, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, false},
        {ui::qt::BoxKind::Error, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, false},
        {ui::qt::BoxKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, true},
        {ui::qt::BoxKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, false},
    };
    // A name from a package file that reads like markup on the first line.
    const QString text = "Cannot open file /mods/<b>new</b>&amp;.tex\nsecond line";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Stays empty if the lambda finds no box: its ASSERT leaves only the lambda, so the check
        // of `seen` after the call is what ends the test before the dereferences.
        std::optional<Seen> seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QPushButton* defaultButton = box->defaultButton();
            seen = Seen{box->windowTitle(),
                        box->text(),
                        box->textFormat(),
                        box->icon(),
                        box->standardButtons(),
                        defaultButton ? box->standardButton(defaultButton) : QMessageBox::NoButton};
            // The click comes last because it closes the box and lets PresentBox return.
            box->button(c.press)->click();
        });
        EXPECT_EQ(ui::qt::PresentBox(c.kind, "Packsmith", text, nullptr), c.expectedAnswer);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->title, "Packsmith");
        EXPECT_EQ(seen->text, text);
        // The text reads back the same in any format, so the format needs its own check. Under
        // Qt's default, AutoText, the tag on the first line would make the box render markup:
        // "new" in bold, without its tags.
        EXPECT_EQ(seen->format, Qt::PlainText);
        EXPECT_EQ(seen->icon, c.icon);
        EXPECT_EQ(seen->buttons, c.buttons);
        // With two buttons the default decides what Return answers, so a stray Return has to mean
        // No.
        if (c.kind == ui::qt::BoxKind::Question) {
            EXPECT_EQ(seen->defaultButton, QMessageBox::No);
        }
    }
}

TEST(QtDesktopTest, BoxesCarryTheProgramsTitle) {
    ui::qt::QtDesktop desktop("Gridmender 2.3", [] { return nullptr; });
    QString title;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(desktop.AskYesNo("Start it now?"));
    EXPECT_EQ(title, "Gridmender 2.3");
}

// Where a box sits and how wide it is, seen once it is open.
struct Placed {
    QRect box;
    Qt::WindowFlags flags;
};

// Opens a plain box over `owner`, which may be hidden, and notes its place and flags just before
// OK closes it. The frame geometry counts the title bar and borders, as the checks on width and
// centre need.
Placed PlacedBox(const QString& title, QWidget* owner) {
    Placed placed;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        placed = {box->frameGeometry(), box->windowFlags()};
        box->button(QMessageBox::Ok)->click();
    });
    ui::qt::PresentBox(ui::qt::BoxKind::Message, title, "Installation Done!", owner);
    return placed;
}

TEST(RealMessageBoxTest, ABoxFitsItsTitleAndSitsOverItsWindowOrTheScreensMiddle) {
    const QString title = "Parts and liveries of the whole 2003 season, with the new path";
    // Along the top of the screen, with room for the box on either side.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // 593 is 2 * 296 + 1, so the window is centred across the screen. Its middle lies about 121
    // pixels below the top (40 plus half of 164), so height is what tells the two expected centres
    // apart.
    window.setGeometry(screen.center().x() - 296, screen.top() + 40, 593, 164);
    struct Case {
        const char* what;
        bool shown;
        QPoint centre;
    };
    for (const Case& c : {Case{"over the window", true, window.frameGeometry().center()},
                          Case{"window not shown yet", false, screen.center()}}) {
        SCOPED_TRACE(c.what);
        window.setVisible(c.shown);
        const Placed placed = PlacedBox(title, &window);
        EXPECT_GE(placed.box.width(), ui::qt::BoxWidthForTitle(title, QApplication::font()));
        // The distance is |dx| + |dy|, so 2 leaves one pixel of rounding in each direction.
        EXPECT_LE((placed.box.center() - c.centre).manhattanLength(), 2);
        EXPECT_TRUE(placed.flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(placed.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    }
}

// A text without a mask, like "No mask", gives no filter at all, the same as an empty one.
TEST(QtFileFilter, PairsBecomeQtFilters) {
    struct Case {
        const char* filter;
        const char* expected;
    };
    for (const Case& c : {Case{"GP4 exe file|*.exe", "GP4 exe file (*.exe)"},
                          Case{"Pictures|*.jpg;*.bmp|All|*.*", "Pictures (*.jpg *.bmp);;All (*.*)"},
                          Case{"", ""}, Case{"No mask", ""}}) {
        EXPECT_EQ(ui::qt::QtFileFilter(c.filter), c.expected) << c.filter;
    }
}

}  // namespace
