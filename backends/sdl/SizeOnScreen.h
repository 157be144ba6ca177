#pragma once
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_video.h>

#include <optional>

namespace sdl {

// The size a window really has on the screen, in points, where the video driver can say (X11). It is
// not always the size SDL holds: with no window manager a fullscreen request changes SDL's idea of the
// size and nothing on the screen. None where the driver cannot say (SDL's size is right there).
std::optional<SDL_Point> SizeOnScreen(SDL_Window* window);
// The same for a window just made, without asking the X server: X makes a window at the size asked.
std::optional<SDL_Point> SizeOnScreenAsMade(SDL_Window* window);

} // namespace sdl
