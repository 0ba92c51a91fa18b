// What only the gp4manager window of the system's own controls has to
// show: a header with a section for each column. The cases both toolkits
// share are in manager_backend_test.cpp.

#include "tests/apps/gp4manager/manager_backend.h"
#include "tests/ui/win32/win32_driver.h"
#include "tests/ui/win32/win32_window_driver.h"
#include "ui/win32/win32_controls.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

using ManagerWin32Test = test_support::ManagerBackendTest;

TEST_F(ManagerWin32Test, TheHeaderHasASectionForEachColumn) {
    OpenOnFourRuns();
    const auto& list =
        test_support::ControlOf<ui::win32::Win32ColumnListBox>(test_support::Win32ControlsOf(*driver), "lst_runs");
    EXPECT_EQ(SendMessageW(list.HeaderHandle(), HDM_GETITEMCOUNT, 0, 0), 4);
}

}  // namespace
