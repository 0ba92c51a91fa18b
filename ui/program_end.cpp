/*
 * Ends the process with a status, or hands the status to the function a test has set and returns.
 */
#include "ui/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {
std::function<void(int)>& TestEnd() {
    static std::function<void(int)> end;
    return end;
}
}  // namespace

void SetProgramEndForTest(std::function<void(int status)> end) { TestEnd() = std::move(end); }

void EndProgram(int status) {
    if (TestEnd()) {
        TestEnd()(status);
        return;
    }
    std::fflush(nullptr);
    // std::exit destroys static objects but does not unwind the stack, so the callers' local
    // objects are not destroyed.
    std::exit(status);
}

}  // namespace ui
