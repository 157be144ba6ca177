#include "backends/sdl/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "backends/sdl/MinimumSize.h"
#include "backends/sdl/SizeOnScreen.h"

namespace sdl {

namespace {
// A remembered size larger than the screen (another monitor, a lower resolution now) is shrunk to fit,
// keeping its shape. Without a real display (the dummy driver) the size is kept as asked.
void FitDisplay(int& width, int& height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen"))
        return;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return;
    // Room for the title bar and borders.
    int maxW = usable.w * 95 / 100, maxH = usable.h * 92 / 100;
    double shrink = std::min({1.0, static_cast<double>(maxW) / width, static_cast<double>(maxH) / height});
    width = std::max(WindowPlacement::MinWidth, static_cast<int>(width * shrink));
    height = std::max(WindowPlacement::MinHeight, static_cast<int>(height * shrink));
}
} // namespace

Window::Window(const std::string& title, const WindowPlacement& placement)
    : windowedWidth_(placement.width), windowedHeight_(placement.height) {
    FitDisplay(windowedWidth_, windowedHeight_);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (placement.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowedWidth_,
                               windowedHeight_, flags);
    if (!window_)
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    onScreen_ = SizeOnScreenAsMade(window_);
    onScreenKnown_ = true;
}

Window::~Window() {
    SDL_DestroyWindow(window_);
}

bool Window::Fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::Show() {
    // Only now: a renderer that needs another kind of window (OpenGL) has SDL make the window again.
    SetMinimumSize(window_, WindowPlacement::MinWidth, WindowPlacement::MinHeight);
    // Mapped at the size it was made at: what a window manager does to it comes as events.
    SDL_ShowWindow(window_);
}

const std::optional<SDL_Point>& Window::OnScreen() {
    if (!onScreenKnown_) {
        onScreen_ = SizeOnScreen(window_);
        onScreenKnown_ = true;
    }
    return onScreen_;
}

void Window::SizeInPoints(int& width, int& height) {
    if (const auto& onScreen = OnScreen()) {
        width = onScreen->x;
        height = onScreen->y;
    } else {
        SDL_GetWindowSize(window_, &width, &height);
    }
}

void Window::SizeInPixels(SDL_Renderer* renderer, int& width, int& height) {
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const auto& onScreen = OnScreen();
    if (!onScreen)
        return;
    // The renderer's output follows SDL's size; the part of it on the screen is the window's own.
    int heldWide = 1, heldHigh = 1;
    SDL_GetWindowSize(window_, &heldWide, &heldHigh);
    if (heldWide == onScreen->x && heldHigh == onScreen->y)
        return;
    width =
        std::max(1, static_cast<int>(static_cast<long long>(width) * onScreen->x / std::max(1, heldWide)));
    height =
        std::max(1, static_cast<int>(static_cast<long long>(height) * onScreen->y / std::max(1, heldHigh)));
}

void Window::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SizeOnScreenChanged();
}

void Window::Raise() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

bool Window::HandleKey(const SDL_KeyboardEvent& key) {
    bool altEnter = key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT);
    if (key.keysym.sym != SDLK_F11 && !altEnter)
        return false;
    if (key.type == SDL_KEYDOWN && !key.repeat)
        ToggleFullscreen();
    return true;
}

void Window::Handle(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        // A window manager's resize that ends at the size SDL already holds brings no size event of its
        // own; it exposes the window.
        SizeOnScreenChanged();
        break;
    default:
        return;
    }
    if (event.event != SDL_WINDOWEVENT_SIZE_CHANGED || Fullscreen())
        return;
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0)
        return;
    int width = event.data1, height = event.data2;
    if (const auto& onScreen = OnScreen()) {
        width = onScreen->x;
        height = onScreen->y;
    }
    windowedWidth_ = std::clamp(width, WindowPlacement::MinWidth, WindowPlacement::MaxSide);
    windowedHeight_ = std::clamp(height, WindowPlacement::MinHeight, WindowPlacement::MaxSide);
}

} // namespace sdl
