#pragma once

// The gp4manager window over one toolkit's real controls, on a game folder
// of its own, for the cases both toolkits share and those only one has.

#include "apps/gp4manager/game_record.h"
#include "apps/gp4manager/manager_window.h"
#include "platform/code_page.h"
#include "tests/apps/gp4manager/fake_record.h"
#include "tests/apps/gp4manager/sample_runs.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/fake_ui.h"
#include "tests/ui/window_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace test_support {

// The fake desktop, but its questions are the system's boxes.
class SystemQuestions : public FakeDesktop {
public:
    explicit SystemQuestions(std::unique_ptr<ui::Desktop> system) : system_(std::move(system)) {}

    bool AskYesNo(const std::string& text, ui::Answer onReturn) override {
        boxes.push_back({BoxKind::Question, text, onReturn});
        return system_->AskYesNo(text, onReturn);
    }

private:
    std::unique_ptr<ui::Desktop> system_;
};

class ManagerBackendTest : public ::testing::Test {
protected:
    ManagerBackendTest() {
        std::filesystem::create_directories(game);
        std::filesystem::create_directories(prefix);
    }

    // Opens the window on `game`, reading `record`, and waits for the focus.
    void Open(gp4manager::GameRecord& record) {
        window = std::make_unique<gp4manager::ManagerWindow>(driver->Factory(), desktop, root.path(),
                                                             platform::Utf8FromPath(game), record);
        ASSERT_TRUE(driver->Show());
    }
    // Opens it on a fake record of four runs.
    void OpenOnFourRuns() {
        fourRuns.list = FourRuns();
        Open(fourRuns);
    }

    TempFolder root;
    const std::filesystem::path game = root / "game";
    // A Wine prefix that names no game, for the Linux build's registry.
    const std::filesystem::path prefix = root / "prefix";
    const ScopedEnvironment wine{"WINEPREFIX", platform::Utf8FromPath(prefix)};
    const std::unique_ptr<WindowDriver> driver = MakeWindowDriver();
    SystemQuestions desktop{driver->SystemDesktop("GP4 Mod Manager")};
    FakeRecord fourRuns;
    std::unique_ptr<gp4manager::ManagerWindow> window;
};

}  // namespace test_support
