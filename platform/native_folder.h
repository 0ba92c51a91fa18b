#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder text to show for a Windows path such as the game's registry
// value "C:\Program Files\Infogrames\Grand Prix 4". On Linux the drive letter
// maps through the Wine prefix to the folder its link points at (for C: the
// prefix's drive_c, for Z: "/"), and the rest resolves as ResolveWindowsPath
// does, so the text is the native folder a Linux user knows. A path whose
// drive does not map, a native path and an empty text come back resolved or
// unchanged. On Windows the text is returned as it is.
std::string NativeFolderText(std::string_view windowsPath);

}  // namespace platform
