// unfinished_run FOLDER [held]: a run that an interrupt cuts off. It takes
// FOLDER's lock, makes first.new (still open) and second.new, unfinished,
// and done.new, finished, then writes "ready" and waits until a file
// "release" appears. With "held" it waits holding interrupts, and lets go
// of them once "release" appears.

#include "platform/code_page.h"
#include "platform/folder_lock.h"
#include "platform/interrupted_run.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

void WaitFor(const std::filesystem::path& file) {
    std::error_code ec;
    while (!std::filesystem::exists(file, ec)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: unfinished_run FOLDER [held]\n");
        return 2;
    }
    platform::EndCleanlyOnInterrupt("unfinished_run");
    const auto folder = platform::PathFromUtf8(argv[1]);
    const bool held = argc == 3 && std::string(argv[2]) == "held";
    const auto lock = platform::FolderLock::Take(folder, "waiting for an interrupt");

    platform::UnfinishedFile first, second, done;
    auto open = platform::CreateUnfinished(folder / "first.new", first);
    open.Write("1", 1);
    platform::CreateUnfinished(folder / "second.new", second).Write("2", 1);
    platform::CreateUnfinished(folder / "done.new", done).Write("3", 1);
    done.Finish();

    std::optional<platform::InterruptsHeld> holding;
    if (held) holding.emplace();
    platform::BinaryFile::CreateNew(folder / "ready").Close();
    WaitFor(folder / "release");
    holding.reset();
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "unfinished_run: %s\n", e.what());
    return 1;
}
