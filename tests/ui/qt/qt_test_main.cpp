// The test main of the window tests: widgets need one QApplication for the
// whole program.

#include "ui/qt/windows_font.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The build lists the tests without the test environment; no display
    // is needed for that either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The programs' fonts, not the machine's default.
    ui::qt::SubstituteWindowsFonts();
    return RUN_ALL_TESTS();
}
