// The gp4manager window as Qt makes it, used with the mouse and the
// keyboard; the boxes are answered by a fake desktop.

#include "apps/gp4manager/manager_window.h"
#include "platform/code_page.h"
#include "tests/apps/gp4manager/fake_record.h"
#include "tests/apps/gp4manager/sample_runs.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "ui/qt/column_list_box.h"
#include "ui/qt/path_box.h"
#include "ui/qt/progress_meter.h"
#include "ui/qt/qt_factory.h"

#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

class ManagerQtTest : public ::testing::Test {
protected:
    ManagerQtTest() {
        fs::create_directories(game);
        fs::create_directories(prefix);
    }

    void Open(gp4manager::GameRecord& record) {
        window = std::make_unique<gp4manager::ManagerWindow>(factory, desktop, root.path(),
                                                             platform::Utf8FromPath(game), record);
        factory.ShowWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    }

    QWidget* Window() const { return factory.WindowWidget(); }
    template <typename Widget>
    Widget& Find(const char* name) const {
        auto* widget = Window()->findChild<Widget*>(name);
        if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
        return *widget;
    }
    ui::qt::QtColumnListBox& List() const { return Find<ui::qt::QtColumnListBox>("lst_runs"); }
    QLineEdit& PathEdit() const { return *Find<ui::qt::QtPathBox>("pth_game").findChild<QLineEdit*>(); }
    QToolButton& Browse() const { return *Find<ui::qt::QtPathBox>("pth_game").findChild<QToolButton*>(); }
    QPushButton& UninstallButton() const { return Find<QPushButton>("btn_uninstall"); }
    QPlainTextEdit& Details() const { return Find<QPlainTextEdit>("mem_details"); }

    test_support::TempFolder root;
    const fs::path game = root / "game";
    const fs::path prefix = root / "prefix";
    const test_support::ScopedEnvironment wine{"WINEPREFIX", platform::Utf8FromPath(prefix)};
    test_support::FakeDesktop desktop;
    ui::qt::QtControlFactory factory;
    std::unique_ptr<gp4manager::ManagerWindow> window;
};

// Keys go where the focus is, as the player's keyboard sends them.
void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

TEST_F(ManagerQtTest, TheWindowStandsAsDesignedAndEveryRowFits) {
    test_support::FakeRecord record;
    record.list = test_support::FourRuns();
    Open(record);
    EXPECT_EQ(Window()->objectName(), "managerform");
    EXPECT_EQ(Window()->windowTitle(), "GP4 Mod Manager");
    EXPECT_EQ(QFontInfo(Window()->font()).family(), "Liberation Sans");
    EXPECT_EQ(Window()->font().pixelSize(), 11);
    EXPECT_EQ(Window()->minimumSize(), Window()->maximumSize());
    EXPECT_EQ(Window()->size(), QSize(585, 296));
    struct Control {
        const char* name;
        QRect geometry;
    };
    for (const Control& c : {Control{"pth_game", {76, 8, 501, 17}}, Control{"lbl_state", {8, 32, 569, 13}},
                             Control{"lst_runs", {8, 51, 569, 92}}, Control{"mem_details", {8, 151, 569, 108}},
                             Control{"pb", {8, 269, 384, 17}}, Control{"btn_uninstall", {400, 267, 85, 21}},
                             Control{"btn_close", {492, 267, 85, 21}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Find<QWidget>(c.name).geometry(), c.geometry);
        EXPECT_TRUE(Find<QWidget>(c.name).isVisible());
    }
    EXPECT_EQ(List().headerItem()->text(1), "Title");
    EXPECT_EQ(List().topLevelItem(3)->text(3), "all overridden: sounds.wad");
    const QRect last = List().visualItemRect(List().topLevelItem(3));
    EXPECT_EQ(last.height(), 15);
    EXPECT_LE(last.bottom(), List().viewport()->height());
    EXPECT_TRUE(Details().isReadOnly());
    EXPECT_FALSE(UninstallButton().isEnabled());

    // A click picks a row and shows what its run changed.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, List().visualItemRect(List().topLevelItem(2)).center());
    EXPECT_TRUE(Details().toPlainText().startsWith("#3 'Red liveries'\n"));
    EXPECT_TRUE(UninstallButton().isEnabled());
}

TEST_F(ManagerQtTest, TheKeysStartInTheListAndReachEveryControl) {
    test_support::FakeRecord record;
    record.list = test_support::FourRuns();
    record.plan = test_support::PlanOfBlue();
    Open(record);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    ASSERT_EQ(QApplication::focusWidget(), &List());
    EXPECT_EQ(List().ItemIndex(), -1);
    EXPECT_TRUE(Details().toPlainText().isEmpty());

    // The first Down marks the first row and shows it; the next ones move on.
    Press(Qt::Key_Down);
    EXPECT_EQ(List().ItemIndex(), 0);
    EXPECT_TRUE(Details().toPlainText().startsWith("#1 'Blue liveries'\n"));
    Press(Qt::Key_Down);
    Press(Qt::Key_Up);
    EXPECT_EQ(List().ItemIndex(), 0);

    // The details are passed by.
    for (QWidget* next : std::initializer_list<QWidget*>{&UninstallButton(), &Find<QPushButton>("btn_close"),
                                                         &PathEdit(), &Browse(), &List()}) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }

    // Del asks about the marked row; No leaves it in.
    Press(Qt::Key_Delete);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].text, test_support::PlanOfBlue().Question());
    EXPECT_TRUE(record.uninstalled.empty());
}

}  // namespace
