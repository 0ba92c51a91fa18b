#include "platform/native_folder.h"

#include "platform/code_page.h"
#include "platform/drive_letters.h"
#include "platform/file_system.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {

std::string NativeFolderText(std::string_view windowsPath) {
#ifdef _WIN32
    return std::string(windowsPath);
#else
    if (!StartsWithDriveLetter(windowsPath)) return Utf8FromPath(ResolveWindowsPath(windowsPath));
    // A drive the prefix lacks: the user sees the path as the registry has it.
    const auto root = DriveRoot(windowsPath[0]);
    if (!root) return std::string(windowsPath);
    const std::filesystem::path resolved = ResolveWindowsPath(windowsPath);

    // Show where the drive link leads (".wine/drive_c"), not the link itself.
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(*root, ec);
    if (ec) return Utf8FromPath(resolved);
    const std::filesystem::path rest = resolved.lexically_relative(*root);
    if (rest.empty() || rest == ".") return Utf8FromPath(target);
    return Utf8FromPath(target / rest);
#endif
}

std::string ShownPath(std::string_view pathText) {
    std::string shown(pathText);
#ifndef _WIN32
    if (!StartsWithDriveLetter(pathText)) std::replace(shown.begin(), shown.end(), '\\', '/');
#endif
    return shown;
}

}  // namespace platform
