#pragma once

// Undoing the last change of a file: what it held before, which the change
// kept beside it as NAME.bak (an install's archive, a save put back whole),
// goes back in its place.

#include "game/game_folder.h"
#include "platform/message_sink.h"

namespace game {

// Puts a copy of `file`'s backup in its place, under the lock of its
// folder, after putting right what interrupted runs left there (said
// through `messages`): the copy is complete and flushed before it takes the
// file's name, so the file is whole at every instant. The backup stays, so
// the same change can be undone again. Throws platform::FileError when there
// is no backup, and DamagedArchive when an archive's backup does not fit its
// directory; the file is then left as it is.
void RestoreBackup(const GameFolder& folder, const GameFile& file, platform::MessageSink& messages);

}  // namespace game
