/*
 * Looks up two SDL_image functions by name once, in a function-local static, so later calls get
 * the same result, failed or not.
 */
#include "backends/sdl/SdlImageLibrary.h"

#include "backends/desktop/LibraryCalls.h"

namespace sdl {

namespace {

constexpr const char* kFileName = "libSDL2_image-2.0.so.0";

SdlImageLibrary Load() {
    SdlImageLibrary image;
    desktop::LibraryCalls library(kFileName);
    library.Resolve(image.loadSizedSvg, "IMG_LoadSizedSVG_RW");
    library.Resolve(image.savePng, "IMG_SavePNG");
    if (!library.Complete()) {
        // One call may have resolved before the other failed; clearing both spares callers half a
        // library.
        image = {};
        image.error = std::string("SDL_image (") + kFileName + ") " + library.Failure();
    }
    return image;
}

} // namespace

const SdlImageLibrary& SdlImage() {
    static const SdlImageLibrary image = Load();
    return image;
}

} // namespace sdl
