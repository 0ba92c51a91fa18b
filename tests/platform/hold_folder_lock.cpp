// hold_folder_lock FOLDER RELEASE: holds the lock of FOLDER until a file
// RELEASE appears, so that a script can try the other build's runs against
// it meanwhile.

#include "platform/code_page.h"
#include "platform/folder_lock.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

int main(int argc, char** argv) try {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hold_folder_lock FOLDER RELEASE\n");
        return 2;
    }
    const auto lock = platform::FolderLock::Take(platform::PathFromUtf8(argv[1]), "holding the folder for a check");
    const auto release = platform::PathFromUtf8(argv[2]);
    std::error_code ec;
    while (!std::filesystem::exists(release, ec)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "hold_folder_lock: %s\n", e.what());
    return 1;
}
