#pragma once

// The game's folder as its registry entry records it, taken the way each of
// the two windows takes it; gp4mod takes it the same way when no folder is
// named.

#include "platform/message_sink.h"

#include <optional>
#include <string>

namespace platform {

// A registry that cannot be read at all (a damaged registry file of the
// Wine prefix) counts as one where the key does not open; what is wrong
// with it goes to `problems`, for the user to read.

// The installer's way: the `Directory` text of the game's key as the native
// folder a user of this system knows, whether or not the folder exists.
// None when the key does not open; "" when it opens without the value.
std::optional<std::string> RegisteredGameFolder(MessageSink& problems);

// The patcher's way: the same folder, but only when GP4.exe lies in it; ""
// when the key does not open, has no `Directory`, or no GP4.exe lies there.
std::string RegisteredGameFolderWithExe(MessageSink& problems);

// Where the key is looked up, for a message that says it was not found:
// the key's full name and, on Linux, the Wine prefix that stands for the
// registry.
std::string GameInstallKeyPlace();

}  // namespace platform
