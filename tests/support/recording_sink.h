#pragma once

#include "platform/message_sink.h"

#include <string>
#include <vector>

namespace test_support {

// Keeps every message a run shows, in order.
struct RecordingSink : platform::MessageSink {
    std::vector<std::string> shown;
    void Show(const std::string& text) override { shown.push_back(text); }
};

}  // namespace test_support
