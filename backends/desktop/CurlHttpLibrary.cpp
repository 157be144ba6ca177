/*
 * Fills a table of libcurl functions from a shared library opened at run time, then initialises
 * libcurl and asks it for its built-in folder of authorities. The result is all or nothing: on any
 * failure the table is emptied and error alone is set.
 */
#include "backends/desktop/CurlHttpLibrary.h"

#include "backends/desktop/LibraryCalls.h"

namespace desktop {

CurlHttpLibrary LoadCurlHttpLibrary(const std::string& fileName) {
    CurlHttpLibrary curl;
    LibraryCalls library(fileName);
    library.Resolve(curl.easyInit, "curl_easy_init");
    library.Resolve(curl.easyCleanup, "curl_easy_cleanup");
    library.Resolve(curl.easySetopt, "curl_easy_setopt");
    library.Resolve(curl.easyGetinfo, "curl_easy_getinfo");
    library.Resolve(curl.easyStrerror, "curl_easy_strerror");
    library.Resolve(curl.slistAppend, "curl_slist_append");
    library.Resolve(curl.slistFreeAll, "curl_slist_free_all");
    library.Resolve(curl.multiInit, "curl_multi_init");
    library.Resolve(curl.multiCleanup, "curl_multi_cleanup");
    library.Resolve(curl.multiAddHandle, "curl_multi_add_handle");
    library.Resolve(curl.multiRemoveHandle, "curl_multi_remove_handle");
    library.Resolve(curl.multiPerform, "curl_multi_perform");
    library.Resolve(curl.multiInfoRead, "curl_multi_info_read");
    // Needed once, so it stays out of the returned table.
    decltype(&curl_global_init) globalInit = nullptr;
    library.Resolve(globalInit, "curl_global_init");
    const std::string prefix = "HTTP client: " + fileName;
    if (!library.Complete()) {
        // Drops the calls that did resolve, so no half-filled table gets out.
        curl = {};
        curl.error = prefix + " " + library.Failure();
        return curl;
    }
    // Counted by libcurl, and safe from any thread in the versions this game needs.
    if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        // Read before the table is cleared, because easyStrerror is one of its entries.
        const std::string why = curl.easyStrerror(code);
        curl = {};
        curl.error = prefix + " could not start: " + why;
        return curl;
    }
    // A throwaway handle, made to ask for the folder. If it cannot be made, or this libcurl does
    // not know the question, the folder stays empty and loading still succeeds.
    if (CURL* easy = curl.easyInit()) {
        char* folder = nullptr;
        if (curl.easyGetinfo(easy, CURLINFO_CAPATH, &folder) == CURLE_OK && folder)
            curl.builtInCaFolder = folder;
        curl.easyCleanup(easy);
    }
    return curl;
}

} // namespace desktop
