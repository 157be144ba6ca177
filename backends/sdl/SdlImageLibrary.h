#pragma once
// SDL_image's calls, resolved from the shared library the first time a picture is rasterised or a
// screenshot written instead of bound at exec: it brings libtiff, libjpeg, libwebp and four more
// libraries the game never uses, and a start on a warm raster cache rasterises nothing. The header
// still gives the signatures.
#include <SDL2/SDL_image.h>

#include <string>

namespace sdl {

struct SdlImageLibrary {
    decltype(&IMG_LoadSizedSVG_RW) loadSizedSvg = nullptr;
    decltype(&IMG_SavePNG) savePng = nullptr;
    // Empty when both calls are there; otherwise why not, naming the library (the loader's words), and
    // both calls are null.
    std::string error;
};

// Loaded by the first call, on whichever thread makes it (the others wait for it), and never closed.
const SdlImageLibrary& SdlImage();

} // namespace sdl
