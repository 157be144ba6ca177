#pragma once
// The local game services' screens (achievements, leaderboards) drawn over the game: the game dimmed,
// and a panel with the screen's title, one row per entry (name left, value right, highlighted when
// complete) or a placeholder when there is none, and how to close it.
#include <SDL2/SDL_render.h>

#include <cstddef>

#include "backends/desktop/LocalGameServices.h"
#include "backends/sdl/TextCache.h"

namespace sdl {

// Where the parts of the panel go in a width x height target (window pixels, y down). The panel sits on
// the game's letterboxed layout, so it keeps its proportions in any window.
struct GameServicesLayout {
    float scale = 1;    // target pixels per layout unit
    SDL_FRect panel{};  // the frame's outer edge
    SDL_FRect face{};   // the parchment inside the frame
    SDL_FRect band{};   // the title band across the top of the face
    SDL_FRect list{};   // where the rows (or the placeholder) go
    SDL_FRect hint{};   // the line that says how to close the screen
    float rowPitch = 0; // from one row's top to the next: rows shrink to fit a long list

    SDL_FRect Row(size_t index) const;
};

GameServicesLayout LayOutGameServices(size_t rowCount, int width, int height);

// Draws nothing while no screen is open.
void DrawGameServicesOverlay(SDL_Renderer* renderer, TextCache& texts,
                             const desktop::GameServicesScreen& screen, int width, int height);

} // namespace sdl
