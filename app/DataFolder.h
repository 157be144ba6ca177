#pragma once
#include <filesystem>
#include <optional>

namespace app {

// Where the game's data/ is: beside the binary (the build tree), where the install put it seen from
// the binary's folder (a staged or moved install), or under the install prefix.
std::optional<std::filesystem::path> FindDataFolder(const char* argv0);

} // namespace app
