#pragma once

#include <string>

namespace patcher {

// Where the patcher's plain messages go: a message box in the window,
// standard output in gp4mod.
struct MessageSink {
    virtual ~MessageSink() = default;
    virtual void Show(const std::string& text) = 0;
};

}  // namespace patcher
