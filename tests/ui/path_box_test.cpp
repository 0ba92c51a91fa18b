/*
 * Checks the path box as a Qt widget: its text changes by program, by typing and by the browse
 * button, and a signal spy counts the changes. The folder chooser is replaced by a function, so no
 * dialog opens.
 */
#include "ui/path_box.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class PathBoxTest : public ::testing::Test {
protected:
    // The chooser is set outside the box and would outlast the test, along with its references to
    // the test's locals.
    void TearDown() override { ui::SetFolderChooserForTest({}); }
    ui::PathBox box;
};

TEST_F(PathBoxTest, ChangesFireForProgramAndTyping) {
    QSignalSpy changed(&box, &ui::PathBox::TextChanged);
    box.SetText("C:\\Games\\GP4");
    EXPECT_EQ(changed.count(), 1);
    QTest::keyClick(box.findChild<QLineEdit*>(), Qt::Key_Backslash);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(box.Text(), "C:\\Games\\GP4\\");
}

TEST_F(PathBoxTest, TheBrowseButtonPutsTheChosenFolderIntoTheText) {
    box.SetText("/start/here");
    QString startedAt;
    ui::SetFolderChooserForTest([&](QWidget*, const QString& start) {
        startedAt = start;
        return QString("/games/gp4");
    });
    // Created after the first SetText, so it counts the browse alone.
    QSignalSpy changed(&box, &ui::PathBox::TextChanged);
    QTest::mouseClick(box.findChild<QToolButton*>(), Qt::LeftButton);
    EXPECT_EQ(startedAt, "/start/here");
    EXPECT_EQ(box.Text(), "/games/gp4");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PathBoxTest, ACancelledChooserChangesNothing) {
    box.SetText("Grand Prix 4 Path...");
    // A null string is how the chooser reports a cancel.
    ui::SetFolderChooserForTest([](QWidget*, const QString&) { return QString(); });
    QSignalSpy changed(&box, &ui::PathBox::TextChanged);
    box.Browse();
    EXPECT_EQ(box.Text(), "Grand Prix 4 Path...");
    EXPECT_EQ(changed.count(), 0);
}

}  // namespace
