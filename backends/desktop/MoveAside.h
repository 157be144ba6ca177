#pragma once
// Moving a damaged file out of the way, never deleting it: the game starts afresh and what was there can
// still be looked at or recovered.
#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

struct MoveAsideResult {
    std::optional<std::filesystem::path> movedTo; // where the file is now
    std::string problem;                          // why it stayed where it was; empty when moved
};

// Renames `file` to <file>.damaged-<UTC time, as 20261222T231500Z>, with -2, -3, ... when that name is
// taken (two damaged files within one second), and syncs the folder.
MoveAsideResult MoveAside(const std::filesystem::path& file);

} // namespace desktop
