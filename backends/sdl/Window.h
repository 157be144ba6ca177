#pragma once
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <optional>
#include <string>

#include "backends/sdl/WindowPlacement.h"

namespace sdl {

// The game's window: portrait, resizable, high-DPI aware (the layout is drawn at the drawable size in
// pixels), opened as the player last left it. F11 and Alt+Enter switch desktop fullscreen; the windowed
// size is remembered while in fullscreen. Frames are drawn at the size the window really got on the
// screen, read again whenever its size, place or exposure changes: with no window manager to honour
// fullscreen, SDL holds the size asked for while the window keeps its own.
//
// The window is made hidden, with its size, fullscreen and minimum size all set before the X server or
// window manager sees it mapped: shown only once its renderer exists, it is mapped once, at its size,
// instead of being mapped and then resized, moved and raised again for the minimum size.
class Window {
public:
    // Throws std::runtime_error with SDL's reason when no window can be opened.
    Window(const std::string& title, const WindowPlacement& placement);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Get() const { return window_; }
    // Gives the window its minimum size and puts it on the screen (in fullscreen when it was made so);
    // called once its renderer exists.
    void Show();
    void ToggleFullscreen();
    // Brings the window to the front, out of the task bar first when it is minimised.
    void Raise();
    bool Fullscreen() const;
    WindowPlacement Placement() const { return {windowedWidth_, windowedHeight_, Fullscreen()}; }
    void SizeInPoints(int& width, int& height);
    // The size in pixels that a frame is drawn at, in the renderer's output.
    void SizeInPixels(SDL_Renderer* renderer, int& width, int& height);

    // F11 or Alt+Enter: true when the key was the window's.
    bool HandleKey(const SDL_KeyboardEvent& key);
    // Tracks the size on the screen, and the windowed size as the player changes it.
    void Handle(const SDL_WindowEvent& event);

private:
    // The size on the screen is asked of the X server (a round trip) when it is next needed, once
    // for all the events of a batch that may have changed it.
    void SizeOnScreenChanged() { onScreenKnown_ = false; }
    const std::optional<SDL_Point>& OnScreen();

    SDL_Window* window_ = nullptr;
    int windowedWidth_, windowedHeight_;
    std::optional<SDL_Point> onScreen_;
    bool onScreenKnown_ = false;
};

} // namespace sdl
