#pragma once

// The game's registry entry for one test, as the game's 32-bit installer
// leaves it, removed again afterwards. On Linux the registry is the
// system.reg of the Wine prefix `prefix`, which the test names through
// WINEPREFIX itself. On Windows it is the key in the registry's 32-bit view;
// the test programs share that registry, so those that register the game
// take the test lock "game_registry" (gp4_add_test's REGISTRY).

#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

class RegisteredGame {
public:
    // `directory` is the text of the value "Directory"; none leaves the key
    // without it.
    RegisteredGame(const std::filesystem::path& prefix, const std::optional<std::string>& directory);
    ~RegisteredGame();
    RegisteredGame(const RegisteredGame&) = delete;
    RegisteredGame& operator=(const RegisteredGame&) = delete;

private:
    std::filesystem::path hive_;
};

// The game's key as gp4mod names it in a message: on Linux with the Wine
// prefix `prefix` that stands for the registry.
std::string GameKeyPlace(const std::filesystem::path& prefix);

}  // namespace test_support
