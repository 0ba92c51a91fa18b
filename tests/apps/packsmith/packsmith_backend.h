#pragma once

// The packsmith window over one toolkit's real controls, in a working
// folder of its own beside a game folder, for the cases both toolkits share
// and those only one has.

#include "apps/packsmith/packsmith_window.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "tests/ui/window_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace test_support {

class PacksmithBackendTest : public ::testing::Test {
protected:
    PacksmithBackendTest() {
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(prefix);
        cwd_.emplace(work);
    }

    // Makes the window in the working folder.
    void Make() { window = std::make_unique<packsmith::PacksmithWindow>(driver->Factory(), desktop, work); }
    // Makes it, shows it and waits for the focus.
    void Open() {
        Make();
        ASSERT_TRUE(driver->Show());
    }

    TempFolder root;
    const std::filesystem::path work = root / "work";
    const std::filesystem::path game = root / "game";
    // A Wine prefix that names no game, for the Linux build's registry.
    const std::filesystem::path prefix = root / "prefix";
    const ScopedEnvironment wine{"WINEPREFIX", prefix.string()};
    const std::unique_ptr<WindowDriver> driver = MakeWindowDriver();
    FakeDesktop desktop;
    std::unique_ptr<packsmith::PacksmithWindow> window;

private:
    std::optional<WorkingFolder> cwd_;
};

}  // namespace test_support
