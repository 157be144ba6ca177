#pragma once
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_surface.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "backends/sdl/RasterDiskCache.h"

namespace sdl {

// Making one picture's pixels at one size: from the disk cache when it holds them, else by rasterising
// the SVG (fresh pixels, for the caller to keep in the cache once they are drawn). Only memory and files
// are touched, never the renderer, so a job runs on the main thread or a worker alike.
struct RasterJob {
    std::string_view file;            // the picture's name, for the cache's entry
    const std::string* svg = nullptr; // its bytes; they outlive the job
    uint64_t key = 0;                 // RasterDiskCache::KeyOf(*svg)
    int width = 0, height = 0;

    // A band of a picture (rows > 0): its rows top to top + rows are rasterised into those rows of `into`
    // (the whole picture's ARGB8888 surface, the caller's) when it is given, else straight into the
    // place's; the disk cache is not read.
    SDL_Surface* into = nullptr;
    int top = 0, rows = 0;

    // Where the picture goes when the caller has its place ready (a locked texture's own pixels, ARGB8888,
    // pitch bytes a row): a cache entry is decoded straight into it, fresh pixels are rasterised into
    // it, and `darken` greys them there (the locked look), so the caller's thread only unlocks it.
    // `pixels` then stay null, but for a darkened fresh picture (kept as rasterised, for the disk cache,
    // which is otherwise written from the place).
    void* place = nullptr;
    int placePitch = 0;
    bool darken = false;
    bool placed = false; // the picture, or the band's rows, are in place
    bool opaque = false; // of a whole picture placed: every pixel opaque
    SDL_Rect core{};     // else its opaque block (OpaqueCore)

    SDL_Surface* pixels = nullptr; // ARGB8888, the caller's to free; null when the picture cannot be drawn
    std::string problem;           // why not
    bool fresh = false;            // rasterised now, not read from the disk cache
};

void RunRasterJob(RasterJob& job, const RasterDiskCache& disk);

// The job's place, the whole picture, as a surface over those pixels (the caller frees the surface, not
// the pixels); null when SDL cannot make one.
SDL_Surface* PlaceSurface(const RasterJob& job);

} // namespace sdl
