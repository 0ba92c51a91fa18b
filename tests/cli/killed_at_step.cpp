// Makes gp4mod a program that is killed right after the N-th step of its
// in-place writes, N taken from GP4_KILL_AT_STEP: the game files are then
// as a kill at that moment leaves them. The step is told on stderr first.

#include "platform/rollback_journal.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

[[noreturn]] void Kill() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 99);
#else
    std::raise(SIGKILL);
#endif
    std::abort();
}

const bool kObserving = [] {
    const char* at = std::getenv("GP4_KILL_AT_STEP");
    if (at == nullptr) return false;
    const long killAt = std::strtol(at, nullptr, 10);
    platform::SetJournalStepObserver([killAt, done = 0L](std::string_view step) mutable {
        if (++done < killAt) return;
        std::fprintf(stderr, "killed after: %.*s\n", static_cast<int>(step.size()), step.data());
        std::fflush(stderr);
        Kill();
    });
    return true;
}();

}  // namespace
