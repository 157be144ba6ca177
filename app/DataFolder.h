#pragma once
#include <filesystem>
#include <optional>

namespace app {

// Where the game's data/ is: beside the binary (the build tree), or under the install prefix.
std::optional<std::filesystem::path> FindDataFolder(const char* argv0);

} // namespace app
