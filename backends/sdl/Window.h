#pragma once
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

#include <string>

#include "backends/sdl/WindowPlacement.h"

namespace sdl {

// The game's window: portrait, resizable, high-DPI aware (the layout is drawn at the drawable size in
// pixels), opened as the player last left it. F11 and Alt+Enter switch desktop fullscreen; the windowed
// size is remembered while in fullscreen.
class Window {
public:
    // Throws std::runtime_error with SDL's reason when no window can be opened.
    Window(const std::string& title, const WindowPlacement& placement);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Get() const { return window_; }
    void ToggleFullscreen();
    bool Fullscreen() const;
    WindowPlacement Placement() const { return {windowedWidth_, windowedHeight_, Fullscreen()}; }
    void SizeInPoints(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

    // F11 or Alt+Enter: true when the key was the window's.
    bool HandleKey(const SDL_KeyboardEvent& key);
    // Tracks the windowed size as the player changes it.
    void Handle(const SDL_WindowEvent& event);

private:
    SDL_Window* window_ = nullptr;
    int windowedWidth_, windowedHeight_;
};

} // namespace sdl
