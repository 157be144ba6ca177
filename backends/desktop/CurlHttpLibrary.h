#pragma once
// The libcurl calls the HTTP client makes, resolved from the shared library when it is first needed
// instead of bound at exec: libcurl's tree (its TLS libraries, Kerberos, LDAP, SSH, HTTP/2 and the
// rest) costs every start milliseconds and megabytes before the first frame, and the game's first
// request comes a second after it. The header still gives the types, constants and signatures.
#include <curl/curl.h>

#include <string>

namespace desktop {

struct CurlHttpLibrary {
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    // The folder of authorities libcurl was built to look in (CURLINFO_CAPATH, from 7.84), or empty.
    std::string builtInCaFolder;
    // Empty when every call above is there and libcurl is initialised; otherwise the line for the log,
    // naming the library and why (the loader's own words), and every call is null.
    std::string error;
};

// Opens the library by file name, resolves every call and initialises libcurl. It takes milliseconds
// (the loader binds the whole tree and the TLS library starts), so it is called off the main thread.
// A loaded library is never closed: libcurl and its TLS library cannot be unloaded safely once started.
CurlHttpLibrary LoadCurlHttpLibrary(const std::string& fileName);

} // namespace desktop
