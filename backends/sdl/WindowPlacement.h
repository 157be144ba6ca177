#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "backends/sdl/LogLine.h"

namespace sdl {

// The window's size (in window points, as the player left it when windowed) and whether it was in
// fullscreen, kept in a small text file in the game's data folder between runs.
struct WindowPlacement {
    static constexpr int DefaultWidth = 540, DefaultHeight = 960;
    static constexpr int MinWidth = 180, MinHeight = 320, MaxSide = 16384;

    int width = DefaultWidth;
    int height = DefaultHeight;
    bool fullscreen = false;

    bool operator==(const WindowPlacement&) const = default;
};

// Lines "width=540", "height=960", "fullscreen=0"; a missing line keeps its default and a line of
// another key is skipped. A damaged line (no "=", a value that is not a whole number in range) gives
// the whole default placement, since the rest of such a file cannot be trusted either; `problem`, when
// given, then names the first such line.
WindowPlacement ParsePlacement(std::string_view text, std::string* problem = nullptr);
std::string FormatPlacement(const WindowPlacement& placement);

// A missing or unreadable file gives the defaults: the placement is cosmetic and never stops a start.
// A file that is there but cannot be read (a folder, a device, too large) or is damaged is said in one
// line.
WindowPlacement ReadPlacement(const std::filesystem::path& file, const LogLine& log = {});
// Replaces the file durably (a crash leaves the old placement or the new); the reason in words when it
// cannot be written, empty when it was.
std::string WritePlacement(const std::filesystem::path& file, const WindowPlacement& placement);

} // namespace sdl
