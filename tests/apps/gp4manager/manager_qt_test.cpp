// The gp4manager window as Qt makes it, used with the mouse and the
// keyboard; the boxes are answered by a fake desktop, but for the question
// of a real uninstall, which is the system's own box.

#include "apps/gp4manager/game_record.h"
#include "apps/gp4manager/manager_window.h"
#include "platform/code_page.h"
#include "tests/apps/gp4manager/fake_record.h"
#include "tests/apps/gp4manager/recorded_game.h"
#include "tests/apps/gp4manager/sample_runs.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "ui/qt/column_list_box.h"
#include "ui/qt/path_box.h"
#include "ui/qt/progress_meter.h"
#include "ui/qt/qt_desktop.h"
#include "ui/qt/qt_factory.h"

#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

// The fake desktop, but its questions are the system's boxes.
class SystemQuestions : public test_support::FakeDesktop {
public:
    bool AskYesNo(const std::string& text, ui::Answer onReturn) override {
        boxes.push_back({test_support::BoxKind::Question, text, onReturn});
        return ui::qt::PresentBox(ui::qt::BoxKind::Question, "GP4 Mod Manager", QString::fromStdString(text), nullptr,
                                  onReturn);
    }
};

// `key`, pressed in the next box once it is open.
void PressInTheNextBox(Qt::Key key) {
    QTimer::singleShot(0, [key] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) return;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    });
}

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
    SystemQuestions desktop;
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

    // Del asks about the marked row; No, by Escape, leaves it in.
    PressInTheNextBox(Qt::Key_Escape);
    Press(Qt::Key_Delete);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].text, test_support::PlanOfBlue().Question());
    EXPECT_TRUE(record.uninstalled.empty());
}

// A row picked with the keys, Del, and Yes by Return take that package out
// through the game room's own uninstall: the archives are then what
// installing the others, in order, into the shipped game leaves, and the
// list is read again.
TEST_F(ManagerQtTest, DelAndYesTakeThePickedPackageOutOfTheGame) {
    test_support::InstallRecorded(game, root / "packs", {0, 1, 2});
    gp4manager::RecordInGameFolder record;
    Open(record);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    ASSERT_EQ(List().topLevelItemCount(), 3);

    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    ASSERT_EQ(List().topLevelItem(List().ItemIndex())->text(1), "Loud sounds");
    PressInTheNextBox(Qt::Key_Return);
    Press(Qt::Key_Delete);

    ASSERT_EQ(desktop.boxes.size(), 2u) << testing::PrintToString(desktop.Texts());
    EXPECT_EQ(desktop.boxes[0].kind, test_support::BoxKind::Question);
    EXPECT_NE(desktop.boxes[0].text.find("#2 'Loud sounds'"), std::string::npos) << desktop.boxes[0].text;
    EXPECT_EQ(desktop.boxes[1].kind, test_support::BoxKind::Message);
    EXPECT_EQ(desktop.boxes[1].text.rfind("#2 'Loud sounds' is out of the game.", 0), 0u) << desktop.boxes[1].text;
    EXPECT_EQ(test_support::ArchivesOf(game), test_support::ArchivesInstalling({0, 2}));
    ASSERT_EQ(List().topLevelItemCount(), 2);
    EXPECT_EQ(List().topLevelItem(0)->text(0), "1");
    EXPECT_EQ(List().topLevelItem(1)->text(0), "3");
    EXPECT_EQ(Window()->focusWidget(), &List());
}

}  // namespace
