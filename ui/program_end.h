#pragma once

// Ending the program at once from inside a handler, with an exit status.

#include <functional>

namespace ui {

// Ends the process with `status`. When a test has taken the call it returns
// instead, and the caller must stop what it is doing.
void EndProgram(int status);

// An empty function brings back the real end.
void SetProgramEndForTest(std::function<void(int status)> end);

}  // namespace ui
