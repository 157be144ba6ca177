#include "backends/sdl/SdlImageLibrary.h"

#include <dlfcn.h>

namespace sdl {

namespace {

constexpr const char* kFileName = "libSDL2_image-2.0.so.0";

SdlImageLibrary Load() {
    SdlImageLibrary image;
    const std::string prefix = std::string("SDL_image (") + kFileName + ")";
    // Every symbol bound now rather than lazily in a later call.
    void* handle = dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        image.error = prefix + " could not be loaded: " + dlerror();
        return image;
    }
    image.loadSizedSvg = reinterpret_cast<decltype(image.loadSizedSvg)>(dlsym(handle, "IMG_LoadSizedSVG_RW"));
    image.savePng = reinterpret_cast<decltype(image.savePng)>(dlsym(handle, "IMG_SavePNG"));
    if (!image.loadSizedSvg || !image.savePng) {
        const char* why = dlerror();
        image = {};
        image.error = prefix + " lacks a call: " + (why ? why : "IMG_LoadSizedSVG_RW or IMG_SavePNG");
        dlclose(handle);
    }
    return image;
}

} // namespace

const SdlImageLibrary& SdlImage() {
    static const SdlImageLibrary image = Load();
    return image;
}

} // namespace sdl
