#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder text to show for a Windows path such as the game's registry
// value "C:\Program Files\Infogrames\Grand Prix 4". On Linux the drive letter
// maps through the Wine prefix to the folder its link points at (for C: the
// prefix's drive_c, for Z: "/"), and the rest resolves as ResolveWindowsPath
// does, so the text is the native folder a Linux user knows. A path on a
// drive that does not map comes back unchanged; a path without a drive
// letter resolves as ResolveWindowsPath does ("" stays ""). On Windows the
// text is returned as it is.
std::string NativeFolderText(std::string_view windowsPath);

// A path text the tools composed ("/home/me/GP4\cars.wad"), as this system
// shows a path: on Linux with "/" for every "\", unless it is a Windows path
// with a drive letter (one the Wine prefix lacks), which stays as written.
// On Windows the text is returned as it is. Either form names the same file.
std::string ShownPath(std::string_view pathText);

}  // namespace platform
