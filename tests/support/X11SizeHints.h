#pragma once
// What a window tells an X window manager about its sizes, read back from the window's size hints (kept
// apart from the tests so that Xlib's macros stay out of them).
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_video.h>

#include <optional>

namespace test_support {

// The minimum size in the window's size hints; none without one, or off X11.
std::optional<SDL_Point> MinimumSizeHint(SDL_Window* window);

} // namespace test_support
