#include "backends/sdl/RasterJob.h"

#include "backends/sdl/OpaqueCore.h"
#include "backends/sdl/PicturePixels.h"
#include "backends/sdl/SdlImageLibrary.h"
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
    const SdlImageLibrary& image = SdlImage();
    if (!image.error.empty()) {
        job.problem = image.error;
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* raw = rw ? image.loadSizedSvg(rw, job.width, rows) : nullptr;
    if (rw)
        SDL_RWclose(rw);
    if (!raw)
        job.problem = std::string("not a picture SDL_image can draw (") + SDL_GetError() + ")";
    return raw;
}

// The job's place from row `top`, `rows` high, as a surface over those pixels (the caller frees it).
SDL_Surface* PlaceRows(const RasterJob& job, int top, int rows) {
    return SDL_CreateRGBSurfaceWithFormatFrom(static_cast<Uint8*>(job.place) +
                                                  ptrdiff_t{top} * job.placePitch,
                                              job.width, rows, 32, job.placePitch, SDL_PIXELFORMAT_ARGB8888);
}

// Copies `from` (`rows` high, in `format`) into the place at `top`, greyed there if asked.
bool Put(RasterJob& job, const void* from, Uint32 format, int pitch, int top, int rows, bool darken) {
    SDL_Surface* view = PlaceRows(job, top, rows);
    if (!view || SDL_ConvertPixels(job.width, rows, format, from, pitch, SDL_PIXELFORMAT_ARGB8888,
                                   view->pixels, view->pitch) != 0) {
        job.problem = std::string("cannot be placed (") + SDL_GetError() + ")";
        SDL_FreeSurface(view);
        return false;
    }
    if (darken)
        Darken(*view);
    SDL_FreeSurface(view);
    return true;
}

// A whole picture in place: greyed if asked, and how opaque it is.
void Placed(RasterJob& job) {
    SDL_Surface* view = PlaceRows(job, 0, job.height);
    if (!view) {
        job.problem = std::string("cannot be placed (") + SDL_GetError() + ")";
        return;
    }
    if (job.darken)
        Darken(*view);
    job.opaque = Opaque(*view);
    job.core = job.opaque ? SDL_Rect{} : OpaqueCore(*view);
    SDL_FreeSurface(view);
    job.placed = true;
}

void RunBand(RasterJob& job) {
    SDL_Surface* raw = Rasterise(job, job.top, job.rows);
    if (!raw)
        return;
    if (raw->w != job.width || raw->h != job.rows) {
        job.problem = "rasterised at another size than asked for";
    } else if (!job.into) {
        job.placed = job.place &&
                     Put(job, raw->pixels, raw->format->format, raw->pitch, job.top, job.rows, job.darken);
        if (!job.place)
            job.problem = "has no place to go";
    } else {
        SDL_Surface& into = *job.into;
        Uint8* rows = static_cast<Uint8*>(into.pixels) + static_cast<ptrdiff_t>(job.top) * into.pitch;
        if (SDL_ConvertPixels(raw->w, raw->h, raw->format->format, raw->pixels, raw->pitch,
                              into.format->format, rows, into.pitch) != 0)
            job.problem = std::string("cannot be converted (") + SDL_GetError() + ")";
        else if (job.place)
            job.placed = Put(job, rows, SDL_PIXELFORMAT_ARGB8888, into.pitch, job.top, job.rows, job.darken);
    }
    SDL_FreeSurface(raw);
}

} // namespace

SDL_Surface* PlaceSurface(const RasterJob& job) {
    return PlaceRows(job, 0, job.height);
}

void RunRasterJob(RasterJob& job, const RasterDiskCache& disk) {
    if (job.rows > 0) {
        RunBand(job);
        return;
    }
    if (job.place) {
        if (disk.ReadInto(job.file, job.key, job.width, job.height, job.place, job.placePitch)) {
            Placed(job);
            return;
        }
    } else if ((job.pixels = disk.Read(job.file, job.key, job.width, job.height))) {
        return;
    }
    SDL_Surface* raw = Rasterise(job, 0, job.height);
    if (!raw)
        return;
    job.fresh = true;
    // Not darkened, the place keeps the pixels as rasterised and the disk cache is written from there:
    // no other copy of them is made.
    if (job.place && !job.darken && raw->w == job.width && raw->h == job.height &&
        Put(job, raw->pixels, raw->format->format, raw->pitch, 0, job.height, false)) {
        SDL_FreeSurface(raw);
        Placed(job);
        return;
    }
    job.problem.clear();
    job.pixels = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!job.pixels) {
        job.problem = std::string("cannot be converted (") + SDL_GetError() + ")";
        job.fresh = false;
        return;
    }
    // The pixels stay as rasterised for the disk cache: the place has its own, darkened copy.
    if (job.place && job.pixels->w == job.width && job.pixels->h == job.height &&
        Put(job, job.pixels->pixels, SDL_PIXELFORMAT_ARGB8888, job.pixels->pitch, 0, job.height, false))
        Placed(job);
}

} // namespace sdl
