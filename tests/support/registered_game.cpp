/*
 * Puts the game's install key where a 32-bit program looks for it and takes it away when the
 * object goes. The Windows half writes the real registry, while the other half writes a whole
 * system.reg text file into a Wine prefix. Either constructor throws when the entry cannot be
 * written, and GameKeyPlace words the key for comparing messages.
 */
#include "tests/support/registered_game.h"

#include "platform/registry.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fstream>
#endif

namespace test_support {

std::string GameKeyPlace([[maybe_unused]] const std::filesystem::path& prefix) {
    const std::string key = "HKEY_LOCAL_MACHINE\\" + std::string(platform::kGameInstallKey);
#ifdef _WIN32
    return key;
#else
    return key + " in the Wine prefix " + prefix.string();
#endif
}

#ifdef _WIN32

namespace {

const std::string kKey(platform::kGameInstallKey);

}  // namespace

RegisteredGame::RegisteredGame(const std::filesystem::path&, const std::optional<std::string>& directory) {
    HKEY key = nullptr;
    // KEY_WOW64_32KEY picks the view that 32-bit programs see even from a 64-bit test; the
    // destructor names the same view, or it would miss this key.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create the game's registry key");
    const std::string value(platform::kGameInstallValue);
    // No directory counts as written. A REG_SZ size includes the closing NUL, so a text of 4
    // characters is passed as 5 bytes.
    const bool written = !directory || RegSetValueExA(key, value.c_str(), 0, REG_SZ,
                                                      reinterpret_cast<const BYTE*>(directory->c_str()),
                                                      static_cast<DWORD>(directory->size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!written) throw std::runtime_error("cannot write the game's registry value");
}

RegisteredGame::~RegisteredGame() { RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kKey.c_str(), KEY_WOW64_32KEY, 0); }

#else

namespace {

// The key as a 64-bit prefix keeps a 32-bit program's: below Wow6432Node.
std::string KeyInThe32BitView() {
    constexpr std::string_view kSoftware = "SOFTWARE\\";
    // The prefix is cut by length alone, so the constant has to begin with it: "SOFTWARE\X"
    // becomes "Software\Wow6432Node\X".
    return "Software\\Wow6432Node\\" + std::string(platform::kGameInstallKey.substr(kSoftware.size()));
}

std::string Escaped(const std::string& text) {
    std::string escaped;
    // The hive's text format reads a backslash as an escape, so C:\Game is written as C:\\Game.
    for (char c : text) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

}  // namespace

RegisteredGame::RegisteredGame(const std::filesystem::path& prefix, const std::optional<std::string>& directory)
    : hive_(prefix / "system.reg") {
    std::filesystem::create_directories(prefix);
    // An older hive in the prefix is replaced whole, not added to.
    std::ofstream hive(hive_, std::ios::binary | std::ios::trunc);
    hive << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
         << "[" << Escaped(KeyInThe32BitView()) << "] 1700000001\n";
    if (directory) hive << "\"" << Escaped(std::string(platform::kGameInstallValue)) << "\"=\"" << Escaped(*directory) << "\"\n";
    if (!hive) throw std::runtime_error("cannot write " + hive_.string());
}

RegisteredGame::~RegisteredGame() {
    std::error_code ec;
    std::filesystem::remove(hive_, ec);
}

#endif

}  // namespace test_support
