#include "backends/desktop/CurlHttpLibrary.h"

#include <dlfcn.h>

namespace desktop {

CurlHttpLibrary LoadCurlHttpLibrary(const std::string& fileName) {
    CurlHttpLibrary curl;
    const std::string prefix = "HTTP client: " + fileName;
    // Every symbol bound now, on the loading thread, rather than lazily in a frame.
    void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        curl.error = prefix + " could not be loaded: " + dlerror();
        return curl;
    }
    // The first call missing, in the loader's words (taken at once: the next dlsym clears them).
    std::string missing;
    auto resolve = [&]<typename Call>(Call& call, const char* symbol) {
        call = reinterpret_cast<Call>(dlsym(handle, symbol));
        if (!call && missing.empty()) {
            const char* why = dlerror();
            missing = why ? why : symbol;
        }
    };
    resolve(curl.easyInit, "curl_easy_init");
    resolve(curl.easyCleanup, "curl_easy_cleanup");
    resolve(curl.easySetopt, "curl_easy_setopt");
    resolve(curl.easyGetinfo, "curl_easy_getinfo");
    resolve(curl.easyStrerror, "curl_easy_strerror");
    resolve(curl.slistAppend, "curl_slist_append");
    resolve(curl.slistFreeAll, "curl_slist_free_all");
    resolve(curl.multiInit, "curl_multi_init");
    resolve(curl.multiCleanup, "curl_multi_cleanup");
    resolve(curl.multiAddHandle, "curl_multi_add_handle");
    resolve(curl.multiRemoveHandle, "curl_multi_remove_handle");
    resolve(curl.multiPerform, "curl_multi_perform");
    resolve(curl.multiInfoRead, "curl_multi_info_read");
    decltype(&curl_global_init) globalInit = nullptr;
    resolve(globalInit, "curl_global_init");
    if (!missing.empty()) {
        curl = {};
        curl.error = prefix + " lacks a call: " + missing;
        dlclose(handle);
        return curl;
    }
    // Counted by libcurl, and safe from any thread in the versions this game needs.
    if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        const std::string why = curl.easyStrerror(code);
        curl = {};
        curl.error = prefix + " could not start: " + why;
    }
    return curl;
}

} // namespace desktop
