#include "backends/sdl/RasterJob.h"

#include <SDL2/SDL_image.h>

#include "backends/sdl/SvgStretch.h"

namespace sdl {

void RunRasterJob(RasterJob& job, const RasterDiskCache& disk) {
    job.pixels = disk.Read(job.file, job.key, job.width, job.height);
    if (job.pixels)
        return;
    std::string svg = StretchSvg(*job.svg, job.width, job.height);
    if (svg.empty()) {
        // Without a root element of a known size SDL_image could not draw it either.
        job.problem = "not an SVG picture with a size or a view box";
        return;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, job.width, job.height) : nullptr;
    if (rw)
        SDL_RWclose(rw);
    if (!raw) {
        job.problem = std::string("not a picture SDL_image can draw (") + IMG_GetError() + ")";
        return;
    }
    job.pixels = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!job.pixels) {
        job.problem = std::string("cannot be converted (") + SDL_GetError() + ")";
        return;
    }
    job.fresh = true;
}

} // namespace sdl
