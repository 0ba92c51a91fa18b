// The opener on Windows: the shell's "open", with a recording program of
// ours as the package's command.

#include "platform/desktop_open.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using platform::OpenThroughDesktop;
using test_support::ScopedEnvironment;
using test_support::TempFolder;
using test_support::WorkingFolder;

namespace {

class DesktopOpenTest : public ::testing::Test {
protected:
    DesktopOpenTest() : record_("GP4_START_RECORD", (folder_ / "record").string()) {
        std::filesystem::create_directories(folder_ / "Tools Folder");
        std::filesystem::create_directories(folder_ / "work");
        std::filesystem::copy_file(RECORD_START, folder_ / "Tools Folder" / "Run Me.exe");
    }

    // What the program recorded, once it has run; none after thirty seconds
    // (a loaded machine can take seconds to start a program under Wine).
    // Under Wine the name of the record read before can stand a moment
    // after its removal, and then not open: the record counts once it opens.
    std::optional<std::vector<std::string>> Received() const {
        const auto file = folder_ / "record";
        for (int wait = 0; wait < 3000; ++wait) {
            std::ifstream in(file);
            if (in) {
                std::vector<std::string> lines;
                for (std::string line; std::getline(in, line);) lines.push_back(line);
                in.close();
                std::filesystem::remove(file);
                return lines;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    TempFolder folder_;
    ScopedEnvironment record_;
};

}  // namespace

// The command is the program itself, started in the working folder with
// nothing more on its command line, wherever its name has spaces or
// another case.
TEST_F(DesktopOpenTest, TheShellStartsTheProgramInTheWorkingFolder) {
    WorkingFolder here(folder_ / "work");
    const std::string work = (folder_ / "work").string();
    for (const std::string& command :
         {(folder_ / "Tools Folder" / "Run Me.exe").string(), std::string("..\\tools folder\\RUN ME.EXE")}) {
        SCOPED_TRACE(command);
        OpenThroughDesktop(command);
        EXPECT_EQ(Received(), (std::vector<std::string>{"0", work}));
    }
}

// The failure goes to the caller, with the command and the system's reason.
TEST_F(DesktopOpenTest, AFailureIsThrownWithTheCommandAndTheReason) {
    WorkingFolder here(folder_ / "work");
    struct Case {
        std::string command;
        std::string reason;
    } cases[] = {
        {"", "there is nothing to open"},
        {"missing.exe", "file not found"},
        {"..\\Tools Folder\\gone\\Run Me.exe", "file not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        testing::internal::CaptureStderr();
        try {
            OpenThroughDesktop(c.command);
            ADD_FAILURE() << "opened";
        } catch (const platform::CannotOpenThroughDesktop& failure) {
            EXPECT_EQ(failure.what(), "Cannot open \"" + c.command + "\" through the desktop: " + c.reason);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "record"));
}
