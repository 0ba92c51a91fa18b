#pragma once

#include "platform/message_sink.h"

namespace patcher {

// Where the patcher's plain messages go: a message box in the window,
// standard output in gp4mod. The same sink as the other runs'.
using platform::MessageSink;

}  // namespace patcher
