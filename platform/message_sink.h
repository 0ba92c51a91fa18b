#pragma once

#include <string>

namespace platform {

// Where a run's plain messages go: a message box in the windows, standard
// output in gp4mod.
struct MessageSink {
    virtual ~MessageSink() = default;
    virtual void Show(const std::string& text) = 0;
    // What a run put right of what an interrupted run left, before it began
    // its own work: shown like any other message, unless the sink keeps the
    // run's own messages apart.
    virtual void ShowRecovery(const std::string& text) { Show(text); }
};

}  // namespace platform
