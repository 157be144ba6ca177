#include "backends/sdl/QuietAlsa.h"

#include <dlfcn.h>

namespace sdl {

namespace {
// ALSA's error handler and its setter, as libasound.so.2 declares them.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                              ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

void Silent(const char*, int, const char*, int, const char*, ...) {}

SetErrorHandler Setter(void* library) {
    return library ? reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler")) : nullptr;
}
} // namespace

QuietAlsa::QuietAlsa() : library_(dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
    if (SetErrorHandler set = Setter(library_))
        set(Silent);
}

QuietAlsa::~QuietAlsa() {
    // Null puts ALSA's own handler back.
    if (SetErrorHandler set = Setter(library_))
        set(nullptr);
    if (library_)
        dlclose(library_);
}

} // namespace sdl
