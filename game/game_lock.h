#pragma once

// Every run that changes game files starts here: it takes the locks of the
// folders that hold them, and puts right what interrupted runs left there
// before it changes anything, saying what it did.

#include "game/game_folder.h"
#include "platform/folder_lock.h"
#include "platform/message_sink.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// Takes the lock of each folder that holds one of `files` (FolderBusy when
// another run holds one; nothing is changed then), undoes every change cut
// off in those folders, and puts right what interrupted replacements left
// beside `files` and their backups: a file left to become an archive's
// backup must be an archive whose directory fits it. Each thing done is
// told through `messages`; `finished`, when given, receives the words of
// each change that took effect in a run cut off before it told its user.
// The locks are held while the result lives.
platform::FolderLocks LockGameFiles(const GameFolder& folder, const std::vector<GameFile>& files,
                                    std::string_view doing, platform::MessageSink& messages,
                                    std::vector<std::string>* finished = nullptr);

}  // namespace game
