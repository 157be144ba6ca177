#include "backends/desktop/LibraryCalls.h"

#include <dlfcn.h>

namespace desktop {

LibraryCalls::LibraryCalls(const std::string& fileName) {
    handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        failure_ = std::string("could not be loaded: ") + dlerror();
}

void* LibraryCalls::Find(const char* symbol) {
    if (!handle_)
        return nullptr;
    void* call = dlsym(handle_, symbol);
    // The first call missing, in the loader's words (taken at once: the next dlsym clears them).
    if (!call && failure_.empty()) {
        const char* why = dlerror();
        failure_ = std::string("lacks a call: ") + (why ? why : symbol);
    }
    return call;
}

bool LibraryCalls::Complete() {
    if (handle_ && !failure_.empty()) {
        dlclose(handle_);
        handle_ = nullptr;
    }
    return handle_ != nullptr;
}

} // namespace desktop
