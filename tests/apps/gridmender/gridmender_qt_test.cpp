// Gridmender's window as Qt makes it, clicked with the mouse; the boxes and
// the dialog are answered by a fake desktop.

#include "fixtures/bytes.h"
#include "fixtures/jpeg_file.h"
#include "apps/gridmender/gridmender_window.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "tests/apps/gridmender/gridmender_install.h"
#include "ui/qt/qt_factory.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using test_support::Bytes;
using test_support::TempFolder;

// The members stand in the order they need: `prefix` before the guard that points WINEPREFIX at
// it, `work` before the guard that takes its path, and `form` last, so that the window is
// destroyed before the factory and the desktop it was built over.
class GridmenderQtTest : public testing::Test {
protected:
    TempFolder work;
    TempFolder prefix;
    test_support::ScopedEnvironment wine{"WINEPREFIX", prefix.path().string()};
    test_support::WorkingFolder here{work.path()};
    test_support::FakeDesktop desktop;
    ui::qt::QtControlFactory factory;
    std::unique_ptr<gridmender::GridmenderWindow> form;

    void Open() {
        // The window reads its folder while it is built, so pictures and settings files must be
        // written before Open is called.
        form = std::make_unique<gridmender::GridmenderWindow>(factory, desktop, work.path());
        factory.ShowWindow();
    }
    QWidget& Window() const { return *factory.WindowWidget(); }
    template <typename Widget>
    Widget& Find(const char* name) const {
        // findChild looks through all levels below the window and matches the type as well as the
        // name; a mismatch gives null, which is turned into an exception naming the control.
        auto* widget = Window().findChild<Widget*>(name);
        if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
        return *widget;
    }
    void Click(const char* button) const { QTest::mouseClick(&Find<QPushButton>(button), Qt::LeftButton); }
};

TEST_F(GridmenderQtTest, TheWindowStandsAsDesignedAroundItsPicture) {
    work.Write("GP4Image.jpg", fixtures::MakeJpeg(200, 300, {250, 200, 0}));
    Open();
    EXPECT_EQ(Window().objectName(), "Form1");
    EXPECT_EQ(Window().windowTitle(), "Gridmender 2.3");
    EXPECT_EQ(Window().font().family(), "MS Sans Serif");
    EXPECT_EQ(Window().font().pixelSize(), 11);
    // The picture is taller than wide, so the summary stands beside it: 200 + 332 = 532 across,
    // and 300 + 66 for the group box = 366 down. With 8 and 34 of border that is 540 x 400
    // outside.
    EXPECT_EQ(Window().size(), QSize(540 - 8, 400 - 34));
    struct Control {
        const char* name;
        const char* parent;
        QRect geometry;
        QString text;
        bool sizedToText = false;  // labels keep their place and height, their width fits the font
    };
    // Positions are relative to the parent. LMDEdit starts at 80 and is 532 - 142 - 4 - 80 = 306
    // wide, so it ends at 386, 4 pixels before the panel at 390.
    for (const Control& c : {Control{"Image1", "Form1", {0, 0, 200, 300}, ""},
                             Control{"Memo1", "Form1", {200, 0, 332, 300}, ""},
                             Control{"GroupBox1", "Form1", {0, 300, 532, 66}, "Please choose your GP4.exe file"},
                             Control{"Label2", "GroupBox1", {8, 20, 63, 13}, "File to install :", true},
                             Control{"ComboBox1", "GroupBox1", {80, 16, 532 - 181, 21}, "ComboBox1"},
                             Control{"Label1", "GroupBox1", {8, 42, 52, 13}, "GP4 Path :", true},
                             Control{"LMDEdit", "GroupBox1", {80, 40, 532 - 142 - 4 - 80, 19}, "/GP4.exe"},
                             Control{"Panel1", "GroupBox1", {532 - 142, 15, 140, 49}, ""},
                             Control{"LMDExport", "Panel1", {52, 0, 81, 21}, "Install"},
                             Control{"LMDButton2", "Panel1", {0, 25, 41, 19}, "Browse"},
                             Control{"LMDButton1", "Panel1", {51, 24, 81, 21}, "Close"}}) {
        SCOPED_TRACE(c.name);
        auto& control = Find<QWidget>(c.name);
        EXPECT_EQ(control.parentWidget()->objectName(), c.parent);
        QRect expected = c.geometry;
        if (c.sizedToText) expected.setWidth(control.width());
        EXPECT_EQ(control.geometry(), expected);
        // A widget without a text property gives an empty string: that is why Memo1 is listed with
        // no text though it shows a line. The combo box and the group box keep theirs under other
        // names.
        QString text = control.property("text").toString();
        if (auto* box = qobject_cast<QComboBox*>(&control)) text = box->currentText();
        if (auto* group = qobject_cast<QGroupBox*>(&control)) text = group->title();
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(Find<QLabel>("Image1").pixmap().size(), QSize(200, 300));
    auto& memo = Find<QPlainTextEdit>("Memo1");
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(memo.isReadOnly());
    EXPECT_EQ(memo.viewport()->palette().color(memo.viewport()->backgroundRole()),
              memo.palette().color(QPalette::Button));
    EXPECT_EQ(memo.toPlainText(), "No setting files is present in the Gridmender's folder.");
    auto& box = Find<QComboBox>("ComboBox1");
    EXPECT_TRUE(box.isEditable());
    EXPECT_EQ(box.insertPolicy(), QComboBox::NoInsert);

    // Pinned: the user cannot resize it.
    const QSize before = Window().size();
    // Equal minimum and maximum sizes fix the window; Qt holds resize to these bounds too, so the
    // call below has no effect.
    EXPECT_EQ(Window().minimumSize(), before);
    EXPECT_EQ(Window().maximumSize(), before);
    Window().resize(before + QSize(50, 50));
    EXPECT_EQ(Window().size(), before);
}

TEST_F(GridmenderQtTest, InstallWritesWhatTheCoreWritesAndBrowseFillsThePath) {
    const test_support::FakeGame game(0);
    const test_support::FakeGame expected(0);
    const fixtures::Bytes settings = test_support::SettingsForEveryGameFile();
    // Both files hold the same bytes, so the game files cannot tell which one was installed; the
    // name in the final box does. The list is sorted, so b.car is item 1 although it was written
    // first.
    work.Write("b.car", settings);
    work.Write("a.car", settings);
    Open();

    // The same file through the core, into a game of its own.
    test_support::InstallThroughTheCore("b.car", 2, expected);

    desktop.fileAnswers = {game.ExeText()};
    Click("LMDButton2");
    EXPECT_EQ(Find<QLineEdit>("LMDEdit").text(), QString::fromStdString(game.ExeText()));
    auto& box = Find<QComboBox>("ComboBox1");
    ASSERT_EQ(box.count(), 2);
    box.setCurrentIndex(1);
    Click("LMDExport");
    EXPECT_EQ(desktop.Texts(), std::vector<std::string>{"Datas from b.car have been successfully installed."});
    test_support::ExpectSameGameFiles(expected, game);
}

// Focus starts on the settings box; Tab goes round every control, and the
// summary passes it on rather than taking it as text.
TEST_F(GridmenderQtTest, FocusStartsOnTheSettingsBoxAndTabGoesRound) {
    work.Write("a.car", test_support::SettingsForEveryGameFile());
    Open();
    // focusWidget is null until a window is active, and the key clicks below go to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    // The control a focused part (the settings box's edit field) belongs to.
    auto focusedControl = [] {
        QWidget* focused = QApplication::focusWidget();
        while (focused != nullptr && focused->objectName().isEmpty()) focused = focused->parentWidget();
        return focused != nullptr ? focused->objectName().toStdString() : std::string();
    };
    EXPECT_EQ(focusedControl(), "ComboBox1");
    const QString summary = Find<QPlainTextEdit>("Memo1").toPlainText();
    // The last Tab comes back to where the focus began. A summary that took Tab as text would keep
    // the focus and have its text changed.
    for (const std::string next : {"LMDEdit", "LMDExport", "LMDButton2", "LMDButton1", "Memo1", "ComboBox1"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focusedControl(), next);
    }
    EXPECT_EQ(Find<QPlainTextEdit>("Memo1").toPlainText(), summary);
}

TEST_F(GridmenderQtTest, CloseEndsTheMessageLoopNormally) {
    Open();
    // Queued before exec, so the click falls inside the running loop. The exit code tells the two
    // ends apart: 0 for Close, 99 for the timer, which is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, &Window(), [&] { Click("LMDButton1"); });
    // Only a safety net, should Close not end the loop.
    QTimer::singleShot(10000, &Window(), [] { QApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(Window().isVisible());
}

}  // namespace
