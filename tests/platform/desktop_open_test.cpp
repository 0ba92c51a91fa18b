/*
 * Checks which opener a command is handed to on a system with wine and xdg-open, what argument it
 * gets, and how failures reach the caller. The fixture makes a folder of stub scripts the whole
 * PATH; OpenThroughDesktop starts a stub, the stub records its arguments in a file, and Received
 * waits for that file and takes it away. The wait is needed because the call can return before the
 * opener has run. Tests remove or overwrite stubs to bring about the failures.
 */
#include "platform/desktop_open.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

using platform::OpenThroughDesktop;
using test_support::ScopedEnvironment;
using test_support::TempFolder;
using test_support::WorkingFolder;

namespace {

// Stand-ins for wine and xdg-open in a folder that becomes the whole PATH.
// Each writes its argument count and arguments, one a line, to a file named
// after itself, renamed into place so a reader never sees half of it.
class DesktopOpenTest : public ::testing::Test {
protected:
    DesktopOpenTest()
        : path_("PATH", (folder_ / "bin").string()), record_("GP4_STUB_RECORD", (folder_ / "record").string()) {
        std::filesystem::create_directories(folder_ / "record");
        std::filesystem::create_directories(folder_ / "work");
        AddStub("wine");
        AddStub("xdg-open");
    }

    void AddStub(const std::string& name) const {
        // mv is called by its full path because PATH holds only the stubs. For Setup.exe the
        // record is two lines, "1" and "Setup.exe".
        const auto stub = folder_.Write("bin/" + name,
                                        "#!/bin/sh\n"
                                        "out=\"$GP4_STUB_RECORD/" + name + "\"\n"
                                        "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.part\"\n"
                                        "/bin/mv \"$out.part\" \"$out\"\n");
        // Without execute permission the stub could not be started as a program.
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    }

    // The lines the stub `name` recorded, once it has run; none after a while.
    std::optional<std::vector<std::string>> Received(const std::string& name) const {
        const auto file = folder_ / "record" / name;
        // Polls every 10 ms, 1000 times at most, so a stub that never runs costs about ten seconds
        // and then gives nullopt.
        for (int wait = 0; wait < 1000 && !std::filesystem::exists(file); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        if (!in) return std::nullopt;
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // The next case may wait for the same name, and must not find this record.
        std::filesystem::remove(file);
        return lines;
    }

    bool Recorded(const std::string& name) const { return std::filesystem::exists(folder_ / "record" / name); }

    // Declared first because the two variables' values are built from it; they are also destroyed
    // before it, while the folder still exists.
    TempFolder folder_;
    ScopedEnvironment path_;
    ScopedEnvironment record_;
};

}  // namespace

TEST_F(DesktopOpenTest, HandsTheCommandToWineOrXdgOpenAsOneArgument) {
    folder_.Write("work/docs/readme.txt", "x");
    folder_.Write("work/-n.txt", "x");
    WorkingFolder here(folder_ / "work");
    // The last extension decides, in any case: RUN.BAT and tool.Com go to wine, readme.exe.txt to
    // xdg-open. Quotes, backticks and spaces must arrive unchanged. The two files laid above show
    // the rest: Docs\ReadMe.TXT is matched to docs/readme.txt on disk, and -n.txt gains "./" so
    // that the opener cannot read it as an option.
    struct Case {
        std::string command;
        std::string program;
        std::string argument;
    } cases[] = {
        {"Setup.exe", "wine", "Setup.exe"},
        {"C:\\Program Files\\Tools\\RUN.BAT", "wine", "C:\\Program Files\\Tools\\RUN.BAT"},
        {"tool.Com", "wine", "tool.Com"},
        {"readme.exe.txt", "xdg-open", "readme.exe.txt"},
        {"my file; rm -rf \"$HOME\" & `id` | $(echo x) > y.txt", "xdg-open",
         "my file; rm -rf \"$HOME\" & `id` | $(echo x) > y.txt"},
        {"http://example.com/a b?x=1&y=2", "xdg-open", "http://example.com/a b?x=1&y=2"},
        {"Docs\\ReadMe.TXT", "xdg-open", "docs/readme.txt"},
        {"-n.txt", "xdg-open", "./-n.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        OpenThroughDesktop(c.command);
        // The leading "1" is the argument count; a command split at its spaces would give more.
        EXPECT_EQ(Received(c.program), (std::vector<std::string>{"1", c.argument}));
    }
    // Received removed each expected record, so a file here means an opener was started once too
    // often.
    EXPECT_FALSE(Recorded("wine"));
    EXPECT_FALSE(Recorded("xdg-open"));
}

TEST_F(DesktopOpenTest, LeavesNoChildToWaitFor) {
    OpenThroughDesktop("readme.txt");
    ASSERT_TRUE(Received("xdg-open"));
    // -1 with ECHILD means this process has no child at all, neither running nor ended and
    // unreaped; a child still running would give 0.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(DesktopOpenTest, WithoutWineAProgramGoesToXdgOpen) {
    std::filesystem::remove(folder_ / "bin/wine");
    OpenThroughDesktop("Setup.exe");
    EXPECT_EQ(Received("xdg-open"), (std::vector<std::string>{"1", "Setup.exe"}));
}

// The failure goes to the caller, with the command and the reason.
TEST_F(DesktopOpenTest, AFailureIsThrownWithTheCommandAndTheReason) {
    struct Case {
        const char* what;
        std::string command;
        std::string message;
    } cases[] = {
        {"no opener", "readme.txt", "Cannot open \"readme.txt\" through the desktop: xdg-open is not found on PATH"},
        {"no opener for a program", "Setup.exe",
         "Cannot open \"Setup.exe\" through the desktop: neither wine nor xdg-open is found on PATH"},
        {"empty", "", "Cannot open \"\" through the desktop: there is nothing to open"},
    };
    // With both openers gone, the empty command must still be refused for being empty, not for the
    // missing openers.
    std::filesystem::remove(folder_ / "bin/wine");
    std::filesystem::remove(folder_ / "bin/xdg-open");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The failure is only thrown, with nothing printed. Each round must end its capture, as
        // gtest allows one at a time.
        testing::internal::CaptureStderr();
        try {
            OpenThroughDesktop(c.command);
            ADD_FAILURE() << "opened";
        } catch (const platform::CannotOpenThroughDesktop& failure) {
            EXPECT_EQ(failure.what(), c.message);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(DesktopOpenTest, AnOpenerThatCannotStartIsReported) {
    // Executable but not a program the system can start.
    folder_.Write("bin/xdg-open", std::string("\x7f" "ELF broken", 11));
    std::string message;
    try {
        OpenThroughDesktop("readme.txt");
    } catch (const platform::CannotOpenThroughDesktop& failure) {
        message = failure.what();
    }
    // rfind from position 0 tests for a prefix; the system's own reason follows it and is not
    // compared. If nothing was thrown, message is empty and this fails.
    EXPECT_EQ(message.rfind("Cannot open \"readme.txt\" through the desktop: " + (folder_ / "bin/xdg-open").string() +
                                " cannot be started: ",
                            0),
              0u)
        << message;
}
