#pragma once

// The exit statuses of gp4mod, the same for every command.

namespace cli {

// A failure, or a check that found a problem.
inline constexpr int kFailureStatus = 1;
// Wrong usage: an unknown command or option, a missing or malformed argument.
inline constexpr int kUsageStatus = 2;
// apply wrote the game, but a step told of above was skipped.
inline constexpr int kStepsSkippedStatus = 3;

// The statuses as --help lists them.
inline constexpr const char* kExitStatusText =
    "Exit status: 0 when the command did its job, 1 when it failed (or a check found a problem), 2 for wrong "
    "usage, 3 when apply wrote the game but skipped a step it told of. wad diff: 0 when the archives hold the "
    "same, 1 when they differ, 2 when one cannot be read.\n";

}  // namespace cli
