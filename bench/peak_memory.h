#pragma once

// The peak resident memory of this process, as the memory benchmarks read it.

#include <fstream>
#include <string>

namespace bench {

// Peak resident memory (VmHWM) of this process in KiB; -1 if unknown.
inline long PeakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Starts a new peak from the memory in use now.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace bench
