#include "platform/registry.h"

#ifdef _WIN32
#include "platform/code_page.h"

#include <windows.h>

#include <algorithm>
#else
#include "platform/ascii_case.h"
#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/wine_prefix.h"
#include "platform/wine_registry.h"

#include <cstdint>
#include <utility>
#include <vector>
#endif

namespace platform {

namespace {

std::string_view WithoutLeadingBackslash(std::string_view keyPath) {
    while (!keyPath.empty() && keyPath.front() == '\\') keyPath.remove_prefix(1);
    return keyPath;
}

}  // namespace

#ifdef _WIN32

namespace {

// The game's folder is a short text; anything far longer is not its value.
constexpr DWORD kLongestText = 1 << 20;

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

}  // namespace

MachineText ReadMachineText(std::string_view keyPath, std::string_view valueName) {
    const std::wstring path = WideFromUtf8(WithoutLeadingBackslash(keyPath));
    const std::wstring name = WideFromUtf8(valueName);
    HKEY key = nullptr;
    // The game is a 32-bit program: its key lies in the 32-bit view of 64-bit
    // Windows. The 64-bit view is named outright, so that the 32-bit build
    // looks at it too, as the 64-bit one does.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return {};
    MachineText result;
    result.keyOpened = true;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && IsText(type) &&
        size <= kLongestText) {
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
                ERROR_SUCCESS &&
            IsText(type)) {
            data.resize(std::min<std::size_t>(size / sizeof(wchar_t), data.size()));
            data.resize(std::min(data.size(), data.find(L'\0')));
            result.value = Utf8FromWide(data);
        }
    }
    RegCloseKey(key);
    return result;
}

#else

namespace {

// A registry that cannot be read: no key opens, and `problem` says why.
MachineText Unreadable(std::string problem) {
    MachineText result;
    result.problem = std::move(problem);
    return result;
}

// A prefix's system.reg is a few megabytes; a far larger file is not one.
constexpr std::uint64_t kLargestHive = 256u << 20;

// The key as a 32-bit program sees it first (below Wow6432Node in a 64-bit
// prefix), then in the plain location.
std::vector<std::string> KeyViews(std::string_view path) {
    constexpr std::string_view kSoftware = "software\\";
    std::vector<std::string> views;
    if (StartsWithIgnoringAsciiCase(path, kSoftware))
        views.push_back(std::string(path.substr(0, kSoftware.size())) + "Wow6432Node\\" +
                        std::string(path.substr(kSoftware.size())));
    views.emplace_back(path);
    return views;
}

}  // namespace

MachineText ReadMachineText(std::string_view keyPath, std::string_view valueName) {
    auto prefix = WinePrefixFolder();
    if (!prefix) return {};
    const auto hivePath = *prefix / "system.reg";
    if (!FileExists(hivePath)) return {};

    std::string hive;
    try {
        auto file = BinaryFile::OpenRead(hivePath);
        const std::uint64_t length = file.Length();
        if (length > kLargestHive)
            return Unreadable(FileError(hivePath, "too large for a registry file; its keys are not read").what());
        hive.resize(static_cast<std::size_t>(length));
        file.ReadExact(hive.data(), hive.size());
    } catch (const FileError& error) {
        return Unreadable(error.what());
    }

    for (const auto& view : KeyViews(WithoutLeadingBackslash(keyPath))) {
        HiveLookup lookup = LookUpWineHive(hive, view, valueName);
        if (!lookup.damage.empty())
            return Unreadable(FileError(hivePath, "damaged at " + lookup.damage + "; its keys are not read").what());
        if (lookup.found.keyOpened) return lookup.found;
    }
    return {};
}

#endif

}  // namespace platform
