// An interrupted run removes the files it made and had not finished, lets
// go of its lock, says what it removed and ends as the interrupt ends a
// program, on both systems (on Windows the console's Ctrl-C).

#include "platform/code_page.h"
#include "platform/folder_lock.h"
#include "tests/support/started_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using test_support::Interrupt;
using test_support::ListFolder;
using test_support::ReadAll;
using test_support::StartedProgram;
using test_support::TempFolder;

namespace {

void WaitFor(const std::filesystem::path& file, StartedProgram& run) {
    std::error_code ec;
    while (!std::filesystem::exists(file, ec) && run.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::string Removed(const TempFolder& folder, const char* name) {
    return "unfinished_run: removed the unfinished file " + platform::Utf8FromPath(folder / name) + "\n";
}

}  // namespace

TEST(InterruptedRun, RemovesWhatItHadNotFinishedLetsGoOfTheLockAndEndsAsKilled) {
    for (Interrupt interrupt : test_support::SystemInterrupts()) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(test_support::NameOf(interrupt) + (held ? ", while interrupts are held" : ""));
            TempFolder folder;
            StartedProgram run(folder.path(), UNFINISHED_RUN,
                               {folder.path().string(), held ? "held" : "free"});
            WaitFor(folder / "ready", run);
            ASSERT_TRUE(run.Running());
            run.Send(interrupt);
            if (held) {
                // It goes on until it lets go of interrupts.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                EXPECT_TRUE(run.Running());
                folder.Write("release", "");
            }
            const auto ending = run.Wait();
            EXPECT_EQ(ending.killedBy, interrupt) << ending.status << ending.err;
            EXPECT_EQ(ending.err, "unfinished_run: interrupted by " + test_support::NameOf(interrupt) + "\n" +
                                      Removed(folder, "first.new") + Removed(folder, "second.new"));
            std::vector<std::string> left{"done.new", "ready"};
            if (held) left.push_back("release");
            EXPECT_EQ(ListFolder(folder.path()), left);
            // Let go of, and naming nobody.
            EXPECT_EQ(ReadAll(folder / std::string(platform::kLockFileName)), test_support::Bytes{});
            EXPECT_NO_THROW(platform::FolderLock::Take(folder.path(), "checking"));
        }
    }
}

#ifndef _WIN32
// As nohup starts it: the hang-up stays ignored, and the run goes on.
TEST(InterruptedRun, AHangUpIgnoredAtTheStartStaysIgnored) {
    TempFolder folder;
    StartedProgram run(folder.path(), UNFINISHED_RUN, {folder.path().string()}, true);
    WaitFor(folder / "ready", run);
    run.Send(Interrupt::HangUp);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    folder.Write("release", "");
    const auto ending = run.Wait();
    EXPECT_EQ(ending.killedBy, std::nullopt);
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.err, "");
}
#endif
