// What only Qt's gp4manager window has to show: its name, its font, a
// fixed size, and a list whose rows fit it. The cases both toolkits share
// are in manager_backend_test.cpp.

#include "tests/apps/gp4manager/manager_backend.h"
#include "tests/ui/qt/qt_window_driver.h"
#include "ui/qt/column_list_box.h"

#include <QFontInfo>
#include <QHeaderView>

#include <gtest/gtest.h>

namespace {

using ManagerQtTest = test_support::ManagerBackendTest;

TEST_F(ManagerQtTest, TheWindowIsTheFormsAndEveryRowFits) {
    OpenOnFourRuns();
    const QWidget& window = test_support::QtWindowOf(*driver);
    EXPECT_EQ(window.objectName(), "managerform");
    EXPECT_EQ(QFontInfo(window.font()).family(), "Liberation Sans");
    EXPECT_EQ(window.font().pixelSize(), 11);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    auto& list = test_support::QtControlOf<ui::qt::QtColumnListBox>(*driver, "lst_runs");
    EXPECT_EQ(list.headerItem()->text(1), "Title");
    const QRect last = list.visualItemRect(list.topLevelItem(3));
    EXPECT_EQ(last.height(), 15);
    EXPECT_LE(last.bottom(), list.viewport()->height());
}

}  // namespace
