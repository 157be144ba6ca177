#include "backends/sdl/RasterJob.h"

#include <SDL2/SDL_image.h>

#include "backends/sdl/SvgStretch.h"

namespace sdl {

namespace {

// The job's rows top to top + rows as SDL_image draws them; null with the problem said when it cannot.
SDL_Surface* Rasterise(RasterJob& job, int top, int rows) {
    std::string svg = StretchSvgRows(*job.svg, job.width, job.height, top, rows);
    if (svg.empty()) {
        // Without a root element of a known size SDL_image could not draw it either.
        job.problem = "not an SVG picture with a size or a view box";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, job.width, rows) : nullptr;
    if (rw)
        SDL_RWclose(rw);
    if (!raw)
        job.problem = std::string("not a picture SDL_image can draw (") + IMG_GetError() + ")";
    return raw;
}

void RunBand(RasterJob& job) {
    SDL_Surface* raw = Rasterise(job, job.top, job.rows);
    if (!raw)
        return;
    SDL_Surface& into = *job.into;
    if (raw->w != into.w || raw->h != job.rows ||
        SDL_ConvertPixels(raw->w, raw->h, raw->format->format, raw->pixels, raw->pitch, into.format->format,
                          static_cast<Uint8*>(into.pixels) + static_cast<ptrdiff_t>(job.top) * into.pitch,
                          into.pitch) != 0)
        job.problem = std::string("cannot be converted (") + SDL_GetError() + ")";
    SDL_FreeSurface(raw);
}

} // namespace

void RunRasterJob(RasterJob& job, const RasterDiskCache& disk) {
    if (job.into) {
        RunBand(job);
        return;
    }
    job.pixels = disk.Read(job.file, job.key, job.width, job.height);
    if (job.pixels)
        return;
    SDL_Surface* raw = Rasterise(job, 0, job.height);
    if (!raw)
        return;
    job.pixels = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!job.pixels) {
        job.problem = std::string("cannot be converted (") + SDL_GetError() + ")";
        return;
    }
    job.fresh = true;
}

} // namespace sdl
